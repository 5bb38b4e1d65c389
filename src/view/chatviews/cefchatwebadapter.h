#pragma once

#include <QObject>
#include <QString>

/*
 * The chat page's bridge. Skeleton: only the chat mute the group pages ask
 * for, which does nothing until the chat page comes.
 */
class CefChatWebAdapter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Asks the chat page to mute or unmute targetid in chat.
    void unspeakOperate(const QString &targetid, const QString &unspeak)
    {
        Q_UNUSED(targetid)
        Q_UNUSED(unspeak)
    }
};
