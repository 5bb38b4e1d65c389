#pragma once

#include "view/classboard/studentclassboard.h"

#include <QString>

class QTimer;

/*
 * The class board of every role other than teacher and student: a student's
 * board whose engine change goes through the teacher. Instead of asking the
 * business server itself it asks the class's teacher to move the class to
 * another engine, and waits for the teacher's acknowledgement; the teacher's
 * own change then brings this board over like every other participant.
 * GUI thread.
 */
class AssistantClassBoard : public StudentClassBoard
{
    Q_OBJECT

public:
    explicit AssistantClassBoard(QWidget *parent);
    ~AssistantClassBoard() override;

    // How long the teacher has to acknowledge a change request.
    static constexpr int kChangeAckTimeoutMs = 20000;

protected:
    void prepareChangeStreamSdk(const QString &serviceName, bool force) override;

private:
    void onChangeStreamServiceAck(const QString &serviceName, const QString &fromActorId);
    void onChangeStreamServiceAckTimeout();
    // Ends the wait for the teacher's acknowledgement.
    void finishChangeRequest();

    // The request pending, kept by the assistant's class controller.
    QString requestedService() const;
    void setRequestedService(const QString &serviceName);

    QTimer *m_changeAckTimer = nullptr;
};
