#pragma once

#include "view/classboard/studentclassboard.h"

#include <QPointer>
#include <QString>

class PlayerAdapter;
class QTimer;
class StepDeviceTestDialog;

/*
 * The class board of every role other than teacher and student: a student's
 * board whose engine change goes through the teacher. Instead of asking the
 * business server itself it asks the class's teacher to move the class to
 * another engine, and waits for the teacher's acknowledgement; the teacher's
 * own change then brings this board over like every other participant.
 * It also checks a student's devices from afar: the seat's check button
 * asks the student, and an accepted check opens the step device test over
 * the student's mirrored devices. GUI thread.
 */
class AssistantClassBoard : public StudentClassBoard
{
    Q_OBJECT

public:
    explicit AssistantClassBoard(QWidget *parent);
    ~AssistantClassBoard() override;

    // How long the teacher has to acknowledge a change request.
    static constexpr int kChangeAckTimeoutMs = 20000;

    // The step device test over the checked student's devices; returns
    // when it is closed.
    void showRemoteDeviceTest(const QString &actorId);
    // A student joining again while being checked has lost the check.
    User *userJoined(const QString &userInfo) override;

protected:
    void prepareChangeStreamSdk(const QString &serviceName, bool force) override;

private:
    void requestRemoteDeviceCheck(const QString &userId);
    void onRemoteDeviceCheckRejected(const QString &actorId);
    // The player of the user's camera stream in this class; null when none
    // plays.
    PlayerAdapter *cameraPlayerOf(const QString &userId) const;

    void onChangeStreamServiceAck(const QString &serviceName, const QString &fromActorId);
    void onChangeStreamServiceAckTimeout();
    // Ends the wait for the teacher's acknowledgement.
    void finishChangeRequest();

    // The request pending, kept by the assistant's class controller.
    QString requestedService() const;
    void setRequestedService(const QString &serviceName);

    QTimer *m_changeAckTimer = nullptr;
    QPointer<StepDeviceTestDialog> m_remoteDeviceTest;
};
