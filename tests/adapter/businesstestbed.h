#pragma once

#include "httpserver.h"
#include "logcapture.h"
#include "loopbackcontext.h"

#include <memory>

class ClientContext;
class DefaultBusinessService;

/*
 * The business client's endpoints under test: a context whose business
 * server has a main and a backup line on the loopback, an HTTPS server whose
 * certificate the whole process trusts (for the sources the client reaches
 * over HTTPS), and a capture of every log line of the run.
 */
class BusinessTestBed
{
public:
    BusinessTestBed();
    ~BusinessTestBed();

    // Listens, and captures the log from here on (after the test framework
    // has installed its own handler, which the capture passes lines on to).
    bool start();
    // Ends the capture; the lines that held any of the secrets.
    QStringList finish(const QStringList &secrets);
    // A fresh context and service, client version "3.2.1", the main line
    // selected and no request recorded.
    void reset();

    // Answers every request for the path with the body, after the delay.
    static void answer(HttpServer &server,
                       const QString &path,
                       const QByteArray &body,
                       int status = 200,
                       int delayMs = 0);

    ClientContext *context() const { return m_context; }
    DefaultBusinessService *service() const { return m_service; }
    HttpServer &server() { return m_loopback.server(); }
    HttpServer &backup() { return m_backup; }
    HttpServer &tls() { return m_tls; }
    LogCapture &log() { return *m_log; }

private:
    std::unique_ptr<LogCapture> m_log;
    LoopbackContext m_loopback;
    HttpServer m_backup;
    HttpServer m_tls;
    ClientContext *m_context = nullptr;
    DefaultBusinessService *m_service = nullptr;
};
