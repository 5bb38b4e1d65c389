#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

class ClassEntry;
class CommandController;
class DeviceController;

/*
 * The policy of the current user's role in the current class: what the user
 * publishes and at which quality, under which stream names, whether it draws
 * or records, plus a few class-wide flags several views share. Each role
 * derives its own answers.
 *
 * There is one controller at a time: the context makes it for the user's role
 * and owns it; everyone else reaches it through the context. Settings are read
 * afresh at every question (parameter table, feature profile, user store), so
 * a new class configuration takes effect at once; only the flags below are
 * kept. The controller owns its device controller and command switch.
 * GUI thread only.
 */
class ClassController : public QObject
{
    Q_OBJECT

public:
    enum RecordMode {
        RecordNone = 0,
        RecordLocal = 1,
        RecordServerDocument = 2,
        RecordServerComposite = 3,
        RecordServerFullScreen = 4,
    };

    enum RoomState {
        RoomNone = 0,
        RoomJoining = 1,
        RoomJoined = 2,
        RoomLeaving = 3,
    };

    explicit ClassController(QObject *parent = nullptr);
    ~ClassController() override;

    // Called by the board when the class room is entered and left.
    virtual void onEnterRoom();
    virtual void onLeaveRoom();
    // A participant joined, acknowledged our join, or asked for a state sync.
    virtual void onUserJoin(QString type, const QString &userId, const QString &userName);
    virtual void onUserJoinAck(QString type, const QString &userId, const QString &userName);
    virtual void onSyncState(const QString &userId);

    virtual bool useOnlineDocument();
    virtual bool useOnlineDocumentMouse();
    virtual bool publicDocumentByVideo();
    virtual bool needPublishScreen() = 0;
    virtual bool needPublishVideo() = 0;
    // True while the camera is started by an authorisation rather than by the
    // board on entering the stream room.
    virtual bool publishVideoOnAuthorized();
    virtual bool needScribble();
    virtual bool canScribble();
    virtual bool isStrongIntractive();
    virtual bool showCameraClosedHint();
    virtual bool enableRecord();
    virtual bool enableServerRecord();
    virtual bool enableClientRecord();
    // How this role's class is recorded; sent with the class start request.
    virtual RecordMode getRecordMode() = 0;
    virtual bool isAllAudioMuted();
    // Whether the class has a replay: 1 server recording, 2 client recording,
    // 0 none.
    virtual int getRecordState();
    virtual void bindClassEntry(ClassEntry *entry);
    // Empty while no engine runs.
    virtual QString getCameraPublishUrl() const;
    virtual QString getScreenPublishUrl() const;
    virtual QString getLargeClassCameraUrl();
    virtual QString getLargeClassScreenUrl();
    virtual QString getLargeClassPlayUrl();
    virtual QString getLargeClassMixStreamId() const;
    virtual QString getLargeClassScreenStreamId() const;
    virtual QString getLargeClassCameraStreamId() const;
    // Empty unless the large class mixes a stream for web viewers.
    virtual QString getLargeClassH5MixStreamId() const;
    virtual void setLargeClassPlayUrl(const QString &url);
    virtual void setLargeClassCameraUrl(const QString &url);
    virtual void setLargeClassScreenUrl(const QString &url);
    // The large-class stream ids the teacher's board published with its
    // stream set; only the teacher's controller keeps them.
    virtual void keepLargeClassScreenStreamId(const QString &streamId) { Q_UNUSED(streamId) }
    virtual void keepLargeClassCameraStreamId(const QString &streamId) { Q_UNUSED(streamId) }
    virtual void setScreenSharing(bool sharing);
    virtual void setShareComputerSound(bool share);
    virtual bool isShareComputerSound();
    virtual void setLianMai(bool onStage);
    virtual int getMaxAuthorizeNum();
    // Back to a class not yet joined; auto reward keeps its value.
    virtual void reset();
    virtual void setGatherMode(bool on);
    virtual bool isGatherMode();
    virtual void setAutoReward(bool on);
    virtual bool isAutoReward();
    // The rotation the user chose for the current camera, in degrees.
    virtual int getVideorRotation();
    virtual bool getBeauty();

    // The bound class; null once the context has deleted it.
    ClassEntry *getClassEntry() const;
    // Written by the board as it joins and leaves the class room.
    void setRoomState(int state) { m_roomState = state; }
    int getRoomState() const { return m_roomState; }
    DeviceController *getDeviceController() const { return m_deviceController; }
    CommandController *getCommandController() const { return m_commandController; }
    bool isScreenSharing() const { return m_screenSharing; }
    void setTeacherJoined(bool joined) { m_teacherJoined = joined; }
    bool getTeacherJoined() const { return m_teacherJoined; }
    bool isLianMai() const { return m_lianMai; }
    void setStreamTalkEnabled(bool enabled) { m_streamTalkEnabled = enabled; }
    bool isStreamTalkEnabled() const { return m_streamTalkEnabled; }
    void setChangingStreamSdk(bool changing) { m_changingStreamSdk = changing; }
    bool isChangingStreamSdk() const { return m_changingStreamSdk; }
    // Whether the main live stream was shown when the class was last left,
    // by class id; false for a class not recorded.
    void setMainStreamLiving(const QString &classId, bool living)
    {
        m_mainStreamLiving.insert(classId, living);
    }
    bool isMainStreamLiving(const QString &classId) const
    {
        return m_mainStreamLiving.value(classId, false);
    }

    // "appId_classId_userId": the user's stream identifier towards the engines
    // and the recorders.
    QString getIdentifier() const;

    // Capture and recording settings of the class, bounded.
    int getRecordBitrate() const;
    int getRecordFps() const;
    int getPrimaryCaptureBitrate() const;
    int getPrimaryCaptureFps() const;
    QSize getPreviewResolution() const;
    int getPreviewCaptureBitrate() const;
    int getPreviewCaptureFps() const;
    QSize getScreenShareCaptureMaxResolution() const;
    int getScreenShareCaptureBitrate() const;
    int getScreenShareCaptureFps() const;
    QSize getOnStageResolution() const;
    int getOnStageCaptureBitrate() const;
    int getOnStageCaptureFps() const;

protected:
    // Values of the context that the role rules read; neutral without one.
    static QString parameter(const QString &key);
    static int appMode();
    static bool currentUserIsStudent();
    // The class setting "backupMixStream" is on.
    static bool backupMixStreamOn();

private:
    // The context replaces its class record without telling the controller.
    QPointer<ClassEntry> m_classEntry;
    int m_roomState = RoomNone;
    DeviceController *m_deviceController = nullptr;
    CommandController *m_commandController = nullptr;
    bool m_screenSharing = false;
    bool m_shareComputerSound = true;
    bool m_teacherJoined = false;
    bool m_lianMai = false;
    bool m_streamTalkEnabled = false;
    bool m_changingStreamSdk = false;
    QHash<QString, bool> m_mainStreamLiving;
    bool m_gatherMode = false;
    bool m_autoReward = false;
};
