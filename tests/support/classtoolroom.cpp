#include "classtoolroom.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"

ClassToolRoom::ClassToolRoom(const QString &userId, const QString &userType)
    : m_context(std::make_unique<ClientContext>())
{
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"c1","teacher_id":"%1"})").arg(QLatin1String(teacherId)));
    becomeUser(userId, userType);
    m_channel = std::make_unique<LoopbackImSession>(userId);
    ImSession::imSession = m_channel.get();
}

ClassToolRoom::~ClassToolRoom()
{
    ImSession::imSession = nullptr;
    m_channel.reset();
    m_context->clearCurentClass();
    m_context.reset();
    ClientContext::clientContext = nullptr;
    m_user.reset();
}

void ClassToolRoom::becomeUser(const QString &userId, const QString &userType)
{
    auto user = std::make_unique<User>(
            QStringLiteral(R"({"id":"%1","type":"%2"})").arg(userId, userType));
    m_context->currentUser = user.get();
    m_user = std::move(user);
}
