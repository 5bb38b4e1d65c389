#pragma once

#include "controller/classcontroller.h"
#include "model/classtypes.h"
#include "view/classboard/classboard.h"
#include "view/classreward/classreward.h"
#include "view/memberlist/onlinelistcommunicator.h"
#include "view/previewframe/floatpreviewframe.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AutoLayoutView;
struct MixStreamInput;
class CefCoursewarePreviewFrame;
class CoursewareNotesFrame;
class DocItem;
class MutiDocManager;
class PagesControlBar;
class PreviewFrame;
class QPixmap;
class QPushButton;
class ScreenshareManager;
class ShareScreenWidget;
class SlideAdapter;
class StartClassCenterView;
class StreamTalkerMonitor;
class TabBarWidget;
class UserState;

// One seat floated over the courseware.
struct FloatPreviewInfo
{
    QString userId;
    int streamType = StreamType_None;
    // Last place in slide-frame pixels; null until the first move.
    QRect geometry;
    // The slide frame's size when geometry was taken; (-1, -1) until then.
    QSize containerSize{-1, -1};
};

/*
 * The teacher's class board. On top of the base it starts and ends the
 * class, seats students on stage and grants their streams, invites co-hosts,
 * mixes the class's streams, floats seats over the courseware, opens the
 * documents the students follow, shares the screen, saves blackboards and
 * runs the class tools. It adds to the content area a chat button with an
 * unread badge and a take-all-off-stage button (plain group classes), the
 * document tab bar, and floating frames for the page-control bar, the refresh
 * button and the courseware preview and notes.
 *
 * One class, its definition split by area:
 *   teacherclassboard.cpp              members, construction, set-up, reset,
 *                                      layout
 *   teacherclassboard_classlife.cpp    joining, start and end, the start
 *                                      reminder, recording, leaving
 *   teacherclassboard_participants.cpp joins, acknowledgements and leaves,
 *                                      the joining client's check, the
 *                                      class's media engine
 *   teacherclassboard_streams.cpp      remote streams and devices
 *   teacherclassboard_stage.cpp        stage seating and stream grants
 *   teacherclassboard_cohost.cpp       the co-host link of a large class
 *   teacherclassboard_mixstream.cpp    mixed streams of a large class
 *   teacherclassboard_float.cpp        seats floated over the courseware
 *   teacherclassboard_documents.cpp    documents, whiteboards, the tab bar
 *                                      and the online-document commands
 *   teacherclassboard_screenshare.cpp  screen sharing
 *   teacherclassboard_blackboard.cpp   the blackboard cache and save-all
 *   teacherclassboard_note.cpp         the note board
 *   teacherclassboard_timer.cpp        timer, responder and dice
 *   teacherclassboard_redpacket.cpp    red packets and the online test
 *   teacherclassboard_rollcall.cpp     roll call, sign-in, exercises, gather
 *                                      mode and rewards
 *
 * Everything runs on the GUI thread. The widgets it adds are Qt children of
 * the board, the floating frames children of the main window's transparent
 * layer; the co-host monitor is the board's own.
 */
class TeacherClassBoard : public ClassBoard
{
    Q_OBJECT

    // The document manager writes the attached document's adapter and bar.
    friend class MutiDocManager;

    // --- Members, construction, set-up, reset and layout (teacherclassboard.cpp) ---
public:
    explicit TeacherClassBoard(QWidget *parent);
    ~TeacherClassBoard() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void setup() override;
    void setupWithoutCreate() override;
    void reset() override;
    void attachActorsPreviewFrame(ActorsPreviewFrame *frame, bool layOut) override;
    void attachClassBoardHeaderBar(ClassBoardHeaderBar *headerBar) override;
    FrameBase *getRefreshFrame() const { return m_refreshFrame; }
    void setChargingClassEntTime(const QDateTime &endTime) override;
    QWidget *getToolParentWidget() const override;
    virtual void XSpaceCloseAnimation(bool closing);

public Q_SLOTS:
    void streamContextInitialized() override;
    void windowStateChanged(Qt::WindowStates state) override;
    void resizeReplayFrame() override;
    void resizeWhiteboard() override;
    virtual void adjustCurrentDocSizePos();

    void slot_unreadMsgChanged(int num);

Q_SIGNALS:
    void signal_onlineTestOpened();
    void signal_onlineTestClosed();
    void signal_unShareScreen();
    void signal_revokeAuthorizeAllUsers();
    void signal_updateRecordType(int type);
    void signal_chargingClassEndClass();

protected:
    void contentFrameResized() override;
    void restoreChildWindow() override;
    QWidget *createContentFrame() override;
    QWidget *createCoreSlideFrame() override;
    void hideRefreshFrame() override;
    void resizeEvent(QResizeEvent *event) override;

    QPushButton *createChatButton();
    void adjustChatBtnPos();
    void adjustallStepDownButtonSizePos();
    void adjustCenterStartclassBtnSizePos();
    void adjustSlidePageControlBarPos();
    void adjustCoursewarePreviewSizePos();
    void adjustCoursewareNotesSizePos();
    // Class of type 2, or of type 4 neither "partial" nor "super" and not a
    // large-group class.
    bool isPlainGroupClass() const;

    // Members, in the order their tables give them.
    QPointer<SlideAdapter> m_slideAdapter;
    MutiDocManager *m_DocManager = nullptr;
    QPointer<PagesControlBar> m_slideControlBar;
    FrameBase *m_slideControlBarContainer = nullptr;
    FrameBase *m_refreshFrame = nullptr;
    CefCoursewarePreviewFrame *m_coursewarePreviewFrame = nullptr;
    CoursewareNotesFrame *m_coursewareNotesFrame = nullptr;
    QPointer<ClassReward> m_classReward;
    ShareScreenWidget *m_shareScreenWidget = nullptr;
    QPointer<ScreenshareManager> m_screenshareManager;
    QMap<QString, StreamType> m_authorizedStreams;
    QStringList m_mixStreamIds;
    QList<FloatPreviewInfo> m_floatPreviewInfos;
    FloatPreviewFrame::LayoutMode m_floatPreviewLayoutMode = FloatPreviewFrame::LayoutMode_Free;
    bool m_applyingRemoteDocCmd = false;
    int m_serializationTimerId = 0;
    int m_startClassHintToastId = -1;
    int m_chargingClassEndTimerId = 0;
    // Set from the store when the class room is entered, before any use.
    int m_whiteBoardIndex = 0;
    int m_cameraCloseCount = 0;
    bool m_countCameraClose = false;
    bool m_flippingPreview = false;
    QPointer<AutoLayoutView> m_autoLayoutView;
    QPointer<StartClassCenterView> m_startClassCenterView;
    std::unique_ptr<StreamTalkerMonitor> m_streamTalkerMonitor;
    int m_updateMixStreamsTimerId = 0;
    int m_qxNetworkErrorTimerId = -1;
    bool m_qxCaptureNetworkError = false;
    QList<int> m_blackBoardWritingIndex;
    int m_saveBlackBoardToastId = -1;
    QString m_blackBoardSaveDir;
    QMap<QString, QString> m_blackBoardSaveDirs;
    QPushButton *m_teacherChatButton = nullptr;
    QLabel *m_unreadChatMsgLabel = nullptr;
    TabBarWidget *m_tabBar = nullptr;
    QPushButton *m_allStepDownButton = nullptr;
    bool m_showOnlyOneStudentTip = false;
    bool m_pageFlipFromCommand = false;
    // The page and step a received page change turned to: only the flip to
    // exactly these is its echo.
    int m_commandedPage = -1;
    int m_commandedStep = -1;

    // The largest 16:9 area of the board whose height is a multiple of 9,
    // centred: the replay area of a large class recorded in mode 4.
    static QRect largeClassReplayRect(const QSize &board);

private:
    // The parent of the floating frames: the main window's transparent layer.
    QWidget *floatingFrameParent();
    void connectSessionsAndTools();
    void connectInClassSession();
    void connectClassLife();
    void connectDocuments();
    void connectToolOpeners();
    void connectRecorderAndEngine();
    void connectExercisesAndMembers();
    void connectPlainGroupRows();
    void renewGatherConnection();
    void disconnectGatherConnection();
    QPushButton *createAllStepDownButton(QWidget *contentFrame);
    // The docked side panel and the teacher's name beside the large-class
    // replay.
    void dockSidePanelInReplayer();
    // Moves the toasts left by shift from where they were before the board
    // moved them.
    void shiftToasts(int shift);
    // The core video shows nothing that the drawing layer would cover: no
    // video, or in a large class not the teacher's own camera.
    bool coreVideoLeavesTheSlide() const;

    int m_toastShift = 0;

    // --- Class life (teacherclassboard_classlife.cpp) ---
public:
    bool joinClassRoom(const QString &roomId) override;
    virtual void resetToNormalState();
    virtual void setCurrentClass(const ClassEntry *entry);
    virtual void startRecord();
    virtual void startClass();

public Q_SLOTS:
    void onScreenCaptureError(int code, const QString &message) override;
    void enteredStreamRoom(const QString &roomId) override;
    void classStatusUpdated(const ClassEntry *entry) override;
    void onDesktopRecordFailed(int code, const QString &message) override;
    void onNetworkStateChanged(bool connected) override;
    void classStarted(const ClassEntry *entry) override;
    void classEnd(const ClassEntry *entry) override;

    void onStartClassFailed(const ClassEntry *entry, const QString &hintMsg);
    void onEndClassFailed(const ClassEntry *entry, const QString &hintMsg);
    void onRecordStarted(ClassController::RecordMode mode);
    void onRecordStopped(ClassController::RecordMode mode);
    void onRecordServerChanged(const QString &url);
    void onQxCaptureAdapterNetworkError();
    void onQxCaptureAdapterNetworkResume();
    void slot_chargingClassEndClass();
    void onNetSessionResumed();
    void onTeacherKickOff(const QString &userId);

protected:
    void joinUnfinishedClassRoom() override;
    void prevExitClassRoom() override;
    void postExitClassRoom() override;
    void classEndReset() override;
    void timerEvent(QTimerEvent *event) override;

    bool popStartClassTipBox(bool start);
    void doEndClass();
    void popClassOperateFailedTipBox(bool start, const QString &hint);
    void popTipBox(const QString &text);
    void postClassStarted(const ClassEntry *entry);
    void postClassEnd(const ClassEntry *entry);
    void startQxNetworkErrorTrack();
    void stopQxNetworkErrorTrack();
    void reportOffStageOnExit();

private:
    void announceToggleResult(int code);
    void startWaitingClass(const QPoint &animationTarget);
    void endOngoingClass();
    void showStartClassCenterView();
    void closeStartClassHint();
    // The layout switch, made once when an unfinished class is joined.
    void createAutoLayoutView();
    void remindOfStart();
    void switchToTrtcForPrivacyRecord();
    void leaveOngoingClass(int appMode);
    void keepCoreStreamForStudents();
    void takeBackAuthorizedStreams();
    void updateHeaderRecordStatus(bool recording);
    void qxNetworkErrorWatchTick();
    void chargingClassEndTick();

    // --- Participants and engines (teacherclassboard_participants.cpp) ---
public:
    User *userJoined(const QString &userInfo) override;
    User *userJoinedAck(const QString &userInfo) override;
    QString userLeft(const QString &userInfo) override;

    // The ms since entering the class room as the late engine switch reads
    // them; tests inject their own clock.
    void setRoomClock(std::function<int()> clock);

public Q_SLOTS:
    void onStreamServiceChangeNotify(const QString &serviceName, const QString &fromActorId);

protected:
    void prepareChangeStreamSdk(const QString &serviceName, bool force) override;

    void judgeStudentIsOldVersionAndMakeTip(const QString &actorName,
                                            const QString &clientType,
                                            int version);
    bool matchStudentStreamService(const QString &userInfo, bool isAck);
    QString evaluateStreamService(const QString &supportStreamServices,
                                  const QString &studentService) const;

private:
    // The old-client tip and the engine match for a student; false when the
    // teacher changes engine for the student.
    bool checkStudentClient(const QString &userInfo, bool isAck);
    void openDocumentsFor(const QString &uid);
    void sendClassStateTo(const User &newcomer);
    void tellScreenShareMicrophone();
    void markJoined(const QString &uid, bool joined);

    std::function<int()> m_roomClock;

    // --- Remote streams and devices (teacherclassboard_streams.cpp) ---
public Q_SLOTS:
    void streamAdded(const QString &streamInfo) override;
    void streamRemoved(const QString &streamInfo) override;
    void onStreamDeviceStatusChanged(const QString &userId,
                                     StreamType streamType,
                                     StreamDeviceStatus status) override;
    void streamDeviceStatusUpdated(const QString &streamInfo);
    void resetSdkSpeaker();
    void slot_TeacherCammeraToggle(bool bisOpen);
    void onSetAudioSpeakerCapture(bool enable, bool tootip);
    void slot_changeLocalVideoRenderMode();

protected:
    void postStreamAdded(PlayerEntry *playerEntry) override;
    void postStreamRemoved(PlayerEntry *playerEntry) override;
    void postStreamChanged(PlayerEntry *playerEntry) override;

private:
    bool coHostGateApplies() const;

    // --- Stage seating and stream grants (teacherclassboard_stage.cpp) ---
public:
    // Stage seating, called by the student-group dialog, the tool case and
    // the seat container.
    bool seatUp(const QString &userId, bool up);
    bool groupSeatUp(const QList<QString> &userIds, bool up);
    bool isSeatUp(const QString &userId);
    void setAuthorizeCoursware(const QString &targetId, bool flag);
    void popOutofMaxAuthorizeStreamNumHint(int num);
    int getMaxAuthorizeStreamNum() const;
    bool userHasAuthorizeStream(const QString &userId);
    void revokeAuthorizeAllUsers();
    bool canAuthorizeStreamToUser(const QString &userId);
    void onPlatformNumberChanged();

public Q_SLOTS:
    void slot_seatupStatusChanged() override;

    void slot_allStepDown();
    void controlUserStream(const QString &userId, StreamType streamType);
    void slotMemberEnterRoom(OnlineMemberItem member);
    void slotMemberOffline(const QString &uid, bool isLogout);
    void slot_handUpClicked();
    void slot_floathandUpClicked();

protected:
    void controlUserStreamForSmallClass(const QString &userId, StreamType streamType);
    void controlUserStreamForLargeClass(const QString &userId, StreamType streamType);
    void reauthorizeUserStreamForSmallClass(const QString &userId, StreamType streamType);
    void reportStageInfo(const QString &userId, bool onStage);
    void cancelAuthorizeCoursware(const QString &userId, UserState *state);
    void CleanStudentHandUpState();

private:
    // Takes a large-class grant back: tells the student, forgets the grant
    // and tears the co-host link down.
    void revokeLargeClassGrant(const QString &userId);

    // --- The co-host link (teacherclassboard_cohost.cpp) ---
public:
    PreviewVideoHolder *addLianMaiPreview(const User *user,
                                          QObject *player,
                                          VideoSourceType source,
                                          StreamType streamType) override;
    void layoutLianMaiPreview() override;
    QWidget *getLianMaiContainerWidget() override;
    QWidget *getLianMaiParentWidget() override;

public Q_SLOTS:
    void onEnableStreamTalk(bool enabled) override;
    void pendingStreamTalkTimeout(const QString &userId) override;

    void
    onRejectStreamTalk(const QString &actorId, const QString &actorName, const QString &reason);
    void onPingStreamTalkerTimeout(const QString &userId);
    void onLianPreviewGeometryChanged(const FloatPreviewFrame *frame, QRect rect);

protected:
    void waitStreamTalkToConnect(const QString &userId, bool prompt);
    void startMonitorStreamTalker(const QString &userId);
    void stopMonitorStreamTalker();
    void stopCurrentStreamTalkToUser(const QString &userId);
    void removeLianMaiPlayer(const QString &userId);

private:
    // Tells the co-host's client where the preview sits and mixes it there;
    // globalRect is in screen coordinates.
    void sendLianMaiPreviewGeometry(QRect globalRect);

    // --- Mixed streams (teacherclassboard_mixstream.cpp) ---
public Q_SLOTS:
    void onMixStreamResult(int code, QStringList errorStreams);
    void slot_largeClassUpdateMixStreams();

protected:
    bool needMixStreams() const;
    void startMixStreams();
    void updateMixStreams();
    void doUpdateMixStreams();
    void stopMixStreams();
    void mixStreams(const QString &primaryStream,
                    const QString &teacherStream,
                    const QStringList &studentStreams,
                    float primaryStreamAspectRatio);
    void mixStreamsForH5(const QString &primaryStream,
                         const QString &teacherStream,
                         const QStringList &studentStreams,
                         float primaryStreamAspectRatio);
    bool teacherOnStage() const;
    bool ownCameraLeadsTheMix() const;
    bool placeMixPrimary(MixStreamInput &item,
                         const QString &primaryStream,
                         bool hasTeacher,
                         const QSize &area) const;
    void addMixTeacher(QList<MixStreamInput> &items,
                       const QString &teacherStream,
                       const MixStreamInput &primary,
                       const std::function<MixStreamInput(float)> &place) const;
    void addMixCoHosts(QList<MixStreamInput> &items,
                       const QStringList &studentStreams,
                       const MixStreamInput &primary,
                       int primaryWidth) const;
    QString mainMixBackground() const;

    // --- Float seats (teacherclassboard_float.cpp) ---
public:
    void changeCoreVideoToPreview(PreviewVideoHolder *preview) override;

public Q_SLOTS:
    void doubleClickedPreview(const PreviewFrame *frame) override;
    void requestStreamGeometry(const QString &userId,
                               StreamType streamType,
                               const QString &streamUrl,
                               const QString &from) override;
    void flipContentToVideo() override;
    void flipContentToSlide() override;
    virtual void setContentToDefault();

    void slot_changePreviewToFloat(const PreviewVideoHolder *preview,
                                   const QString &actorId,
                                   StreamType streamType);
    void
    slot_floatPreviewGeometryChanged(const QString &actorId, StreamType streamType, QRect geometry);
    void slot_changeFloatToPreview(const QString &actorId, StreamType streamType);
    void slot_AutoAdjustLayoutStatuChange(bool bisAutoAdjust);
    void flipPreviewToPrimary(const PreviewVideoHolder *preview);

protected:
    FloatPreviewInfo *getFloatPreviewInfo(const QString &userId, StreamType streamType);
    void removeFloatPreviewInfo(const QString &userId, StreamType streamType);
    void
    sendChangePreviewToFloat(const QString &userId, StreamType streamType, const QString &toUserId);
    void
    sendChangeFloatToPreview(const QString &userId, StreamType streamType, const QString &toUserId);
    void sendFloatPreviewGeometryChanged(const QString &userId,
                                         StreamType streamType,
                                         QRect geometry,
                                         QSize containerSize,
                                         const QString &toUserId,
                                         int floatCount);
    void sendFloatPreviewLayoutModeMessage(FloatPreviewFrame::LayoutMode mode,
                                           const QString &toUserId);
    void syncFloatPreviewInfosList(const QString &toUserId);
    void showAutoLayoutView();
    QStringList floatedUserIds() const;
    QString floatMuteAudio(const QString &userId, bool toFloat) const;
    bool documentPublishedByVideo() const;
    void rewardLeavingStage(const QString &userId, const char *where);
    // Where the auto-layout switch sits in a slide frame of slideSize.
    static QPoint autoLayoutViewPosition(QSize slideSize, QSize viewSize);
    void announceMainContent(const PreviewVideoHolder *preview);
    void demoteCoreVideo();
    void bringSlideForward();
    void publishSlideAsMainContent();
    void bringVideoForward();
    void hideMediaDocuments();

    // --- Documents (teacherclassboard_documents.cpp) ---
public:
    // The document manager, after every successful open.
    void onDocOpened(DocItem *item);
    virtual SlideAdapter *getCurrentDocAdapter();

public Q_SLOTS:
    void slot_receivejspenetratecmd(const QString &strdocid,
                                    int ipageid,
                                    int istepid,
                                    const QString &strcmd) override;

    void openDoc(const QString &fileName,
                 const QString &docName = QString(),
                 const QStringList &backupList = QStringList());
    void openNewDoc(const QString &fileName,
                    const QString &docName = QString(),
                    const QString &data = QString());
    void newWhiteBoard();
    void slot_setCurrentTab(const QString &filePath);
    void slot_tabClose(const QString &filePath);
    void slidePageFlipped(const QString &docID, int pageindex, int stepIndex);
    void slidePageScrolled(const QString &docID, int pageindex, double rate);
    void onSlideMouseMove(int type, QPoint point, QSize rect);
    void slot_jspenetratecmd(const QString &docId,
                             int pageId,
                             int stepId,
                             const QString &script,
                             const QString &extra);
    // senderId: who sent the command; mouse replays and page turns are
    // obeyed only from whom the class lets drive the documents.
    void onRecivedOnlineDocCmd(const QString &msg,
                               const QString &version,
                               const QString &senderId = QString());
    void slot_notifyOpenDocType(int type);
    void slot_docManagerOpenNewDoc();
    void slot_beforeChangeDocPage();
    void onScribbleStatusChanged(bool enabled);

protected:
    void newDefaultWhiteBoard();
    void initRecoverDoc();
    void recoverOpenDefaultDoc();
    void updateTabbar();
    void closeIsolatedDocs();
    bool onGotoDocPage(const QString &docID, int pageIndex, int stepIndex);
    void handleAVDocProgressFeedbackCommand(const QString &msg);
    void handleRequestDocSyncCommand(const QString &msg);
    void handleDocSendMessageCommand(const QString &msg);
    // The students follow the teacher's documents: not in a large class.
    bool documentsOnline() const;

    // --- Screen sharing (teacherclassboard_screenshare.cpp) ---
public:
    void adjustCapture() override;
    void adjustScreenCapture() override;

public Q_SLOTS:
    void onShareScreen() override;
    void unshareScreen() override;

    void onSharedScreenUpdated(int x, int y, int width, int height);
    void onSharedScreenCancelled();

protected:
    void CalcNewScreenshareParam();
    void captureSharedScreen();
    StreamType addScreenCaptureStreamSession();
    void publishOwnScreen();
    void closeIsolatedToolsOnScreenshare();
    void showShareScreenHintOnCourseware();
    void hideShareScreenOnCourseware();

private:
    // A running co-host link in a large class with co-hosts keeps a share as
    // it is: it neither starts nor ends.
    bool coHostHoldsScreenShare() const;
    void enterScreenSharingState(bool newPath);
    void startNewPathShare();
    void startAreaShare();
    // A played stream in the core video goes back to a seat for everyone.
    void switchCorePlayerToSeat();
    // Where the picture over the courseware lies, in board coordinates.
    QRect shareScreenHintGeometry() const;
    void stopNewPathShare();
    void closeShareScreenWidget();
    void bringCameraBack(bool newPath);
    void leaveScreenSharingLayout();

    // --- Blackboards (teacherclassboard_blackboard.cpp) ---
public:
    virtual void saveBlackBoardForExercises(const QString &path);

public Q_SLOTS:
    void slot_saveSingleBlackBoard() override;

    void slot_saveAllBlackBoard();
    void
    saveScribbleSerializedData(const QString &docId, const QString &docUrl, const QString &pageId);

protected:
    void scribbleInit() override;

    void saveBlackBoardToCache(bool saveAll);
    void saveAllBlackBoardHelper();
    QString showSaveBlackBoardDirDlg(bool &accepted, QString &fixDocId);
    QString getPDFileName(const QString &folder, bool withTime);
    bool getBlackboardWritingCacheDir(const QString &fixDocId, QString &docDir, QString &imagesDir);
    bool getSaveFilePath(const QString &fixDocId,
                         int page,
                         QString &pptPath,
                         QString &scribblePath,
                         QString &combinedPath);
    void saveImageToFile(const QString &fixDocId,
                         const QString &pptPath,
                         const QString &scribblePath,
                         int page,
                         QPixmap &pptPixmap,
                         std::shared_ptr<QPixmap> scribble);
    bool readBlackboardWritingIndexToFile(QString &path);
    bool saveBlackboardWritingIndexToFile(QString &path);
    void combineSinglePagePPTAndScribble(const QString &fixDocId, int page);
    void showSaveBlackBoardWritingRetryDlg();
    void startSerializationThread();

    // --- Note board (teacherclassboard_note.cpp) ---
public Q_SLOTS:
    void slot_changeNoteBoardMode(bool open);
    void slot_syncNote(const QString &targetID = QString());
    void slot_syncNoteBoardMode(const QString &targetID);
    void slot_syncNoteBoardPanel(const QString &targetID);

protected:
    // The board's own relayouts after the note area changed.
    void updateUIAfterSyncNote();
    void courseAreaChanged() override { updateUIAfterSyncNote(); }
    QWidget *toolArea(ClassToolArea area) const override;
    // After the note area changed, the floating seats take the new board.
    void rearrangeFloatingSeats();

private:
    // After the note area changed: the media windows over the courseware
    // again, then the float-seat layout switch.
    void centerMediaWindowsOnSlide();
    void placeAutoLayoutView();

    // --- Timer, responder and dice (teacherclassboard_timer.cpp) ---
protected Q_SLOTS:
    void slot_onClickTimer();
    void slot_onClickResponder();
    void slot_onClickDice();
    // A registered class tool, once the channel is ready.
    void openClassTool(const QString &name);
    // senderId: who sent the message (empty when the channel named nobody).
    void onRecievedSyncStateRequest(const QString &msg,
                                    const QString &version,
                                    const QString &senderId = QString());
    void onRecievedResponderCmd(const QString &msg,
                                const QString &version,
                                const QString &senderId = QString());

protected:
    void syncTimerState(const QString &targetUserId);
    void restoreTimer();

private:
    // The channel is connected; otherwise the offline toast shows.
    bool toolChannelReady();

    // --- Red packets and online tests (teacherclassboard_redpacket.cpp) ---
public Q_SLOTS:
    void onReceivedRedPacketCmd(const QString &command, const QString &version) override;
    void slot_redPacketStart(const QString &message) override;
    void slot_redPacketAward(const QString &message) override;
    void slot_redPacketStop(const QString &message) override;

    void slot_redPacketClicked();
    void OpenNormalRedPacket(int redType);
    void openOnlineTest();

protected Q_SLOTS:
    void onOnlineTestStartFromApp(const QString &strTestType, const QString &strRightAnswer);
    void onOnlineTestCloseDialogFromApp(int testId, const QString &args);

protected:
    bool RedPacketRestoreLastInteractive();

    // --- Roll call, sign-in, exercises, gather and rewards (teacherclassboard_rollcall.cpp) ---
public:
    // Rewards sent from the reward pop-up.
    void playClassRewardList(const QList<QString> &userIds, const int &count);

public Q_SLOTS:
    void tempHideContentOnGatherOpen() override;
    void recoverDisplayContentOnGatherStop() override;
    void slot_gatherClose() override;
    void slot_randomRollCall();
    void onLargeClassSignIn();
    void slot_showExercise();
    void slot_openGatherMode();
    void playClassReward(QList<QString> target_userIds, int count, QString animationId);
    void playClassRewardInner(QList<QString> target_userIds, int count, QString animationId);
    void onSendClassRewardFailed(ClassReward::ClassRewardErrorCode code);

private:
    // The random call, the courseware page's work space and the courseware
    // preview and notes give way to the gather view.
    void makeWayForGathering();
};
