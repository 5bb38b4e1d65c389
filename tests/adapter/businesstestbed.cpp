#include "businesstestbed.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "trustedtls.h"

namespace {

const QString kBusinessKey = QStringLiteral("businessServerUrl");

} // namespace

BusinessTestBed::BusinessTestBed() = default;

BusinessTestBed::~BusinessTestBed()
{
    HostUrlCenter::instance()->changeLineManually(kBusinessKey, false);
}

bool BusinessTestBed::start()
{
    m_log = std::make_unique<LogCapture>();
    return m_loopback.listen() && m_backup.listen() && TrustedTls::listen(m_tls);
}

void BusinessTestBed::reset()
{
    m_context = m_loopback.reset();
    m_context->clientVersion = QStringLiteral("3.2.1");
    m_context->setParameter(kBusinessKey + "backup", m_backup.url().toString());
    m_service = static_cast<DefaultBusinessService *>(m_context->businessService);
    HostUrlCenter::instance()->changeLineManually(kBusinessKey, false);
    m_backup.clearRequests();
    m_tls.clearRequests();
}

QStringList BusinessTestBed::finish(const QStringList &secrets)
{
    QStringList leaks;
    for (const QString &message : m_log->messages()) {
        for (const QString &secret : secrets) {
            if (message.contains(secret))
                leaks << message;
        }
    }
    m_log.reset();
    return leaks;
}

void BusinessTestBed::answer(
        HttpServer &server, const QString &path, const QByteArray &body, int status, int delayMs)
{
    server.route(path, [body, status, delayMs](const HttpServer::Request &) {
        HttpServer::Response response;
        response.status = status;
        response.body = body;
        response.delayMs = delayMs;
        return response;
    });
}
