#pragma once

#include "controller/classcontroller.h"

/*
 * The policy of a teacher: publishes camera and screen, chooses how the class
 * is recorded, and carries the two class-wide switches only a teacher has:
 * mute every student's microphone (kept per class in the class-bound store)
 * and let every student draw (kept in the local data, off in each new class).
 * The device controller does the muting and tells students who join.
 */
class TeacherClassController : public ClassController
{
    Q_OBJECT

public:
    using ClassController::ClassController;

    void onEnterRoom() override;
    void onLeaveRoom() override;
    void onUserJoin(QString type, const QString &userId, const QString &userName) override;
    void onUserJoinAck(QString type, const QString &userId, const QString &userName) override;
    void onSyncState(const QString &userId) override;
    bool publicDocumentByVideo() override;
    bool needPublishScreen() override { return true; }
    bool needPublishVideo() override { return true; }
    bool enableServerRecord() override;
    bool enableClientRecord() override;
    RecordMode getRecordMode() override;
    bool isAllAudioMuted() override { return m_allAudioMuted; }
    bool isAllUsersAuthorized() const { return m_allUsersAuthorized; }
    void bindClassEntry(ClassEntry *entry) override;
    QString getLargeClassCameraUrl() override { return m_largeClassCameraUrl; }
    QString getLargeClassScreenUrl() override { return m_largeClassScreenUrl; }
    void setLargeClassCameraUrl(const QString &url) override { m_largeClassCameraUrl = url; }
    void setLargeClassScreenUrl(const QString &url) override { m_largeClassScreenUrl = url; }
    void keepLargeClassScreenStreamId(const QString &streamId) override
    {
        m_keptLargeClassScreenStreamId = streamId;
    }
    void keepLargeClassCameraStreamId(const QString &streamId) override
    {
        m_keptLargeClassCameraStreamId = streamId;
    }
    QString keptLargeClassScreenStreamId() const { return m_keptLargeClassScreenStreamId; }
    QString keptLargeClassCameraStreamId() const { return m_keptLargeClassCameraStreamId; }
    void reset() override;

    // Mute-all: the toggle tells the teacher, mutes or unmutes the students
    // and reports; the setter only restores the switch.
    void toggleMuteAllAudio();
    void setAllAudioMuted(bool muted);

    // Authorise-all: the toggle tells the teacher, changes every student
    // whose right differs, remembers the switch and reports; the revoke does
    // the same quietly.
    void toggleAuthorizeAllUsers();
    void authorizeAllUsers(bool authorized);
    void revokeAuthorizeAllUsers();

private:
    void syncJoiningStudent(const char *event,
                            const QString &type,
                            const QString &userId,
                            const QString &userName);
    void storeAllAudioMuted() const;
    void authorizeUsersAsSwitch() const;
    void rememberAuthorizeSwitch() const;

    bool m_allAudioMuted = false;
    bool m_allUsersAuthorized = false;
    QString m_largeClassCameraUrl;
    QString m_largeClassScreenUrl;
    QString m_keptLargeClassScreenStreamId;
    QString m_keptLargeClassCameraStreamId;
};
