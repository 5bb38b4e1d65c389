#pragma once

#include "httpserver.h"

#include <memory>

class ClientContext;

/*
 * An application context whose business client talks to a server on the
 * loopback that accepts every user and class configuration request, so that
 * setting a current user and class succeeds as in the program. One context at
 * a time: it is the application-wide ClientContext::clientContext.
 */
class LoopbackContext
{
public:
    LoopbackContext();
    ~LoopbackContext();

    bool listen();
    // A fresh context in place of the previous one, whose users are
    // forgotten.
    ClientContext *reset();
    ClientContext *context() const { return m_context.get(); }
    HttpServer &server() { return m_server; }

    // Whether the server refuses the user configuration, so that no user can
    // be set.
    void setUserConfigRefused(bool refused) { m_userRefused = refused; }
    // Likewise for the class configuration and the class.
    void setClassConfigRefused(bool refused) { m_classRefused = refused; }

    // The rows of a user's role against the installation's "clienttype":
    // columns "installed", "role" and "accepted".
    static void addRoleOfTheInstallationRows();

private:
    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
    bool m_userRefused = false;
    bool m_classRefused = false;
};
