#pragma once

#include "adapter/imsession/imsessiontoolbase.h"

#include <QString>

class ImMessageCmdBase;

/*
 * Gather mode's messages (api "gatherMode"): sends the teacher's "start",
 * "end", "openmp3" and "mp3control" and turns received ones, and the
 * teacher's coming and going, into signals. An empty receiver addresses the
 * whole class. Commands are obeyed only from the class's teacher (the
 * envelope's sender), so that a student can neither open gather mode nor
 * choose what everybody's player opens. A simulated student of the
 * demonstration ignores the commands.
 *
 * Owned and registered by the gather controller. GUI thread; every signal
 * comes from a handler the base posted to the event loop.
 */
class GatherImSession : public ImSessionToolBase
{
    Q_OBJECT

public:
    GatherImSession() = default;

    QString getApiName() const override;

    void sendGatherStart(const QString &receiver);
    void sendGatherEnd(const QString &receiver);
    void sendOpenMp3(QString url, int isPause, const QString &receiver);
    void sendPauseMp3(const QString &receiver);
    void sendResumeMp3(const QString &receiver);

Q_SIGNALS:
    void signal_recvGaterhOpen();
    void signal_recvGatherClose();
    void signal_recvOpenMp3(const QString &url, int isPause);
    // pause is true for "play" 0.
    void signal_recvPauseMp3(bool pause);
    void signal_recvStudentJoin(const QString &userId);
    void signal_recvStudentSyncStateReq(const QString &userId);

protected:
    void dealRecvMessage(const QString &text) override;
    void dealStudentJoin(const QString &userId, const QString &userName) override;
    void dealTeacherJoin(const QString &userId, const QString &userName) override;
    void dealTeacherLeave(const QString &userId) override;
    void dealSyncStateRequest(const QString &userId) override;

private:
    // Takes the command over.
    void send(ImMessageCmdBase *command, const QString &receiver);
    void sendMp3Control(int play, const QString &receiver);
};
