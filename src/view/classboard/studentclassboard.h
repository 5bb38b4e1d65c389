#pragma once

#include "model/classtypes.h"
#include "view/classboard/classboard.h"

#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class AnimationButton;
class OnlineDocCommand;
class ConfirmDialog;
class FrameBase;
class HandsUpHandler;
class QJsonObject;
class QLabel;
class QPushButton;
class QTimer;
class SlideAdapter;
class SmallClassGroupWidget;
class StreamTalkerPingAcker;
class StudentScreenShareVideoView;
class UpplatformListManager;
class UserState;
class WebOnlineTestDialog;

/*
 * The class board of a student: what a student sees and does on top of the
 * shared board. It raises the hand, shows the chat, save-blackboard and rank
 * buttons in a column at the right edge, the group badge of a small class,
 * and in a large class a 16:9 class area whose right quarter is the side
 * panel, covered by a floating frame with the streamer's name and the
 * watermark. It follows the teacher's documents, streams, float seats,
 * screen share and class tools.
 *
 * Built by the class room page for the student role; the assistant's and the
 * large-group boards derive from it. The same board serves one class after
 * another: reset() returns it to idle. GUI thread.
 *
 * One class, its definition split by area:
 *   studentclassboard.cpp              members, construction, set-up,
 *                                      buttons, layout, reset
 *   studentclassboard_classlife.cpp    joining, class status, the teacher's
 *                                      presence, leaving
 *   studentclassboard_participants.cpp joins and leaves, the content area
 *   studentclassboard_streams.cpp      remote streams and the large class
 *   studentclassboard_stage.cpp        stream grants, hands-up and co-host
 *   studentclassboard_documents.cpp    following the teacher's documents
 *   studentclassboard_scribble.cpp     the scribble modes
 *   studentclassboard_float.cpp        float seats
 *   studentclassboard_screenshare.cpp  the teacher's screen share
 *   studentclassboard_timer.cpp        timer, responder and dice
 *   studentclassboard_redpacket.cpp    red packets and online tests
 *   studentclassboard_tools.cpp        sign-in, roll call, exercises and the
 *                                      chat, rank and save buttons
 */
class StudentClassBoard : public ClassBoard
{
    Q_OBJECT

    // --- Members, construction, set-up, buttons, layout and reset (studentclassboard.cpp) ---
public:
    // Bits of the scribble modes in force; a negative value clears bits.
    enum ScribbleStatus {
        ScribbleStatus_None = 0,
        ScribbleStatus_Document = 1,
        ScribbleStatus_Drawing = 2,
    };

    explicit StudentClassBoard(QWidget *parent);
    ~StudentClassBoard() override;
    void setup() override;
    void setupWithoutCreate() override;
    void reset() override;
    void attacheExploreFrame(ExploreFrame *exploreFrame, FloatExploreFrame *floatFrame) override;
    // The floating frame of the refresh button; the document adapters put
    // their control bars on it.
    virtual QWidget *getToolFrame() const;
    virtual SlideAdapter *getCurrentDocAdapter() const;
    QWidget *getToolParentWidget() const override;

    // The icon push button of the board's floating frames.
    virtual QPushButton *createControlButton(const QString &name,
                                             const QSize &size,
                                             const QString &normalImage,
                                             const QString &hoverImage,
                                             const QString &toolTip);

    // Shows or hides the save-blackboard button of a student.
    void showSaveBlackBoardButton(bool show);
    // The large-class playback clean-up of reset, on its own.
    void stopLargeClass();
    void setLargeClassWatermark();
    void resizeLargeClassLayout();
    // The largest 16:9 area with sides in steps of 16 and 9 that fits a
    // board of that size, centred.
    static QRect largeClassArea(const QSize &board);

public Q_SLOTS:
    void windowStateChanged(Qt::WindowStates windowState) override;

    // The group badge, the refresh button and the teacher's working space.
    void slot_updateGroupInfo();
    void slot_showGroupToast();
    void slot_btnRefresh();
    void updateWorkingspace(int width, int height);

    void adjustBtnsSizePos();
    void resizeReplayFrame() override;
    virtual void adjustCurrentDocSizePos();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void contentFrameResized() override;
    void resizeMaskFrame() override;
    void resizeWhiteboard() override;
    void hideRefreshFrame() override;
    void createImSession() override;
    void registeImSession() override;
    void unRegisteImSession() override;
    QWidget *createContentFrame() override;

    AnimationButton *createHandsUpButton();
    QPushButton *createStudentRankButton();
    QPushButton *createStudentChatButton();
    QPushButton *createStudentSaveBlackboardButton();

    int m_scribbleStatus = ScribbleStatus_None;
    QMap<QString, QSharedPointer<SlideAdapter>> m_slideAdapters;
    SlideAdapter *m_currentDocAdapter = nullptr;
    bool m_simulatingMouseEvent = false;
    QString m_teacherId;
    int m_workingSpaceWidth = 0;
    int m_workingSpaceHeight = 0;
    int m_authorizedStreamType = StreamType_None;
    AnimationButton *m_handsUpButton = nullptr;
    QTimer *m_handsUpReleaseTimer = nullptr;
    int m_handsUpReleaseCountdown = 0;
    QLabel *m_handsUpTipLabel = nullptr;
    QPushButton *m_studentChatButton = nullptr;
    QPushButton *m_studentSaveBlackboardButton = nullptr;
    QLabel *m_unreadChatMsgLabel = nullptr;
    std::unique_ptr<HandsUpHandler> m_handsUpHandler;
    FrameBase *m_largeClassFrame = nullptr;
    QLabel *m_largeClassActorNameLabel = nullptr;
    // The watermark page, or without a compositor the drawn watermark.
    QWidget *m_largeClassWatermark = nullptr;
    QString m_largeClassStreamJson;
    QString m_teacherScreenStreamUrl;
    QString m_teacherCameraStreamUrl;
    ConfirmDialog *m_streamTalkPromptDialog = nullptr;
    int m_streamTalkPromptTimerId = 0;
    int m_streamTalkPromptCountdown = 0;
    std::unique_ptr<StreamTalkerPingAcker> m_streamTalkerPingAcker;
    bool m_largeClassLineSwitching = false;
    int m_lineSwitchToastId = 0;
    int m_playStatusToastId = 0;
    QPushButton *m_studentRankButton = nullptr;
    SmallClassGroupWidget *m_smallClassGroupWidget = nullptr;
    FrameBase *m_refreshFrame = nullptr;
    double m_currentScrollRate = 0;
    int m_currentPageIndex = -1;
    int m_currentStepIndex = -1;
    QSharedPointer<UpplatformListManager> m_upplatformListManager;
    StudentScreenShareVideoView *m_screenShareVideoView = nullptr;

private:
    // The students' buttons and the group badge of the class type.
    void createStudentButtons();
    void createRefreshFrame();
    void connectSetupSignals();
    void resetCoHostPrompt();
    void resetLargeClassView();
    void placeLargeClassFrame();
    void placeActorNameLabel(int stage, int panel);
    void placeSidePanelOverReplay();
    // Keeps the toast stack moved left by shift pixels.
    void shiftToastsLeft(int shift);
    // Where the large-class frame sits inside the board.
    QPoint largeClassFramePos() const;
    // The large class frame's part left of the side panel.
    QSize largeClassStageSize() const;
    // The kept adapter of a shown document; null when it is not kept.
    QSharedPointer<SlideAdapter> keptAdapter(const SlideAdapter *adapter) const;

    // How far the large-class layout has moved the toast stack left.
    int m_toastShift = 0;

    struct LargeClassStreams;

    // --- Class life and the teacher's presence (studentclassboard_classlife.cpp) ---
public:
    bool joinClassRoom(const QString &roomId) override;
    User *userJoinedAck(const QString &message) override;
    void updateUserState(const UserState *state) override;
    void maskContentFrame(const QString &key, bool largeFont = false) override;
    void unmaskContentFrame() override;
    virtual void setContentToDefault();
    void doReplay(const QStringList &urls) override;
    void reportStudentOffStage();
    // The teacher came or went: the class tools it drove end.
    void teacherJoinReset();
    void teacherLeaveReset();

public Q_SLOTS:
    void streamContextInitialized() override;
    void classStatusUpdated(const ClassEntry *entry) override;
    void classStarted(const ClassEntry *entry) override;
    void classEnd(const ClassEntry *entry) override;
    void onNetworkStateChanged(bool connected) override;
    void onDesktopRecordFailed(int code, const QString &message) override;

    void slot_onRecievedUnKnownCmd(const QString &api, const QString &message);
    void showTeacherOutofClassRoomMask();
    void onNetSessionResumed();
    void onTeacherOffline();
    void onTeacherOnline();
    void onTeacherIdChanged();
    void slot_onTeacherOffline();

protected:
    void postExitClassRoom() override;
    void joinUnfinishedClassRoom() override;
    void classEndReset() override;

private:
    void showTeacherPresent();
    // The scribble frame shows where the own user may draw on the slides.
    void applyScribbleFrameVisibility();
    bool startScribblingBeforeClass();
    // Whether a join or acknowledgement comes from the class's teacher.
    bool isBelievedTeacher(const User *user, const QString &text);
    bool takeTeacherId(const QString &where, const QString &teacherId);
    // The responder and the dice end when the teacher comes or goes.
    void resetClassTools();
    void readClassStatusAfterResume();
    PlayerAdapter *largeClassPlayer() const;

    // --- Participants and the content area (studentclassboard_participants.cpp) ---
public:
    void changePreviewToCoreVideo(const PreviewVideoHolder *holder) override;
    void changeCoreVideoToPreview(PreviewVideoHolder *holder) override;
    User *userJoined(const QString &userInfo) override;
    QString userLeft(const QString &message) override;
    void switchMainstreamToCoreVideo(bool show) override;
    void changeToNormalLargeClassView();

public Q_SLOTS:
    void onStreamDeviceStatusChanged(const QString &userId,
                                     StreamType streamType,
                                     StreamDeviceStatus status) override;
    void onVideoMuted(bool muted) override;
    void flipContentToVideo() override;
    void flipContentToSlide() override;

private:
    void forgetTeacherStreams();
    void takeBackTeacherControlledState();
    void detachCurrentDocument();
    void dropTeacherGrantsOnLeave();
    void showScribbleFrameOnSlide();

    // --- Remote streams and the large class (studentclassboard_streams.cpp) ---
public Q_SLOTS:
    void streamAdded(const QString &announcement) override;
    void streamRemoved(const QString &text) override;

    void onChangeStreamCDN(const QString &foreCdnUrl, const QString &cdnUrl);
    void onLargeClassPlayError(int errorCode);
    void onLargeClassPlayStatus(int statusCode, int currentLineIndex);
    void onFirstVideoFrameDecoded(const QString &streamUrl);
    void onLargeClassStreamRepushed(const QString &streamUrl);
    void slot_onMainStreamStatus(const QString &streamUrl, const QString &status);

protected:
    void postStreamAdded(PlayerEntry *entry) override;

private:
    // A joining teacher on another engine: messages stop and the board
    // follows the teacher's engine. True when it does.
    bool followTeacherStreamService(const QString &joinText);
    void followTeacherAsCoHost(const QJsonObject &message,
                               const QString &cameraUrl,
                               const QString &screenUrl);

    // --- Stream grants, hands-up and co-host (studentclassboard_stage.cpp) ---
public:
    void layoutLianMaiPreview() override;
    // Ends this student's co-host link to the teacher's room streams.
    void stopLianMai(const QString &screenStreamUrl, const QString &cameraStreamUrl);

    // Stream grants the teacher gave: dropped when the teacher comes or goes.
    void removeAllAuthorizedStreams();
    void resetStatesControlledByTeacher();

public Q_SLOTS:
    void onEnableStreamTalk(bool enabled) override;
    void pendingStreamTalkTimeout(const QString &userId) override;

    void userAuthorizedStream(const QString &userId,
                              StreamType streamType,
                              bool prompt,
                              int teacherviewfillmode = 0);
    void onUserStreamAuthorizedFromStreamSession(const QString &userId,
                                                 StreamType streamType,
                                                 bool prompt,
                                                 int teacherviewfillmode);
    void onControlUserStream(const QString &userId, StreamType streamType);
    void onHandsUpUpdated(bool up);
    void handsUpBtnPress();
    void handsUpBtnRelease();
    void onHandsUpReleaseTimeout();
    void onStreamTalkerPingTimeout(const QString &userId);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void userAuthorizedStreamForSmallClass(const QString &userId, StreamType streamType);
    void userAuthorizedStreamForLargeClass(const QString &userId,
                                           StreamType streamType,
                                           bool prompt,
                                           int teacherviewfillmode);
    void startCoHost(const QString &userId,
                     StreamType streamType,
                     const LargeClassStreams &streams,
                     int teacherviewfillmode);
    void publishOwnCoHostStream(const QString &userId, StreamType streamType);
    void endCoHost(const LargeClassStreams &streams);
    // 0 agreed, 1 refused or withdrawn, 2 timed out, 3 not asked.
    int waitStreamTalkPrompt();
    void stopStreamTalkPrompt();
    void killPromptTimer();
    void startStreamTalkerPingAcker(const QString &userId);
    void stopStreamTalkerPingAcker();
    virtual void changeToLianMaiLargeClassView();

    // --- Following the teacher's documents (studentclassboard_documents.cpp) ---
public:
    void detachAdapterFromSlide(SlideAdapter *adapter);

    // Drops the audio and video documents with their windows.
    void clearIsolatedWindowDocs();
    // Whether a document address from the teacher may be loaded: http or
    // https only.
    static bool isLoadableDocUrl(const QString &url);
    // The courseware address with the watermark text and its interval.
    static QString watermarkedUrl(const QString &url, const QString &text, int seconds);

public Q_SLOTS:
    void slot_receivejspenetratecmd(const QString &docId,
                                    int pageId,
                                    int stepId,
                                    const QString &script) override;

    // Opening and following the teacher's documents: true when handled.
    bool onOpenDoc(const QString &docID,
                   uint type,
                   const QString &url,
                   const QString &name = QString(),
                   const QStringList &backupUrls = QStringList());
    bool onRemoveDoc(const QString &docID);
    bool onGotoDocPage(const QString &docID, int pageIndex, int stepIndex);
    bool onScrollPage(const QString &docID, int pageIndex, double rate);
    void onSetScribbleColor(QRgb color);
    void onSetSlideVisible(bool visible);
    // senderId: who sent it; commands are obeyed from the class's teacher
    // or assistant (an empty id: the channel named no sender).
    void onRecivedOnlineDocCmd(const QString &msg,
                               const QString &version,
                               const QString &senderId = QString());
    void onSlideMouseMove(int type, QPoint point, QSize rect);
    void onLineDocumentMouseEvent(const QString &command);
    void slot_gotoPage(const QString &strid, int pageIndex, int stepIndex);
    void slot_jspenetratecmd(const QString &docid,
                             int ipageid,
                             int istepid,
                             const QString &strcmd,
                             const QString &strstudenid);
    void load_loadend(bool ok);

protected:
    void restoreChildWindow() override;

private:
    bool mayCommandDocuments(const QString &cmd, const QString &senderId) const;
    void
    dispatchOnlineDocCmd(const QString &cmd, const OnlineDocCommand &command, const QString &msg);
    void handleOpenDocCommand(const OnlineDocCommand &command);
    // The map's entry of the new document; the map's end when none was made.
    QMap<QString, QSharedPointer<SlideAdapter>>::iterator createDoc(const QString &docID,
                                                                    int type,
                                                                    const QString &url,
                                                                    const QString &name,
                                                                    const QStringList &backupUrls);
    QSharedPointer<SlideAdapter> createWebCourseware(const QString &docID, QWidget *slideFrame);
    void attachAdatperToSlide(SlideAdapter *adapter);
    void hideOtherMediaOfType(const SlideAdapter *shown, int type);
    void replayMouseEvent(const OnlineDocCommand &command);
    void handleDocGeometryUpdateCommand(const OnlineDocCommand &command);
    void handleAVDocControlCommand(const OnlineDocCommand &command);
    void handleRequestAVDocProgressCommand(const OnlineDocCommand &command);
    void handleActivateDocCommand(const OnlineDocCommand &command);
    void handleDocSendMessageCommand(const OnlineDocCommand &command, const QString &msg);

    // --- Scribble modes (studentclassboard_scribble.cpp) ---
public:
    virtual void showAuthorizeCoursware(bool bauthorize);
    // Sets (positive) or clears (negative) ScribbleStatus bits.
    void setScribbleStatus(int status);

public Q_SLOTS:
    void switchScribbleMode(bool on) override;
    void slot_authorizedCourswareChanged(const QString &studentid, bool bauthorize);

protected:
    void scribbleInit() override;

private:
    void setScribbleDoc();
    void setScribbleUnDoc();
    void setScribbleDraw();
    void setScribbleUnDraw();
    void stopScribbling();
    void logScribbleModes(const char *where) const;
    // Either right is held while the class runs.
    bool showScribbleToolsForRights() const;

    // --- Float seats (studentclassboard_float.cpp) ---
public Q_SLOTS:
    void onReceivedChangePreviewToFloat(const QString &userId, StreamType streamType);
    void onReceivedFloatPreviewGeometryChanged(const QString &userId,
                                               StreamType streamType,
                                               const QRect &geometry);
    void onReceivedChangeFloatToPreview(const QString &userId, StreamType streamType);
    // The teacher's float-seat commands, routed by the document command
    // dispatcher once it checked the sender: cmd is the command's name,
    // command its JSON object. False for a command that is not one of them.
    bool handleFloatPreviewCommand(const QString &cmd, const QString &command);
    void updateAudioStateOnGeometryChanged(const QString &userId, const QString &muteAudio);
    void handleFloatPreviewGeometryChangedCommand(const QString &command);
    void handleFloatPreviewLayoutCommand(const QString &command);

    // --- Screen share (studentclassboard_screenshare.cpp) ---
public Q_SLOTS:
    void onShareScreen() override;
    void unshareScreen() override;
    void coreVideoSeatChanged() override;

    void slot_screenshareCommand(const QString &cmd, const QString &param);

private:
    // In a plain group class the teacher's screen fills the content area
    // under a strip of class videos, and the layout comes back after.
    void showSharedScreenLayout();
    void leaveSharedScreenLayout();
    void relayoutCoreVideo();
    void moveStudentButtons(QWidget *host, bool overSharedScreen);
    // The layer over the shared screen: the core-video seat's foreground,
    // else the content frame.
    QWidget *sharedScreenHost();

    // --- Timer, responder and dice (studentclassboard_timer.cpp) ---
public Q_SLOTS:
    // senderId: who sent the command (empty when the channel named nobody);
    // only the class's teacher is obeyed.
    void onRecievedDiceCmd(const QString &command,
                           const QString &version,
                           const QString &senderId = QString());
    // A command for a registered class tool: handed to the board's tool of
    // the kind that takes its type.
    void onReceivedClassToolCmd(const QString &type,
                                const QString &command,
                                const QString &version,
                                const QString &senderId = QString());

private Q_SLOTS:
    void onRecievedTimerCmd(const QString &msg,
                            const QString &version,
                            const QString &senderId = QString());
    void onRecievedResponderCmd(const QString &msg,
                                const QString &version,
                                const QString &senderId = QString());

private:
    // Whether a class-tool command of api comes from the class's teacher.
    bool isTeacherToolCommand(const QString &senderId, const char *api) const;

    // --- Red packets and online tests (studentclassboard_redpacket.cpp) ---
public:
    void redPacketDialogSetup();

public Q_SLOTS:
    void onReceivedRedPacketCmd(const QString &command, const QString &version) override;
    void slot_redPacketStart(const QString &message) override;
    void slot_redPacketAward(const QString &message) override;
    void slot_redPacketStop(const QString &message) override;

private Q_SLOTS:
    void onOnlineTestStarted(int testId, const QString &url, const QString &args);
    void onOnlineTestStoped(int testId, const QString &args);
    void onOnlineTestCloseDialog(int testId, const QString &args);
    void onOnlineTestDelayCloseDialog(int testId, const QString &args);
    void onForciblyStopRPInteraction();
    void onRedReadyHandle();

    // --- Sign-in, roll call, exercises and the tool buttons (studentclassboard_tools.cpp) ---
public Q_SLOTS:
    void slot_saveSingleBlackBoard() override;
    void tempHideContentOnGatherOpen() override;
    void recoverDisplayContentOnGatherStop() override;
    void slot_gatherOpen() override;
    void slot_gatherClose() override;

    void slot_studentChatBtnPressed();
    void slot_unreadMsgChanged(int count);
    void slot_studentSaveBlackboardBtnPressed();
    void slot_studentRankButtonClicked();
    // senderId: who sent it; obeyed from the class's teacher only (an empty
    // id: the channel named no sender).
    void
    onLargeClassSignIn(const QString &cmd, const QString &ver, const QString &senderId = QString());
    void onLargeClassSignOut(const QString &cmd,
                             const QString &ver,
                             const QString &senderId = QString());
    void slot_randomRollCallStart(const QString &command);
    void slot_randomRollCallClose();
    void slot_exercisesStart(const QString &cmd, bool flag);
    void slot_exercisesTeaching(const QString &cmd);
    void slot_exercisesAnswerEnd(const QString &cmd);
    void slot_exerciseCorrectAnswer(const QString &strcmd);
    void slot_exercisesClose();

private:
    // The teacher who joined the room.
    QString classTeacherId() const override { return m_teacherId; }
    // The single-page save of the document on show; false without one.
    bool saveShownPage();
};
