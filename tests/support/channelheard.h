#pragma once

#include <QJsonObject>
#include <QObject>
#include <QStringList>

class ChannelSignals;

/*
 * What the channel manager tells the rest of the client about arrivals, on
 * its notifier and on the signal hub, in the order it was said, each as
 * "name:arguments": "stream:<message>", "control:<kind>:<message>",
 * "started:<class id>", "ended:<class id>", "forceExit",
 * "leave:<class id or null>:<reason>", "kick:<uid>", "deleted:<user id>",
 * "operate:<operation>:<time>", "success:<provider>", "insert:<url>",
 * "photo:<url>". GUI thread.
 */
class ChannelHeard : public QObject
{
public:
    explicit ChannelHeard(ChannelSignals *notifier);

    // The events that begin with the prefix, in order.
    QStringList startingWith(const QString &prefix) const;

    QStringList events;
};

// A class start or end message as a sender builds it (keys "appid",
// "cmdtype", "roomId", "userId").
QString classControlText(const QString &command,
                         const QString &appId,
                         const QString &roomId,
                         const QString &userId);

// A message's object as one line of compact JSON, as senders write it.
QString compact(const QJsonObject &object);
