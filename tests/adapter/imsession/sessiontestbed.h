#pragma once

#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/user.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <optional>

/*
 * The world a session command is built in: an application context with a
 * current user and class, and the in-class session double in
 * ImSession::imSession, joined, recording every command it is handed.
 */
class SessionTestBed
{
public:
    SessionTestBed()
        : m_user(std::make_unique<User>(R"({"id":"u1","name":"Ann","type":"teacher"})"))
    {
        ClientContext::clientContext = &m_context;
        m_context.currentUser = m_user.get();
        setClass(R"({"id":"c9"})");
        ImSession::imSession = &m_session;
        m_session.join("u1", "Ann", "teacher", "app", "c9");
    }
    ~SessionTestBed()
    {
        ImSession::imSession = nullptr;
        ClientContext::clientContext = nullptr;
        m_context.clearCurentClass();
    }
    SessionTestBed(const SessionTestBed &) = delete;
    SessionTestBed &operator=(const SessionTestBed &) = delete;

    void setClass(const char *json)
    {
        delete std::exchange(m_context.currentClass, new ClassEntry(QString::fromUtf8(json)));
    }
    void setExperienceLesson() { m_context.currentClass->lessonType = 2; }
    User &user() { return *m_user; }
    ClientContext &context() { return m_context; }
    LoopbackImSession &session() { return m_session; }
    QList<LoopbackImSession::Message> &messages() { return m_session.messages; }

    // The "command" object of a recorded message; empty when the message is
    // no valid JSON.
    static QJsonObject commandOf(const QString &message)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            return {};
        return document.object().value("command").toObject();
    }

private:
    ClientContext m_context;
    std::unique_ptr<User> m_user;
    LoopbackImSession m_session{"u1"};
};

/*
 * A fresh test bed and a fresh session of the class under test for every test
 * function: begin() in init(), end() in cleanup(), the session going before
 * the bed it sends through.
 */
template<class Session>
class SessionFixture
{
public:
    void begin()
    {
        bed.emplace();
        session.emplace();
    }
    void end()
    {
        session.reset();
        bed.reset();
    }

    std::optional<SessionTestBed> bed;
    std::optional<Session> session;
};
