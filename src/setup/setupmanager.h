#pragma once

#include "utils/safesingleton.h"

#include <QObject>
#include <QString>

class QJsonObject;

/*
 * The class-room preferences of the current user: the mirror of the own
 * picture and of the students' pictures, beauty, the automatic reward, each
 * camera's rotation and the local preview's render mode. They live in the
 * user's state store, are applied to the running engine, and three of them
 * (the two mirrors and the automatic reward) follow the teacher's
 * configuration on the business server: a change takes effect only once the
 * server has accepted it, and the server's values are fetched again at every
 * login of the message channel.
 *
 * One per program, on the GUI thread. A class board wires it to its class
 * with initdata() and lets go with unInitdata().
 */
class SetupManager : public QObject, public ns_utils::SafeSingleton<SetupManager>
{
    Q_OBJECT

public:
    SetupManager();

    void initdata();
    void unInitdata();

    // Asks the business server for the teacher's configuration.
    void GetTeacherSetting();

    bool getMirror() const;
    bool getMirrorStudent() const;
    bool getBeauty() const;
    // The class controller's flag, which the teacher's controller takes from
    // the store on entering the room.
    bool getAutoReward() const;
    int getVideoRotation(const QString &cameraId) const;
    int getLocalVideoRenderMode() const;

    // Ask the server to change the value; the signals carry the outcome.
    void SyncMirror(bool on);
    void SyncMirrorStudent(bool on);
    void SyncAutoReward(bool on);
    // Local only.
    void SyncBeauty(bool on);
    // Turns that camera's picture by half a turn, or back.
    void SetVideoRotation(const QString &cameraId);
    void setLocalVideoRenderMode(int mode);

    // A change sent and not yet answered: the settings pages disable the
    // matching switch meanwhile.
    bool mirrorRequestPending = false;
    bool studentMirrorRequestPending = false;
    bool autoRewardRequestPending = false;

public Q_SLOTS:
    void slot_sendTeacherSetting(bool ok, const QString &key, const QString &value);
    void slot_studentMirrorCommand(bool on);
    void slot_streamConnected();
    void slot_getTeacherSetting(const QString &reply);

Q_SIGNALS:
    // The state the matching switch must show now.
    void signals_updateMirrorUI(bool on);
    void signals_updateMirrorStudentUI(bool on);
    void signals_updateAutoRewardUI(bool on);
    void signals_updateRenderMode();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void sendChange(const QString &key, bool on, bool &pending);
    void do_sendMirrorrequest(bool ok, const QString &value);
    void do_sendMirrorStudentRequest(bool ok, const QString &value);
    void do_sendAutoRewardRequest(bool ok, const QString &value);
    void applyServerSettings(const QJsonObject &settings);
    void killTimers();

    bool m_fetchInFlight = false;
    bool m_loginDuringFetch = false;
    int m_recheckTimerId = 0;
    int m_userDataWaitTimerId = 0;
    // A reply that came before the user's values were loaded.
    QString m_waitingReply;
    QMetaObject::Connection m_loginConnection;
};
