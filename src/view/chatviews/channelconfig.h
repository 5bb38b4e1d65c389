#pragma once

#include <QString>

/*
 * The two texts the chat page logs in with, both compact JSON built from the
 * application context for one log-in: the configuration (user, chat server,
 * language, client) and the room (room, group, class mode). The
 * configuration carries the user's token: it goes to the chat page only,
 * never to a log or a report. GUI thread.
 */
class ChannelConfig
{
public:
    // "NULL" without a current user or class; empty without a chat server
    // address (serverAddress, else the configured one).
    QString getConfigStr(const QString &channelType, const QString &serverAddress);
    // Empty without a current class.
    QString getRoomInfoStr();
    // Whether the text holds a quote, a parenthesis or a comma, which the page
    // only reads back from base64.
    static bool judgeNeedUserBase64Encode(const QString &text);
};
