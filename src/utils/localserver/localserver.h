#pragma once

#include "localserverbase.h"

/*
 * Listens for frames of the log reporter's local-socket link (see
 * LocalSendData), one frame per connection, and confirms the frames that ask
 * for it. signal_recvdata carries the "data" of each frame received, empty for
 * text that is no frame.
 */
class LocalServerWrapper : public LocalServerBase
{
    Q_OBJECT

public:
    explicit LocalServerWrapper(QObject *parent = nullptr);

protected:
    void readClientData(QLocalSocket *socket) override;
};
