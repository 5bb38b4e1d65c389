#include "loopbackcontext.h"

#include "adapter/defaultbusinessservice.h"
#include "businessreplies.h"
#include "clientcontext.h"
#include "model/usermanager.h"

#include <QtTest>

LoopbackContext::LoopbackContext() = default;

LoopbackContext::~LoopbackContext()
{
    m_context.reset();
    UserManager::soleInstance->reset();
}

bool LoopbackContext::listen()
{
    if (!m_server.listen())
        return false;
    m_server.route(QStringLiteral("/service/ini/user"), [this](const HttpServer::Request &) {
        if (m_userRefused)
            return HttpServer::Response{200, BusinessReplies::failed(), {}, 0};
        return HttpServer::Response{
                200,
                BusinessReplies::ok({{"businessServerUrl", m_server.url().toString()}}),
                {},
                0};
    });
    for (const char *path : {"/service/ini/class", "/service/large/lines"}) {
        m_server.route(QLatin1String(path), [this](const HttpServer::Request &) {
            return HttpServer::Response{200,
                                        m_classRefused
                                                ? BusinessReplies::failed()
                                                : BusinessReplies::ok({{"classConfig", "1"}}),
                                        {},
                                        0};
        });
    }
    return true;
}

ClientContext *LoopbackContext::reset()
{
    m_context.reset();
    UserManager::soleInstance->reset();
    m_userRefused = false;
    m_classRefused = false;
    m_server.clearRequests();
    m_context = std::make_unique<ClientContext>();
    ClientContext::setCurrent(m_context.get());
    m_context->businessService = new DefaultBusinessService(m_context.get());
    m_context->setParameter(QStringLiteral("businessServerUrl"), m_server.url().toString());
    return m_context.get();
}

void LoopbackContext::addRoleOfTheInstallationRows()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("teacher on a student installation") << "student"
                                                       << "teacher" << false;
    QTest::newRow("student on a teacher installation") << "teacher"
                                                       << "student" << false;
    QTest::newRow("assistant on a student installation") << "student"
                                                         << "assistant" << false;
    QTest::newRow("student on a student installation") << "student"
                                                       << "student" << true;
    QTest::newRow("teacher on an installation of no role") << QString() << "teacher" << true;
}
