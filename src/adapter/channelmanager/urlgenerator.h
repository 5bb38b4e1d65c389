#pragma once

#include <QString>

/*
 * The addresses of the message server and of the chat page, read from the
 * selected hosts of "imserverUrl" and "imPageUrl" at every call (so a line
 * switch shows at once), and the local folder the program's bundled pages are
 * copied into. Any thread.
 */
class UrlGenerator
{
public:
    // The data folder + "/assets", created when missing; empty when it cannot be.
    static QString getLocalDirPath();
    // The local folder + "/control.html"; empty without a local folder.
    static QString getLocalStartPageAdress();

    // The chat page with every "https" turned into "http", + "?pcnewarch=1".
    static QString getHttpStartPageAdress();
    // The chat page as configured, + "?pcnewarch=1".
    static QString getHttpsStartPageAdress();

    // The message server with a trailing "/"; empty when it has no host.
    static QString getRemoteHttpServerAdress();
    // The http address as https; a port behind a ".com" host is dropped (the
    // https endpoint listens on the default port), any other port is kept.
    static QString getRemoteHttpsServerAdress();
};
