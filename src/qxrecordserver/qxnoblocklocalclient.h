#pragma once

#include "utils/localserver/nonblocklocalsender.h"

/*
 * The program's sending end of the recorder link: each text goes to the
 * recorder's server on a connection of its own, in the system's 8-bit
 * encoding, with neither length prefix nor terminator (the end of the
 * connection ends the text). Sends never block the caller and reach the
 * recorder in the order they were made. Must be created without a parent: it
 * moves itself to its worker thread.
 */
class QxNonBlockLocalClient : public NonBlockLocalSender
{
    Q_OBJECT

public:
    // 5000 ms to connect and 5000 ms to write unless a test shortens them.
    QxNonBlockLocalClient();

    // Whether a server of this user answers on the name within 2000 ms;
    // blocks the caller meanwhile.
    static bool isServerExist(const QString &serverName);
};
