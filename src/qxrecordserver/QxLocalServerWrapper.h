#pragma once

#include "utils/localserver/localserverbase.h"

/*
 * The program's end of the recorder link: the recorder programs connect to it
 * and write short texts (two numbers joined by "@"). Every arrival of bytes on
 * a connection is handed on as one text, decoded as UTF-8 and cut at the first
 * NUL byte, so a text written in two pieces may come as two, and two texts
 * written together as one. It knows nothing of the texts' meaning.
 */
class QxLocalServerWrapper : public LocalServerBase
{
    Q_OBJECT

public:
    explicit QxLocalServerWrapper(QObject *parent = nullptr);

protected:
    void readClientData(QLocalSocket *socket) override;
};
