#pragma once

#include "classtools/classtool.h"
#include "model/classtypes.h"

#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ActorsPreviewFrame;
class AuthorizeImSession;
class CaptureAdapter;
class CefWebPPTAdapter;
class ClassBoardActionFrame;
class ClassBoardContentLayoutPolicy;
class ClassBoardHeaderBar;
class ClassController;
class ClassEntry;
class ClassRewardPlayer;
class CoreVideoFrame;
class CourswareJsPenetrateImSession;
enum NetworkQuality : int;
class ExploreFrame;
class FloatExploreFrame;
class FrameBase;
class GatherManager;
class ImSession;
class ImSessionToolBase;
class LianMaiPreviewFrame;
class NoteBoardTool;
class OnlineDocCommand;
class PlayerAdapter;
class PreviewFrame;
class PreviewVideoHolder;
class QHBoxLayout;
class QLabel;
class QPixmap;
class QRCodeDisplayDialog;
class QVBoxLayout;
class RandomRollCallManger;
class RedPacketImSession;
class ExercisesTool;
class OnlineTestTool;
class RedPacketTool;
class QTimer;
class ScribbleFrame;
class ScribbleRoom;
class ScrollBarFrame;
class SetupDlg;
class ShadowMask;
class SlideAdapter;
class StreamTalkTracker;
class TakeSnapshootView;
class ResponderTool;
class TimerTool;
class User;
class UserState;
class VideoCanvas;
class VideoHolder;
class WebOnlineTest;
class WebOnlineTestDialog;
class WebOnlineTestPopup;
class WhiteBoardPanel;
class WindowSnapShotProvider;
struct PlayerEntry;
enum VideoSourceType : int;

namespace ReplayerSpace {
class Replayer;
}

/*
 * The class room's central board, the base of the teacher's, the student's
 * and the assistant's boards. It is its own content frame: the core video
 * frame and the core slide frame side by side, a mask with the state of the
 * class over them, and the seat container in a row above them. It follows
 * the life of the current class: joins its room, shows whether it waits,
 * runs, ended or expired, follows start and end, registers who joins and
 * leaves, and leaves the room in order for every reason.
 *
 * Class start and end, forced leaves and teacher changes reach the board only
 * through the signal hub and the sessions, which obey them from the class's
 * teacher or the server alone. GUI thread.
 *
 * The definition is split by area, one marker per area below: the part-file
 * of each area is named in its marker.
 */
class ClassBoard : public QFrame, public ClassToolHost
{
    Q_OBJECT

    friend class ClassBoardContentLayoutPolicy;
    friend class FixedApsectSmallGroupClassBoardContentLayoutPolicy;

    // --- Construction, set-up, layout, masks and toasts (classboard.cpp) ---
public:
    explicit ClassBoard(QWidget *parent);
    ~ClassBoard() override;

    // Builds the board once; a second call builds nothing.
    virtual void setup();
    // Enters gather mode again and connects the sessions, without new widgets.
    virtual void setupWithoutCreate();

    // Keeps the seat container; with layOut, gives it a row of its own above
    // the content.
    virtual void attachActorsPreviewFrame(ActorsPreviewFrame *frame, bool layOut);
    // Rewards: the seat container kept by attachActorsPreviewFrame; null
    // before one is attached.
    ActorsPreviewFrame *getActorsPreviewFrame() const { return m_actorsPreviewFrame; }
    // The floating tool bar given by attacheExploreFrame; null before.
    FloatExploreFrame *getFloatExploreFrame() const { return m_floatExploreFrame; }
    virtual void attachClassBoardHeaderBar(ClassBoardHeaderBar *headerBar);
    virtual void attacheExploreFrame(ExploreFrame *exploreFrame, FloatExploreFrame *floatFrame);

    // Asks for the status of the class's room: a lightweight class through
    // its plug-in context (whose answer arrives as the hub's status or
    // start-class request), any other class from the business server.
    void checkClassRoomStatus();
    // A class in a charging room ends by itself at its end time: the role
    // board arms that end.
    void updateClassEndTime();
    // Lays the content area out again (after the seat row's height changed).
    void ajustClassBoradContentSizeAndPos();
    virtual void flipContentToSlide();
    virtual void flipContentToVideo();
    // The shown one of the slide and core video frames; null when neither.
    QWidget *getCurCourseAreaFrame() const;
    bool CleanAuthorizeCourswareState();

    // Covers the content area with the text of key; unmask removes it.
    virtual void maskContentFrame(const QString &key, bool largeFont = false);
    virtual void maskLargeClassContentFrame(const QString &key, bool largeFont = false);
    virtual void unmaskContentFrame();

    // A plain toast with the key's text; returns its id.
    int toastTip(const QString &key, int ms);
    // Shows the toast of key until it is closed, or closes it.
    void toastManualCloseTip(const QString &key, bool show);
    void showShadowMask(bool show);
    void shadowMaskMove();

    // The widget hosting the board's tool windows; null in the base.
    virtual QWidget *getToolParentWidget() const { return nullptr; }
    // The area beside the header bar that holds the content, the side panel
    // and the tool bar; null before setup.
    QWidget *getContentFrame() const { return m_contentFrame; }
    // The frame of the slides and the whiteboard; where seats float.
    QWidget *getSlideFrame() const { return m_slideFrame; }
    ScribbleFrame *getScribbleFrame() const { return m_scribbleFrame; }
    // The class's whiteboard room; may be null.
    ScribbleRoom *getScribbleRoom() const { return m_scribbleRoom.data(); }
    // Hands the tool bar the board's whiteboard room now and every room made
    // after it, so the bar never draws into a room the board has left.
    void lendScribbleRoom(ScribbleFrame *frame);
    WhiteBoardPanel *getWhiteBoardPanel() const { return m_whiteBoardPanel; }
    // The board's gather mode, made the first time it is asked for.
    GatherManager *gatherManager();

    // Scales the board's timers; tests only.
    void setTimeScale(double scale) { m_timeScale = scale; }

public Q_SLOTS:
    virtual void slot_gatherOpen() {}
    virtual void slot_gatherClose() {}
    virtual void slot_seatupStatusChanged() {}
    virtual void tempHideContentOnGatherOpen();
    virtual void recoverDisplayContentOnGatherStop();
    // A received red-packet message, relayed by the online-test controller.
    virtual void onReceivedRedPacketCmd(const QString &command, const QString &version);

Q_SIGNALS:
    // The board made a new whiteboard room; its holders take it from here.
    void signal_scribbleRoomReplaced(const QSharedPointer<ScribbleRoom> &room);
    // The board has heard its class's status for the first time.
    void signal_ready();
    // The board has left the class; the page must finish.
    void signal_leave(const ClassEntry *entry, eLeaveFrom reason);
    void signal_unfinishedClassJoin(const ClassEntry *entry);
    void signal_sizeChanged();
    void signal_authorizeDocOperationResult(QString userId, int code, bool result);

    // The playback line changed: the replayer stops and resets.
    void signal_playbackChannelChanged(const QStringList &urls);

protected:
    virtual QWidget *createContentFrame();
    virtual CoreVideoFrame *createCoreVideoFrame();
    virtual QWidget *createCoreSlideFrame();
    void createGatherManger();
    virtual ClassBoardContentLayoutPolicy *createContentLayoutPolicy();
    virtual void hideRefreshFrame() {}
    virtual void restoreChildWindow() {}
    // The board's modules of the in-class session: made once, registered
    // with the session and removed from it again.
    virtual void createImSession();
    virtual void registeImSession();
    virtual void unRegisteImSession();
    // The base layout of the content area: masks, replay player and
    // whiteboard follow the course frames.
    virtual void contentFrameResized();
    virtual void resizeMaskFrame();
    // Fits the replay player, when there is one, to the content area.
    virtual void resizeReplayFrame();
    // Fits the whiteboard over the slide frame.
    virtual void resizeWhiteboard();

    // The automatic end of a class in a charging room; nothing in the base.
    virtual void setChargingClassEntTime(const QDateTime &endTime) { Q_UNUSED(endTime) }
    void resizeEvent(QResizeEvent *event) override;

    // A board time in ms as the test scale makes it.
    int scaledMs(int ms) const override;

    // Members the role boards read and write.
    ClassBoardActionFrame *m_actionFrame = nullptr;
    ActorsPreviewFrame *m_actorsPreviewFrame = nullptr;
    QHBoxLayout *m_actorsPreviewFrameLayout = nullptr;
    QSharedPointer<AuthorizeImSession> m_authorizeImSession;
    WindowSnapShotProvider *m_backupMixSnapshotProvider = nullptr;
    QPointer<CaptureAdapter> m_cameraCapture;
    bool m_cameraPublishReady = false;
    ClassController *m_classController = nullptr;
    ClassRewardPlayer *m_classRewardPlayers[3] = {nullptr, nullptr, nullptr};
    QWidget *m_contentFrame = nullptr;
    QHBoxLayout *m_contentHLayout = nullptr;
    ClassBoardContentLayoutPolicy *m_contentLayoutPolicy = nullptr;
    QWidget *m_contentMaskFrame = nullptr;
    QString m_contentStateKey;
    QVBoxLayout *m_contentVLayout = nullptr;
    int m_coreSlideFrameHeight = 0;
    int m_coreSlideFrameWidth = 0;
    CoreVideoFrame *m_coreVideoFrame = nullptr;
    VideoHolder *m_coreVideoHolder = nullptr;
    // The registered tools the board has made, by kind name.
    QHash<QString, QPointer<ClassTool>> m_classTools;
    QPointer<ClassEntry> m_currentClass;
    bool m_destroying = false;
    ExploreFrame *m_exploreFrame = nullptr;
    FloatExploreFrame *m_floatExploreFrame = nullptr;
    ClassBoardHeaderBar *m_headerBar = nullptr;
    bool m_isScreenSharing = false;
    bool m_isSetup = false;
    QSharedPointer<CourswareJsPenetrateImSession> m_jsPenetrateSession;
    int m_lastRewardCount = 0;
    QList<QString> m_lastRewardUserIds;
    int m_leaveFrom = eLeaveFromNone;
    std::unique_ptr<PreviewVideoHolder> m_lianMaiHolder;
    LianMaiPreviewFrame *m_lianMaiPreviewFrame = nullptr;
    int m_mainContent = 0;
    VideoCanvas *m_mainStreamCanvas = nullptr;
    FrameBase *m_mainStreamFrame = nullptr;
    bool m_mainStreamInCoreVideo = false;
    PlayerAdapter *m_mainStreamPlayer = nullptr;
    int m_networkOfflineToastId = -1;
    QList<PlayerEntry *> m_playerEntries;
    QPointer<QRCodeDisplayDialog> m_qrCodeDialog;
    QSharedPointer<RedPacketImSession> m_redPacketImSession;
    QString m_recordServerUrl;
    ReplayerSpace::Replayer *m_replayer = nullptr;
    QPointer<CaptureAdapter> m_screenCapture;
    ScribbleFrame *m_scribbleFrame = nullptr;
    int m_scribbleRole = 2;
    int m_scribbleRoomType = 1;
    QSharedPointer<ScribbleRoom> m_scribbleRoom;
    ScrollBarFrame *m_scrollBarFrame = nullptr;
    QPointer<PreviewVideoHolder> m_selfPreviewHolder;
    QPointer<SetupDlg> m_setupDlg;
    QPointer<ShadowMask> m_shadowMask;
    QRect m_shareArea;
    bool m_showingSharedScreen = false;
    QWidget *m_slideFrame = nullptr;
    StreamTalkTracker *m_streamTalkTracker = nullptr;
    WebOnlineTest *m_webOnlineTest = nullptr;
    WhiteBoardPanel *m_whiteBoardPanel = nullptr;

    bool m_mainStreamMode = false;
    QTimer *m_mainPlayerWatchdog = nullptr;
    QStringList m_replayUrls;

private:
    void connectImSessionModules();
    // Registers or removes the board's modules with the in-class session.
    void forEachImSessionModule(void (ImSession::*operation)(ImSessionToolBase *));
    void showMask(const QString &key, const QString &shownKey, bool largeFont);

    QLabel *m_contentMaskLabel = nullptr;
    double m_timeScale = 1.0;

    // --- Class life: joining, status, users, network and leaving (classboard_classlife.cpp) ---
public:
    // Undoes the wiring and state of a class.
    virtual void reset();

    // The leave sequence; a second call while leaving is ignored.
    virtual void exitClassRoom(eLeaveFrom reason);
    // Checks the room against the current class and asks for its status.
    virtual bool joinClassRoom(const QString &roomId);

    // 1 waiting, 2 ongoing, 3 finished, 4 expired; 0 without a current class.
    int getCurrentClassStatus() const;
    bool isClassAlreadyReset() const { return m_classAlreadyReset; }

    virtual User *userJoined(const QString &userInfo);
    virtual User *userJoinedAck(const QString &message);
    virtual QString userLeft(const QString &message);

public Q_SLOTS:
    virtual void classStatusUpdated(const ClassEntry *entry);
    virtual void classStarted(const ClassEntry *entry);
    virtual void classEnd(const ClassEntry *entry);
    void classToLeave(const ClassEntry *entry, eLeaveFrom reason);
    void refreshClassroom();
    virtual void onNetworkStateChanged(bool connected);
    // A user's class state changed (a raised hand, among others): the seats
    // showing that user show it.
    virtual void updateUserState(const UserState *state);
    virtual void enteredStreamRoom(const QString &roomId);
    virtual void onDesktopRecordFailed(int code, const QString &message);

protected:
    virtual void joinUnfinishedClassRoom();
    virtual void scribbleInit();
    // Starts the ranking store and fills it with every student's stars.
    virtual void initializeStudentRank();
    virtual void prevExitClassRoom();
    virtual void postExitClassRoom();
    virtual void classEndReset();
    // Closes the class timer's window, if one is open, and forgets it at once.
    void closeTimerWindow();
    // The board's class timer, responder and random roll call, made the
    // first time they are asked for.
    TimerTool *timer();
    ResponderTool *responder();
    RandomRollCallManger *randomCall();

private:
    bool isOwnClass(const ClassEntry *entry) const;
    void connectClassLife();
    void connectSessions();
    // The in-class session and the merge of channel and engine messages
    // follow the board into a class room and out of it again.
    void enterClassSessions();
    // The board is ready to join: the message channel logs in to the room
    // and the in-class session starts.
    void enterMessageChannel();
    void leaveClassSessions();
    // The header bar's and action frame's commands follow the class room.
    void enableCommands(bool enabled);
    void requestClassStatus();
    void leaveStreamRoom();
    // Enters the whiteboard room when the role board could initialise it.
    void enterScribbleRoom();
    void replaceScribbleRoom();
    void connectRecordSignal();
    void disconnectRecordSignal();
    bool m_statusHeard = false;
    bool m_unfinishedClassJoined = false;
    bool m_classAlreadyReset = false;
    QDateTime m_networkOfflineTime;

    // --- Header bar actions, the display and performance hints (classboard_actions.cpp) ---
public:
    // Lays the board out for the full-screen or the normal window.
    virtual void showFullScreen();
    virtual void showNormal();

public Q_SLOTS:
    // The call-for-help page, while a class is current.
    virtual void help();
    virtual void checkDevices();
    // Offers the daily device test when it is due, unless the class is being
    // joined again.
    void testDevices();
    virtual void showDeviceTestDialog(bool inClassRoomTest);
    // A teacher or an assistant asks to check this user's devices (the
    // session has checked who may ask): the check is accepted and runs in
    // the open step device test, or else in the settings dialog.
    void onRemoteDeviceCheckRequest(const QString &actorId, const QString &actorType);
    // Ends the check of this user's devices by that user, closing the
    // dialog it runs in.
    void closeDeviceCheckOf(const QString &checkingUserId);
    virtual void voiceWatch(bool on);
    // The exercise asks for a photo: the user's own camera seat takes one.
    void slot_makePhoto();
    // The display changed: a usable one rebuilds the class room for it, a
    // too small one (or a minimised window) leaves the class.
    virtual void onDisplayChanged(int width, int height);
    // The performance watch's warnings.
    void cpuHighHint(int loadPercent);
    void memoryHighHint(int residentMb);
    void networkQualityHint(NetworkQuality quality);
    // The main window's state changed; a maximised window brings the
    // board's own windows back.
    virtual void windowStateChanged(Qt::WindowStates state);

protected:
    void startPerformanceMonitor();
    void endPerformanceMonitor();
    // The bubble under the header bar's network button.
    virtual void showNetworkBadTip();

    // --- Remote streams, the core video, captures and co-host preview (classboard_streams.cpp) ---
public:
    // The played-stream entry of a player; null when none.
    PlayerEntry *findPlayerEntry(const PlayerAdapter *player) const;
    // Whether the core video shows a live stream (of that user).
    bool isCorevideoRuning() const;
    bool isActorCorevideoRuning(const QString &userId) const;
    // The core video frame while it shows that user; null otherwise.
    virtual CoreVideoFrame *getCoreVideoFrameByID(const QString &userId) const;

    // Plays a stream announced in the class; an announcement of this user's
    // own stream or of another engine's stream plays nothing.
    virtual void doAddStream(const QString &roomId,
                             const QString &actorId,
                             const QString &actorName,
                             const QString &actorType,
                             const QString &streamUrl,
                             StreamType streamType,
                             StreamPlayMode playMode,
                             const QString &streamService,
                             int fillMode);
    virtual void doRemoveStream(const QString &streamUrl);
    virtual void
    doChangeStream(const QString &streamUrl, StreamType streamType, StreamPlayMode playMode);

    // Announces this user's camera stream (the large-class stream set in a
    // large class) and its device states.
    void publishSelfStream(StreamPlayMode mode);
    // Whether the screen capture should publish now.
    bool shouldPublishScreen() const;
    virtual bool shouldPublishSlideByScreen() const { return false; }
    // Re-fit the capture adapters to the current layout.
    virtual void adjustCapture();
    virtual void adjustCameraCapture();
    virtual void adjustScreenCapture();
    // The seat the own camera draws in: the core video's while it shows
    // that camera, the own seat's otherwise; null when neither has one.
    const PreviewFrame *ownCameraSeat() const;

    // Moves a seat's video into the core video, and the core video back to
    // its seat (null: whatever the core video shows).
    virtual void changePreviewToCoreVideo(const PreviewVideoHolder *holder);
    virtual void changeCoreVideoToPreview(PreviewVideoHolder *holder);

    // The floating co-host preview: shows the stream of user, made once and
    // re-bound for another user; destroy removes frame and holder.
    virtual PreviewVideoHolder *
    addLianMaiPreview(const User *user, QObject *player, VideoSourceType source, StreamType type);
    void destroyLianMaiPreview();
    virtual void layoutLianMaiPreview();
    virtual QWidget *getLianMaiContainerWidget();
    virtual QWidget *getLianMaiParentWidget();

    // Stage reports: for a student, the report that the student went on or
    // off stage; nothing for any other user.
    void reportStudentStageInfo(const QString &userId, bool onStage);
    // The report that a co-host link with userId ended because its pings
    // went unanswered.
    static void reportCoHostPingTimeout(const QString &userId);

    // The one pending co-host timeout: pendingStreamTalkTimeout(userId) once
    // after ms, unless stopped (an empty id stops any) or replaced.
    void startStreamTalkTracker(const QString &userId, int ms);
    void stopStreamTalkTracker(const QString &userId);
    void dropStreamTalkTracker();

public Q_SLOTS:
    // The stream session's announcements.
    virtual void streamAdded(const QString &announcement);
    virtual void streamRemoved(const QString &text);
    virtual void streamChanged(const QString &text);
    // The media engine is up and its stream session exists.
    virtual void streamContextInitialized();
    virtual void onInputDeviceChanged() {}
    virtual void onSpeakerDeviceChanged() {}
    virtual void onStreamDeviceStatusChanged(const QString &userId,
                                             StreamType streamType,
                                             StreamDeviceStatus status);
    virtual void onVideoMuted(bool muted) { Q_UNUSED(muted) }
    virtual void onEnableStreamTalk(bool enabled) { Q_UNUSED(enabled) }
    virtual void pendingStreamTalkTimeout(const QString &userId) { Q_UNUSED(userId) }
    virtual void requestStreamGeometry(const QString &actorId,
                                       StreamType streamType,
                                       const QString &streamUrl,
                                       const QString &from);
    virtual void onScreenCaptureError(int errorCode, const QString &message);
    virtual void doubleClickedPreview(const PreviewFrame *frame) { Q_UNUSED(frame) }
    // A screen share starts and ends in the content area.
    virtual void onShareScreen() {}
    virtual void unshareScreen() {}

protected:
    // The core video's holder, made on first use.
    VideoHolder *coreVideoHolder();
    // The core-video slot shows the stream in a seat made for it, or none.
    void showInCoreVideo(User *user, VideoSourceType source, QObject *stream, StreamType type);
    void clearCoreVideo();
    // The slot's seat was replaced or thrown away: whatever a board placed
    // on the old seat moves on.
    virtual void coreVideoSeatChanged() {}

    // After the base played, dropped or changed a stream.
    virtual void postStreamAdded(PlayerEntry *entry);
    virtual void postStreamRemoved(PlayerEntry *entry);
    virtual void postStreamChanged(PlayerEntry *entry);
    // Drops every played stream (class end, reset, destruction).
    void clearPlayerEntries();

    // The played-stream entry of a stream; null when none.
    PlayerEntry *findPlayerEntry(const QString &streamUrl) const;

private:
    // Wiring and undoing of the streams part, from setup, reset and the
    // destructor.
    void setupStreams();
    void resetStreams();
    void connectStreamSession();
    void createCaptures();
    // In a one-to-one or one-to-N class every member's camera shows in the
    // seats: the teacher's and a student's camera publishes, in its own
    // seat, from entering the stream room until leaving it.
    void publishOwnCamera();
    // The device controller's chosen camera and microphone go to the camera
    // capture, the lists read first when they never were.
    void handOwnDevicesToCapture();
    void withdrawOwnCamera();
    // Shows the entry's stream in the core video / in its seat or the
    // co-host preview, and takes it out of wherever it is shown.
    void showInCoreVideo(PlayerEntry *entry);
    void placeStream(PlayerEntry *entry);
    void unplaceStream(PlayerEntry *entry);
    bool showsCoHostPreview(const PlayerEntry *entry) const;
    void destroyPlayerEntry(PlayerEntry *entry);

    // The seat whose video the core video shows, to give it back.
    QPointer<PreviewVideoHolder> m_coreSeatHolder;

    // --- Main-stream mode, the replay and the reward players (classboard_mainstream.cpp) ---
public:
    // Main-stream mode: the live main stream shown over the core video.
    virtual void switchMainstreamToCoreVideo(bool show);
    void resetMainPlayerStatus(bool hide);
    bool isMainStreamMode() const { return m_mainStreamMode; }

    // Plays the recording of a finished class; skipped while the main window
    // is minimised.
    virtual void doReplay(const QStringList &urls);

    // Plays a reward message heard on the channel (ids, count, animation id).
    void playClassRewards(QHash<QString, int> rewards,
                          QList<QString> userIds,
                          int count,
                          const QString &animationId);
    // Rewards heard on the channel play on every board but the teacher's;
    // leaving the class drops the rewards still waiting.
    void connectClassRewards();
    void leaveClassRewards();

    // Scales the main-player watchdog; tests only.
    void setMainPlayerWatchdogMs(int ms) { m_mainPlayerWatchdogMs = ms; }

public Q_SLOTS:
    // The main-player watchdog's tick.
    virtual void onMainPlayerTimeout();
    // A playback line was chosen: the replay switches to it.
    void playbackChannelChanged(const QString &url);

protected:
    // Switched on by the same-city boards' constructors, before setup.
    void setMainStreamMode(bool on) { m_mainStreamMode = on; }
    // Creates the main-stream player, canvas and background (from setup).
    void initMainStreamPlayer();

    // The reward animation player of animationId ("1" the second animation,
    // "2" the third, any other the first), made over the main window on
    // first use.
    ClassRewardPlayer *classRewardPlayer(const QString &animationId);

private:
    // The replay's line: the one chosen last when it is still offered,
    // otherwise the first; empty without lines.
    QString replayLine() const;
    void replayFinishedClass();

    int m_mainPlayerWatchdogMs = 1000;

    // --- Changing the media engine (classboard_enginechange.cpp) ---
public:
    // Changes the class's media engine: asks the server (through the role's
    // prepareChangeStreamSdk), then leaves to re-join on the new engine.
    void doChangeStreamSdk(const QString &from, const QString &to, bool force);

public Q_SLOTS:
    void onChangeStreamSdk(const QString &foreServiceName, const QString &streamServiceName);
    void onChangeStreamSdkAPISuccessed(const QString &serviceName);
    void onChangeStreamSdkAPIFailed(int code, const QString &message);
    void onStreamServiceChanged(const QString &actorId, const QString &streamService);

protected:
    // The role's engine change: asks the server to move the class to
    // serviceName; the answer arrives at onChangeStreamSdkAPISuccessed or
    // ...Failed. The base asks the business service.
    virtual void prepareChangeStreamSdk(const QString &serviceName, bool force);
    // Leaves the class room to re-join it on the engine of serviceName.
    virtual void changeStreamSdk(const QString &serviceName);

    // --- Whiteboard modes and the note board (classboard_scribble.cpp) ---
public:
    // The note board shows beside the courseware and takes the drawing, or
    // hides and the drawing goes back to the whiteboard; nothing before it
    // is built.
    void showCourseAreaAndNoteArea();
    void showCourseArea();
    // The board's note board, made the first time it is asked for.
    NoteBoardTool *noteBoard();

public Q_SLOTS:
    // Drawing on (the room draws, the panel takes the mouse) or off.
    virtual void switchScribbleMode(bool on);
    // The whiteboard room's notices.
    void onPullStaticStrokesBegin();
    void onPullStaticStrokesEnd();
    void onScribbleDisconnect();
    void onScribbleReconnect();
    void slot_onScribbleEnterRoom(int result);

protected:
    // Places the whiteboard tool bar over the slide frame.
    void resizeScribbleFrame();
    void resizeWhiteboardPanel();

    // Reports the last reward given to a list of students.
    void reportStudentRewardNum();

    // --- Saving the page on show as a picture (classboard_blackboard.cpp) ---
public:
    // Who asks for the picture: the save buttons, which ask the user for a
    // file, or the exercises, which name the file.
    enum EBBSProviderType {
        EBBSProvider_SaveButton = 0,
        EBBSProvider_Exercises = 2,
    };
    // What a save dialog asks the user for.
    enum class SaveTarget { File, Folder };
    // Asks the user where to save; an empty answer is a cancel. The default
    // opens the file dialog; tests answer in its place.
    using SaveLocationChooser = std::function<QString(
            QWidget *parent, SaveTarget target, const QString &caption, const QString &startPath)>;
    void setSaveLocationChooser(SaveLocationChooser chooser);

    // Writes the page on show, the courseware with the writing over it, as
    // one picture at path (asking the user for a file when path is empty),
    // then emits NotificationCenter::signal_saveBlackboardend with the path,
    // or with an empty text when nothing was written.
    void saveSingleBlackboard(SlideAdapter *adapter, EBBSProviderType provider, QString path);

public Q_SLOTS:
    virtual void slot_saveSingleBlackBoard() {}

protected:
    // The save dialog of a page picture; empty when cancelled.
    QString showSaveCourseFileDlg();
    QString chooseSaveLocation(SaveTarget target, const QString &caption, const QString &startPath);
    // The writing layer of the document's current page into writing (left
    // null when the document has no drawing context); false when the
    // drawing context could not capture.
    bool captureWriting(const QString &docId, QPixmap &writing) const;

private:
    void
    writeSingleBlackboard(const QPixmap &courseware, const QPixmap &writing, const QString &path);
    void failSingleBlackboard(const QString &toastKey, int toastMs);

    SaveLocationChooser m_saveLocationChooser;

    // --- A local media file shared as a document (classboard_localmedia.cpp) ---
public:
    // Asks the user for a media file; an empty answer is a cancel. The
    // default opens the file dialog; tests answer in its place.
    using LocalMediaChooser = std::function<QString(QWidget *parent)>;
    void setLocalMediaChooser(LocalMediaChooser chooser);

public Q_SLOTS:
    // The chosen file goes up to the business server; the address it comes
    // back with opens as a document that the students follow.
    void onOpenLocalMedia();

private:
    void onLocalMediaUploaded(const QString &senderTag,
                              const QString &fileName,
                              const QString &url,
                              int width,
                              int height);

    LocalMediaChooser m_localMediaChooser;
    // The uploads under way: the name sent, and the name the file had.
    QHash<QString, QString> m_localMediaUploads;

    // --- Red packets, online tests and the shared class tools (classboard_onlinetest.cpp) ---
public:
    // Closes the online-test or red-packet page window, when one is open;
    // fromPage: the close answers the page (or the teacher's app), so the
    // window tells nobody.
    void closeOnlineTestDialog(bool fromPage);
    // Closes the large-class test strip, when one is open.
    void closeOnlineTestPopup();

public Q_SLOTS:
    virtual void slot_redPacketStart(const QString &message) { Q_UNUSED(message) }
    virtual void slot_redPacketAward(const QString &message) { Q_UNUSED(message) }
    virtual void slot_redPacketStop(const QString &message) { Q_UNUSED(message) }

protected:
    // What a finished class or a departed teacher leaves of the class tools
    // both roles share: the registered tools close, the online test's strip
    // and window close.
    void resetClassToolsAndOnlineTest();
    // The board's tool of a registered kind, made the first time it is asked
    // for; null for a name no kind has.
    ClassTool *classTool(const QString &name);
    // The tool of that name if the board has made it, else null.
    ClassTool *madeClassTool(const QString &name) const;
    void closeClassTools();
    QWidget *toolWindowParent() const override { return getToolParentWidget(); }
    bool raisesToolWindows() const override { return m_isScreenSharing; }
    QWidget *toolArea(ClassToolArea area) const override;
    WebOnlineTest *pageChannel() const override { return m_webOnlineTest; }
    void holdPageWindow(WebOnlineTestDialog *window) override;
    // The board's red packets, online test and exercises, made the first
    // time they are asked for.
    RedPacketTool *redPacket();
    OnlineTestTool *onlineTest();
    ExercisesTool *exercises();
    QString classTeacherId() const override;
    bool coreVideoFillsMainArea() const override
    {
        return m_mainContent == 1 && !m_isScreenSharing;
    }
    int coreSlideHeight() const override { return m_coreSlideFrameHeight; }
    QString classId() const override;
    bool classOngoing() const override { return getCurrentClassStatus() == 2; }
    void
    followScribbleRoom(QObject *receiver,
                       std::function<void(const QSharedPointer<ScribbleRoom> &)> take) override;
    void insertIntoContentRow(QWidget *panel, int spacing) override;
    void relayoutContent() override { ajustClassBoradContentSizeAndPos(); }
    void drawOnWhiteboard() override;
    // The board fits the whiteboard to the course area; a role's board
    // places more on it.
    void courseAreaChanged() override { resizeWhiteboard(); }

    // --- Courseware messages (classboard_documents.cpp) ---
public Q_SLOTS:
    // The class tools' messages; empty in the base.
    virtual void
    slot_receivejspenetratecmd(const QString &docId, int pageId, int stepId, const QString &script)
    {
        Q_UNUSED(docId)
        Q_UNUSED(pageId)
        Q_UNUSED(stepId)
        Q_UNUSED(script)
    }

protected:
    // A document message for its web page ("content" with "msg" and
    // "body"): relayed to the page webPageOf finds for the command's
    // "docID"; dropped when a part is missing or there is no such page.
    void relayDocMessage(const OnlineDocCommand &command,
                         const std::function<CefWebPPTAdapter *(const QString &docId)> &webPageOf);
    // The log line every board's relay of a courseware script begins with.
    static void
    logCoursewareScript(const QString &docId, int pageId, int stepId, const QString &script);
    // Replays a room member's mouse event ("uid", "name", "type", "x", "y",
    // "w", "h") on the document's adapter.
    static void replayDocMouseEvent(SlideAdapter *adapter, const OnlineDocCommand &command);

    // --- Pictures into the class: region screenshots, phone uploads and
    // photo answers (classboard_pictures.cpp) ---
public Q_SLOTS:
    // A region screenshot for source ("tuya" the whiteboard, any other the
    // chat), in the board's one snapshot window.
    void slot_takeSnapShoot(const QString &source);
    // The QR-code page through which a phone uploads a picture for
    // provider; only while the message channel is connected.
    void slot_scanUpload(const QString &provider);
    // The photo answer fixes the own camera's capture to width x height,
    // beauty and rotation off, mirrored as the class says; 0 x 0 gives the
    // board's own camera settings back.
    void slot_primaryCameraResolution(int width, int height);

private:
    // The capture size, beauty and rotation the user's settings give.
    void restoreOwnCameraSettings();

    QPointer<TakeSnapshootView> m_takeSnapshootView;
    // --- End of pictures into the class ---
};
