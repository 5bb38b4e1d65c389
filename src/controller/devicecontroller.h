#pragma once

#include "model/classtypes.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

class ClassController;
class QFrame;
class QMediaPlayer;
class StreamSession;
class UserDevice;

/*
 * The local user's devices and every participant's device and mute state; one
 * per class controller, which owns it (the remote device check makes its own
 * for another user's devices on the one-flag constructor).
 *
 * It keeps the three device tables the media engine reports, chooses and
 * remembers the current camera, microphone and speaker ("lastCameraId",
 * "lastMicId", "lastSpeakerId" in the context's local data), follows the
 * engine's device events and errors and turns them into working-state and
 * device-status signals, decides which devices take part in the device test
 * and whether the device dialog must be shown before class.
 *
 * GUI thread only, except the *OnAnyThread queries below.
 */
class DeviceController : public QObject
{
    Q_OBJECT

public:
    // ---- Devices, choice, working states and device tests
    // (devicecontroller.cpp) ----

    // What the device test found for one device; the test dialogs offer a
    // retest for anything but Works.
    enum DeviceTestResult {
        DeviceTestResult_Works = 1,
        DeviceTestResult_Fault = 2,
        DeviceTestResult_Changed = 3,
        DeviceTestResult_NotFound = 4,
    };

    // Takes the devices chosen in an earlier run from the context's local
    // data and follows the engine's device events.
    DeviceController();
    // For another user's devices: reads no local data and hears no engine.
    explicit DeviceController(bool forOtherUser);
    ~DeviceController() override;

    // The class room was entered (true) or left (false); called by the class
    // controller. Leaving also leaves the media room and resets the class
    // state; the tables, the chosen devices and the error history stay.
    void enterClassRoom(bool entering);
    // The media room was entered or left. Entering shows a camera failure met
    // before, when the engine does not report the camera ready by itself.
    virtual void enterStreamRoom(bool entered);
    void resetStatus();
    void enableMicrophone(bool enable);

    // Re-reads the engine's device lists and repairs the chosen devices.
    virtual void refreshDevices();
    // The ids of a table in choice order (sortDeviceIds).
    QStringList getCameraIds() const { return sortDeviceIds(m_cameraDevices); }
    QStringList getMicrophoneIds() const { return sortDeviceIds(m_microphoneDevices); }
    QStringList getSpeakerIds() const { return sortDeviceIds(m_speakerDevices); }
    // Built-in and default devices first, virtual devices (the context's list
    // of virtual device names) last.
    QStringList sortDeviceIds(const QHash<QString, QString> &devices) const;
    // The id when it is empty or listed; otherwise the empty text.
    QString matchCameraId(const QList<QString> &ids, const QString &id) const;
    // The first camera in choice order that has not failed lately.
    QString findNewCurrentCamera();
    // The microphone taken when none is chosen: the system's default source
    // when it is listed, else the first in choice order.
    QString entryMicrophoneId() const;

    QString currentCameraId() const { return m_currentCameraId; }
    QString currentMicrophoneId() const { return m_currentMicrophoneId; }
    QString currentSpeakerId() const { return m_currentSpeakerId; }

    // The device's name in the device tables; empty for an unknown id.
    QString getCameraName(const QString &id) const { return m_cameraDevices.value(id); }
    QString getMicrophoneName(const QString &id) const { return m_microphoneDevices.value(id); }
    QString getSpeakerName(const QString &id) const { return m_speakerDevices.value(id); }
    QStringList getCameraNames(const QList<QString> &ids) const;
    QStringList getMicrophoneNames(const QList<QString> &ids) const;
    QStringList getSpeakerNames(const QList<QString> &ids) const;
    // The current device's name of that kind; empty for StreamDeviceType_None.
    QString getDeviceNameByType(StreamDeviceType type) const;

    // Make the id current, forget the old one's test result and remember the
    // new one in the local data; no signal.
    void updateCameraId(const QString &id);
    void updateMicrophoneId(const QString &id);
    void updateSpeakerId(const QString &id);
    // The user chose a device.
    virtual void updateCurrentCamera(const QString &id);
    virtual void updateCurrentMicrophone(const QString &id);
    virtual void updateCurrentSpeaker(const QString &id);

    // The local user's status when userId is empty or the local user's id,
    // otherwise that user's.
    StreamDeviceStatus getCameraStatus(const QString &userId) const;
    StreamDeviceStatus getMicrophoneStatus(const QString &userId) const;
    StreamDeviceStatus getSpeakerStatus() const;
    // Announce the own status to the class (only inside the class room).
    void notifyCameraStatusChanged();
    void notifyMicrophoneStatusChanged();
    // The stream ids under which the own camera and screen are published.
    QString getPublishCameraStreamId() const;
    QString getPublishScreenStreamId() const;

    // Whether the device takes part in the device test, by role, class kind
    // and what the engine can test.
    virtual bool needTestCamera() const;
    virtual bool needTestMicrophone() const;
    virtual bool needTestSpeaker() const;
    // "camera", "microphone", "speaker": those taking part, in this order.
    QStringList getTestItems() const;
    virtual bool needShowDeviceDialog() const;
    // The test was passed through (or skipped); false also forgets the
    // results.
    void setDeviceTest(bool done);
    bool isDeviceTested() const { return m_deviceTested; }
    // Set by the main window when a class is rejoined after a passed test;
    // leaving the class room clears it.
    void setSkipDeviceDialog(bool skip) { m_skipDeviceDialog = skip; }
    bool isSkipDeviceDialog() const { return m_skipDeviceDialog; }
    // Written by the class board's voice watch.
    void setVoiceWatchEnabled(bool enabled) { m_voiceWatchEnabled = enabled; }
    bool isVoiceWatchEnabled() const { return m_voiceWatchEnabled; }
    void setDeviceTestResult(const QString &deviceId, DeviceTestResult result)
    {
        m_deviceTestResults.insert(deviceId, result);
    }
    void clearDeviceTestResults() { m_deviceTestResults.clear(); }
    // 0 when the device has no result.
    int getDeviceTestResult(const QString &deviceId) const
    {
        return m_deviceTestResults.value(deviceId);
    }
    // Clears the failures of the current devices and announces the result.
    virtual void retest();
    // The current camera works after all.
    virtual void resetCurrentCameraError();
    // The frame that shows the camera during the device test; null once the
    // frame is gone.
    void setCameraPreview(QFrame *frame);
    QFrame *getCameraPreview() const { return m_cameraPreviewFrame; }
    QString getSpeakerTestAudioFile() const;
    // Plays a short prompt sound; false when the file is missing. The player
    // keeps the first file it loaded and replays it on later calls.
    bool playNormalAudio(const QString &path);

    bool isMicrophoneEnabled() const { return m_microphoneEnabled; }
    bool isCameraEnabled() const { return m_cameraEnabled; }
    bool isInStreamRoom() const { return m_inStreamRoom; }
    bool isInClassRoom() const { return m_inClassRoom; }
    // The board refreshes before handing the devices to the capture when
    // this is still false on entering the media room.
    bool isDevicesRefreshed() const { return m_devicesRefreshed; }

    // ---- Mute control (devicecontroller_mute.cpp) ----
    //
    // Who has a muted microphone or camera: the local user's own mutes, one
    // UserDevice record per other user heard of, and the teacher's mute-all.
    // Decisions about others go to them as stream-session messages;
    // decisions addressed to the local user are obeyed only from the class's
    // teacher or an assistant. Records change on the GUI thread under the
    // write side of kitReadLock(); a teacher's records are kept across
    // restarts by DeviceStateSaver. "Self" is the empty id or the current
    // user's id.

    // The teacher mutes or unmutes every joined user and marks the others.
    virtual void muteAllUsers(bool muted);
    // Always true. The third flag is not read.
    virtual bool
    muteAudio(bool muted, const QString &userId, bool, bool mutedForAll, bool recordMike);
    // False when the student's camera cannot be switched (no permission, or
    // the app in the background); a toast says so when showTip is set.
    virtual bool muteVideo(bool muted, const QString &userId, bool showTip);
    // Re-sends the stored microphone state to one student once the current
    // event has been handled.
    virtual void syncMuteAudioStateToStudent(const QString &userId);
    // Lifts the machine's microphone, speaker and application mutes and hands
    // the current speaker to the engines again.
    virtual void resumeMutedDevices();
    virtual bool isCurrentMicrophoneMuted();
    virtual bool isCurrentSpeakerMuted();
    virtual bool isAppAudioMuted();

    void setAllAudioMuteTag(bool muted);
    void updateAllUserAudioMuteState(bool muted, bool mutedForAll);
    // A state learned from elsewhere: recorded and announced, not sent.
    void updateAudioMuteState(const QString &userId, bool muted);

    // Whether the user's microphone or camera is muted; an empty id is the
    // local user. GUI thread, or any thread through the OnAnyThread forms.
    bool isAudioMuted(const QString &userId) const;
    bool isAudioMutedForAll(const QString &userId) const;
    bool isVideoMuted(const QString &userId) const;
    // A current device that works and is not muted.
    bool isAudioEnabled() const;
    bool isVideoEnabled() const;

    // Hears the session's device-status reports and the mutes addressed to
    // the local user; called for each new session the engine brings up.
    void listenToStreamSession(StreamSession *session);

    const QHash<QString, UserDevice *> &userDevices() const { return m_userDevices; }

    // The same answers of the newest device controller, for the media
    // engines' own threads; false while there is none. They hold the read
    // side of kitReadLock() around the query; everything on the GUI thread
    // that changes what the queries read (the per-user mute records, and a
    // controller's own coming and going) holds its write side.
    static bool isAudioMutedOnAnyThread(const QString &userId);
    static bool isVideoMutedOnAnyThread(const QString &userId);
    static QReadWriteLock &kitReadLock();

Q_SIGNALS:
    // ---- Devices, choice, working states and device tests ----
    void signal_cameraChanged(QString cameraId);
    void signal_microphoneChanged(QString micId);
    // Also after every refresh, changed or not.
    void signal_speakerChanged(QString speakerId);
    // A device event that matters, while in the media room.
    void signal_deviceStateChanged(StreamDeviceType deviceType,
                                   QString deviceId,
                                   StreamDeviceWorkingState state);
    void signal_deviceError(int errorCode, QString errorString);
    // A user's camera (StreamType_Video) or microphone (StreamType_Audio)
    // status was announced.
    void signal_streamDeviceStatusUpdated(QString usreId,
                                          StreamType streamType,
                                          StreamDeviceStatus status);
    void signal_microphoneEnabled(bool enabled);
    void signal_cameraEnabled(bool enabled);
    // As the two above, while not in the media room.
    void signal_outClassDeviceStateChanged(StreamDeviceType deviceType,
                                           QString deviceId,
                                           StreamDeviceWorkingState state);
    void signal_outClassStreamDeviceStatusUpdated(QString usreId,
                                                  StreamType streamType,
                                                  StreamDeviceStatus status);

    // ---- Mute control ----
    void signal_audioMuted(bool muted);
    void signal_videoMuted(bool muted);
    void signal_microphoneMuteChanged(bool muted);
    void signal_speakerMuteChanged(bool muted);
    void signal_appAudioMuteChanged(bool muted);

public Q_SLOTS:
    // ---- Mute control ----
    // A decision addressed to the local user; senderId is who sent it (empty
    // when the message names nobody).
    void onAudioMuted(QString userId,
                      bool muted,
                      bool mutedForAll = false,
                      QString senderId = QString());
    void onVideoMuted(QString userId, bool muted, QString senderId = QString());
    void unmuteCurrentMicrophone();
    void unmuteCurrentSpeaker();
    void muteCurrentSpeaker();
    void unmuteAppAudio();

private Q_SLOTS:
    // ---- Devices, choice, working states and device tests ----
    void onDeviceStateChanged(StreamDeviceType deviceType,
                              QString deviceId,
                              StreamDeviceWorkingState state);
    void onDeviceError(int errorCode, QString errorMessage, bool isAuthorized);
    // Each handles an event of its kind and returns the working state to
    // report, StreamDeviceWorkingState_Unknown for none.
    StreamDeviceWorkingState onCameraStateChanged(QString cameraId, StreamDeviceWorkingState state);
    StreamDeviceWorkingState onMicrophoneStateChanged(QString micId,
                                                      StreamDeviceWorkingState state);
    StreamDeviceWorkingState onSpeakerStateChanged(QString speakerId,
                                                   StreamDeviceWorkingState state);
    void onStreamContextInitialized();
    // ---- Mute control ----
    void onStreamDeviceStatusUpdated(QString streamInfo);
    void onMicrophoneMuteChanged(bool muted);
    void onSpeakerMuteChanged(bool muted);
    void onApplicationMuteChanged(bool muted);
    void delaySyncMuteAudioStateToStudent(QString userId, bool muted, bool mutedForAll = false);

protected:
    // ---- The remote device check ----
    // The controller of another user's devices stands in the class room
    // from its making on.
    void setInClassRoom(bool inClassRoom) { m_inClassRoom = inClassRoom; }
    // The record of userId, when the table holds one (none is made), takes
    // a mute of the camera (video) or the microphone, its status following
    // the mute; or a reported status with the mute it decides (1 open,
    // 2 closed, any other leaves the reported mute).
    void recordKnownUserMute(const QString &userId, bool video, bool muted);
    void recordKnownUserDevice(const QString &userId, bool video, int status, bool reportedMute);

private:
    // ---- Devices, choice, working states and device tests ----
    QHash<QString, QString> &devicesOf(StreamDeviceType type);
    QStringList &failedIdsOf(StreamDeviceType type);
    QString &currentIdOf(StreamDeviceType type);
    // The engine's list of that kind; empty without an engine.
    static QHash<QString, QString> engineDevicesOf(StreamDeviceType type);
    void updateCurrentId(StreamDeviceType type, const QString &id);
    // The handler of one kind's events, and its "added" paths.
    StreamDeviceWorkingState onDeviceStateChangedOf(StreamDeviceType type,
                                                    const QString &deviceId,
                                                    StreamDeviceWorkingState state);
    StreamDeviceWorkingState onCameraAdded(const QString &cameraId, bool listedBefore);
    StreamDeviceWorkingState
    onAudioDeviceAdded(StreamDeviceType type, const QString &deviceId, bool listedBefore);
    // The device left the engine's list: a new choice when it was current.
    void removeDevice(StreamDeviceType type, const QString &deviceId);
    // The choice of a microphone or speaker by the user.
    void updateCurrentAudioDevice(StreamDeviceType type, const QString &id);
    // Sends every sound the client plays to the current speaker: the
    // engines' streams and tests, and, through the sound server, the
    // players, prompts and pages that have no speaker choice of their own.
    void applyCurrentSpeaker();
    bool takesPartInTest(const QString &item, bool assistantTakesPart) const;
    StreamDeviceStatus ownCameraStatus() const;
    StreamDeviceStatus ownMicrophoneStatus() const;
    bool isOwnUser(const QString &userId) const;
    ClassController *classController() const;

    QHash<QString, QString> m_cameraDevices;
    QHash<QString, QString> m_microphoneDevices;
    QHash<QString, QString> m_speakerDevices;
    // Cameras failing now; a current camera listed here has status 4.
    QStringList m_failedCameraIds;
    // Cameras that reported an error and have not since been retested,
    // chosen, added or removed; chosen last, and kept across classes.
    QStringList m_cameraErrorHistory;
    QHash<QString, DeviceTestResult> m_deviceTestResults;
    QStringList m_failedMicrophoneIds;
    QStringList m_failedSpeakerIds;
    QString m_currentCameraId;
    QString m_currentMicrophoneId;
    QString m_currentSpeakerId;
    bool m_microphoneEnabled = true;
    bool m_cameraEnabled = true;
    bool m_deviceTested = false;
    bool m_skipDeviceDialog = false;
    bool m_inStreamRoom = false;
    bool m_inClassRoom = false;
    bool m_devicesRefreshed = false;
    bool m_voiceWatchEnabled = false;
    QPointer<QFrame> m_cameraPreviewFrame;
    QMediaPlayer *m_audioPlayer = nullptr; // child, made on the first prompt sound
    // Taken from the engine's device error reports; false gives status 5.
    bool m_cameraAuthorized = true;
    bool m_microphoneAuthorized = true;
    // Own mutes, written by the mute control (under kitReadLock()); they
    // decide the own status.
    bool m_selfAudioMuted = false;
    bool m_selfAudioMutedForAll = false;
    bool m_selfVideoMuted = false;

    // ---- Mute control ----
    static bool mayDecideForMe(const QString &senderId, const char *handler);
    bool isUserAudioMuteStateChanged(const QString &userId, bool muted) const;
    UserDevice *userDeviceFor(const QString &userId);
    void updateAudioMuteStateInner(const QString &userId, bool muted, bool mutedForAll);
    void updateDeviceStatusInner(const QString &userId, StreamType type, StreamDeviceStatus status);
    void saveUserDevices() const;
    // Fills the records from the local store on entering the class room.
    void restoreUserDevices();
    // Deletes every record.
    void clearUserDevices();
    void connectEngineMutes();

    static inline DeviceController *s_current = nullptr; // under kitReadLock()
    QHash<QString, UserDevice *> m_userDevices;          // owned; changed under kitReadLock()
    // Never cleared: every decision about the local microphone is a change.
    bool m_selfAudioMuteUnsettled = true;
    bool m_allAudioMuteTag = false; // under kitReadLock()
};
