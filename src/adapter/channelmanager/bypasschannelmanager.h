#pragma once

#include <QObject>

/*
 * Sends in-class texts as in-band messages of the running stream engine, the
 * second path of a message (ChannelWithBypassAgent merges both). No target:
 * every member of the engine room gets the copy and filters it by its header.
 */
class ByPassChannelManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Nothing is sent while no engine runs.
    void sendMessage(const QString &text);
};
