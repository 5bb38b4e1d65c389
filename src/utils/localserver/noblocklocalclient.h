#pragma once

#include "nonblocklocalsender.h"

/*
 * Sends messages over the log reporter's local-socket link without ever
 * blocking its caller: each message as one frame (see LocalSendData, no
 * confirmation asked) on a fresh connection, numbered per connection made.
 * Must be created without a parent: it moves itself to its worker thread.
 */
class NonBlockLocalClient : public NonBlockLocalSender
{
    Q_OBJECT

public:
    // 5000 ms to connect and 6000 ms to write unless a test shortens them.
    NonBlockLocalClient();
};
