#pragma once

#include "adapter/imsession/respondersession.h"

/*
 * The responder session over the in-class session ImSession::imSession, which
 * decides whether a command leaves the client. The commands name the current
 * user and class; every text is escaped for the JSON string it goes into.
 */
class DefaultResponderSession : public ResponderSession
{
    Q_OBJECT

public:
    using ResponderSession::ResponderSession;

    // Makes the one instance (freed at program exit); start-up calls it once.
    static void initialize();

    int getNextResponderId() override;
    void startResponder(int id, int timeout, const QString &target) override;
    void closeResponder(int id, const QString &target) override;
    void sendResponderResult(int id,
                             const QString &winUserId,
                             const QString &winUserName,
                             const QString &useTime,
                             const QString &target) override;
    void answerResponder(int id, const QString &target) override;
    // Nothing is held back, and the ids stay unique across classes.
    void enableSend() override {}
    void reset() override {}

private:
    void send(const QString &command, const QString &target) const;

    int m_nextResponderId = 1;
};
