#pragma once

#include "modules/red_packet/redpackettool.h"
#include "view/classboard/classboard.h"
#include "view/classboard/studentclassboard.h"
#include "view/classboard/teacherclassboard.h"
#include "view/diceview/dicedialogmanager.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/onlinetest/onlinetesttool.h"
#include "view/responder/respondertool.h"
#include "view/signin/signintool.h"
#include "view/timer/timerdialog.h"
#include "view/timer/timertool.h"

/*
 * The boards' protected members that the tests read and drive, made public:
 * ClassBoardProbe<B> for what ClassBoard declares, TeacherBoardProbe<B> and
 * StudentBoardProbe<B> add what the role boards declare. B is the board the
 * test makes (a class variant's board too). A test that records or replaces
 * a virtual step derives its own board from the probe; a member a new test
 * needs is added here, once.
 */
template<class Board = ClassBoard>
class ClassBoardProbe : public Board
{
public:
    using Board::Board;

    // The board's dice, once the board has made them; else null.
    DiceDialogManager *dice() const
    {
        return qobject_cast<DiceDialogManager *>(Board::madeClassTool(ToolName::dice));
    }
    // The board's class timer (made when first asked for) and its window.
    TimerTool *timerTool() { return Board::timer(); }
    TimerDialog *timerDialog() const
    {
        auto *tool = qobject_cast<TimerTool *>(Board::madeClassTool(ToolName::timer));
        return tool ? tool->dialog() : nullptr;
    }
    using Board::classTool;
    using Board::madeClassTool;
    using Board::onlineTest;
    using Board::redPacket;
    using Board::resetClassToolsAndOnlineTest;

    using Board::m_actorsPreviewFrameLayout;
    using Board::m_backupMixSnapshotProvider;
    using Board::m_cameraCapture;
    using Board::m_cameraPublishReady;
    using Board::m_classRewardPlayers;
    using Board::m_contentFrame;
    using Board::m_contentHLayout;
    using Board::m_contentMaskFrame;
    using Board::m_contentStateKey;
    using Board::m_contentVLayout;
    using Board::m_coreSlideFrameHeight;
    using Board::m_coreSlideFrameWidth;
    using Board::m_coreVideoFrame;
    using Board::m_coreVideoHolder;
    using Board::m_isScreenSharing;
    using Board::m_isSetup;
    using Board::m_jsPenetrateSession;
    using Board::m_lastRewardCount;
    using Board::m_lastRewardUserIds;
    using Board::m_leaveFrom;
    using Board::m_lianMaiHolder;
    using Board::m_lianMaiPreviewFrame;
    using Board::m_mainContent;
    using Board::m_mainPlayerWatchdog;
    using Board::m_mainStreamCanvas;
    using Board::m_mainStreamFrame;
    using Board::m_mainStreamInCoreVideo;
    using Board::m_mainStreamPlayer;
    using Board::m_networkOfflineToastId;
    using Board::m_playerEntries;
    using Board::m_recordServerUrl;
    using Board::m_replayer;
    using Board::m_screenCapture;
    using Board::m_scribbleFrame;
    using Board::m_scribbleRole;
    using Board::m_scribbleRoom;
    using Board::m_scribbleRoomType;
    using Board::m_scrollBarFrame;
    using Board::m_selfPreviewHolder;
    using Board::m_shareArea;
    using Board::m_showingSharedScreen;
    using Board::m_slideFrame;
    using Board::m_streamTalkTracker;
    using Board::m_webOnlineTest;
    using Board::m_whiteBoardPanel;

    using Board::classEndReset;
    using Board::contentFrameResized;
    using Board::doubleClickedPreview;
    using Board::enteredStreamRoom;
    using Board::joinUnfinishedClassRoom;
    using Board::registeImSession;
    using Board::requestStreamGeometry;
    using Board::resizeWhiteboard;
    using Board::restoreChildWindow;
    using Board::scribbleInit;
    using Board::unRegisteImSession;
};

template<class Board = TeacherClassBoard>
class TeacherBoardProbe : public ClassBoardProbe<Board>
{
public:
    using ClassBoardProbe<Board>::ClassBoardProbe;

    using Board::m_allStepDownButton;
    using Board::m_authorizedStreams;
    using Board::m_autoLayoutView;
    using Board::m_blackBoardSaveDirs;
    using Board::m_cameraCloseCount;
    using Board::m_chargingClassEndTimerId;
    using Board::m_countCameraClose;
    using Board::m_coursewareNotesFrame;
    using Board::m_coursewarePreviewFrame;
    using Board::m_DocManager;
    using Board::m_floatPreviewInfos;
    using Board::m_mixStreamIds;
    using Board::m_qxCaptureNetworkError;
    using Board::m_qxNetworkErrorTimerId;
    using Board::m_refreshFrame;
    // The board's side of the quick-answer race, once it was opened.
    auto *responderController() const
    {
        auto *tool = qobject_cast<ResponderTool *>(Board::madeClassTool(ToolName::responder));
        return tool ? tool->teacherSide() : nullptr;
    }
    using Board::m_screenshareManager;
    using Board::m_serializationTimerId;
    using Board::m_shareScreenWidget;
    using Board::m_showOnlyOneStudentTip;
    using Board::m_slideAdapter;
    using Board::m_slideControlBar;
    using Board::m_slideControlBarContainer;
    using Board::m_startClassHintToastId;
    using Board::m_streamTalkerMonitor;
    using Board::m_tabBar;
    using Board::m_teacherChatButton;
    using Board::m_unreadChatMsgLabel;
    using Board::m_updateMixStreamsTimerId;
    using Board::m_whiteBoardIndex;

    using Board::autoLayoutViewPosition;
    using Board::CalcNewScreenshareParam;
    using Board::closeIsolatedDocs;
    using Board::controlUserStreamForLargeClass;
    using Board::doUpdateMixStreams;
    using Board::evaluateStreamService;
    using Board::initRecoverDoc;
    using Board::judgeStudentIsOldVersionAndMakeTip;
    using Board::largeClassReplayRect;
    using Board::matchStudentStreamService;
    using Board::newDefaultWhiteBoard;
    using Board::onMixStreamResult;
    using Board::onOnlineTestStartFromApp;
    using Board::postClassEnd;
    using Board::postClassStarted;
    using Board::recoverOpenDefaultDoc;
    using Board::RedPacketRestoreLastInteractive;
    using Board::restoreTimer;
    using Board::slot_AutoAdjustLayoutStatuChange;
    using Board::slot_changeFloatToPreview;
    using Board::slot_changePreviewToFloat;
    using Board::slot_floatPreviewGeometryChanged;
    using Board::startMixStreams;
    using Board::startMonitorStreamTalker;
    using Board::startQxNetworkErrorTrack;
    using Board::startSerializationThread;
    using Board::stopMixStreams;
    using Board::syncFloatPreviewInfosList;
    using Board::syncTimerState;
    using Board::updateMixStreams;
    using Board::updateTabbar;
};

template<class Board = StudentClassBoard>
class StudentBoardProbe : public ClassBoardProbe<Board>
{
public:
    using ClassBoardProbe<Board>::ClassBoardProbe;

    using Board::m_authorizedStreamType;
    using Board::m_currentDocAdapter;
    using Board::m_currentPageIndex;
    using Board::m_currentScrollRate;
    using Board::m_currentStepIndex;
    using Board::m_handsUpButton;
    using Board::m_handsUpHandler;
    using Board::m_handsUpReleaseTimer;
    using Board::m_handsUpTipLabel;
    using Board::m_largeClassActorNameLabel;
    using Board::m_largeClassFrame;
    using Board::m_largeClassLineSwitching;
    // The sign-in dialog a teacher's start opened; null while none is up.
    ConfirmDialog *signInDialog() const
    {
        auto *tool = qobject_cast<SignInTool *>(Board::madeClassTool(SignInTool::kindName));
        return tool ? tool->studentDialog() : nullptr;
    }
    using Board::m_largeClassStreamJson;
    using Board::m_largeClassWatermark;
    using Board::m_refreshFrame;
    // The board's side of the quick-answer race, once it was opened.
    auto *responderController() const
    {
        auto *tool = qobject_cast<ResponderTool *>(Board::madeClassTool(ToolName::responder));
        return tool ? tool->studentSide() : nullptr;
    }
    using Board::m_screenShareVideoView;
    using Board::m_scribbleStatus;
    using Board::m_slideAdapters;
    using Board::m_smallClassGroupWidget;
    using Board::m_streamTalkerPingAcker;
    using Board::m_streamTalkPromptTimerId;
    using Board::m_studentChatButton;
    using Board::m_studentRankButton;
    using Board::m_studentSaveBlackboardButton;
    using Board::m_teacherCameraStreamUrl;
    using Board::m_teacherId;
    using Board::m_unreadChatMsgLabel;
    using Board::m_upplatformListManager;
    using Board::m_workingSpaceHeight;
    using Board::m_workingSpaceWidth;
};
