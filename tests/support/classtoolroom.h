#pragma once

#include "loopbackimsession.h"

#include <QString>

#include <memory>

class ClientContext;
class User;

/*
 * The room a class tool's tests run in: an application context for class
 * "c1" taught by "1001", a current user, and a loopback in-class session
 * recording what the tool sends. Both are the application-wide instances
 * while the room lives; one room at a time.
 */
class ClassToolRoom
{
public:
    static constexpr const char *teacherId = "1001";

    explicit ClassToolRoom(const QString &userId = QLatin1String(teacherId),
                           const QString &userType = QStringLiteral("teacher"));
    ~ClassToolRoom();

    // Another current user in place of the present one.
    void becomeUser(const QString &userId, const QString &userType);

    ClientContext *context() const { return m_context.get(); }
    LoopbackImSession &channel() { return *m_channel; }

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<LoopbackImSession> m_channel;
};
