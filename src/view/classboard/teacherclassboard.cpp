#include "view/classboard/teacherclassboard.h"
#include "adapter/streamcontext.h"

#include "adapter/captureadapter.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/imsession.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/recorderadapter/recordadapter.h"
#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "controller/streamtalkerwatch.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/view/cefcoursewarepreviewframe.h"
#include "docmanager/view/coursewarenotesframe.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"
#include "modules/gathermode/gathermanager.h"
#include "modules/note_board/noteboardtool.h"
#include "modules/screenshare/screensharemanager.h"
#include "modules/tab-bar/tabbarwidget.h"
#include "notificationcenter.h"
#include "record/recordmanager.h"
#include "setup/setupmanager.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"
#include "view/autoLayoutView/autolayoutview.h"
#include "view/classboard/classboard_p.h"
#include "view/common/flickermanager.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/common/transparentlayer.h"
#include "view/common/uisettings.h"
#include "view/common/windowshape.h"
#include "view/exploreframe/exploreframe.h"
#include "view/headview/classboardheaderbar.h"
#include "view/mainwindow.h"
#include "view/pagecontrol/scrollbarframe.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/videoholder.h"
#include "view/replayer/replayer.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/shadowmask.h"
#include "view/scribbleviews/whiteboardpanel.h"
#include "view/sharescreenview/sharescreenwidget.h"
#include "view/startclassview/startclasscenterview.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include <utility>

namespace {

const char kFlickHandsUp[] = "flickHandsUp";
const int kFlickHandsUpIntervalMs = 300;

const QSize kSlideControlBarSize(291, 32);
const int kSlideControlBarBottomGap = 10;
// Outside group classes the page-control bar is centred beside the side
// panel, which takes this much of the board's width.
const int kSidePanelWidth = 321;
const int kRefreshFrameSide = 30;
const int kCoursewareNotesSideInset = 242;
const int kCoursewareNotesBottomGap = 49;

const int kChatButtonSide = 50;
const int kChatButtonMargin = 10;
const int kUnreadBadgeHeight = 16;
// Counts from here on show as "99+".

const QSize kAllStepDownButtonSize(100, 32);
const int kAllStepDownRightMargin = 25;
const int kAllStepDownTopGap = 5;

const int kDefaultCoreSlideWidth = 640;
// A large class recorded in this mode replays in a 16:9 area beside the
// side panel.
const int kLargeClassRecordMode = 4;

const char kUnreadBadgeStyle[]
        = "#unreadChatMsgLabel { border-radius:8px; background-color: #ff4d44; "
          "color:white;font-size:10px;padding-left:2px;padding-right:2px;}";
const char kChatButtonStyle[]
        = "QPushButton{border-image:url(:/icon/images/teacher_chat_btn_nomarl.png);"
          "background-repeat: none;background-position: center;}"
          "QPushButton{background-color:transparent;}"
          "QToolTip{background-color:white;color:black;}"
          "QPushButton:hover{border-image:url(:/icon/images/teacher_chat_btn_hover.png);}"
          "QPushButton:pressed{border-image:url(:/icon/images/teacher_chat_btn_nomarl.png);}";
const char kAllStepDownStyle[]
        = "QPushButton{background-color: rgba(82,128,251,1);border-radius:14px;color:white;"
          "font-size:14px;}"
          "QPushButton:hover{background-color: rgba(109,149,255,1);}"
          "QPushButton:pressed{background-color: rgba(70,109,214,1);}";

QWidget *mainTransparentLayer()
{
    return MainWindow::mainWindow ? MainWindow::mainWindow->transparentLayer() : nullptr;
}

// A floating frame over the class room: a tracked tool window, see-through
// but for its controls, hidden until the document controls need it.
FrameBase *createFloatingFrame(QWidget *parent, const QString &objectName)
{
    auto *frame = new FrameBase(parent);
    frame->setObjectName(objectName);
    translucency::makeTranslucent(frame);
    frame->SetTrackVisible(true, false);
    WindowShape::follow(frame);
    frame->hide();
    return frame;
}

QPoint globalTopLeft(const QWidget *widget)
{
    return widget->mapToGlobal(QPoint(0, 0));
}

} // namespace

TeacherClassBoard::TeacherClassBoard(QWidget *parent)
    : ClassBoard(parent)
{}

TeacherClassBoard::~TeacherClassBoard()
{
    m_destroying = true;
    if (m_updateMixStreamsTimerId > 0)
        killTimer(m_updateMixStreamsTimerId);
    if (m_chargingClassEndTimerId != 0) {
        killTimer(m_chargingClassEndTimerId);
        m_chargingClassEndTimerId = 0;
    }
    m_streamTalkerMonitor.reset();
    if (m_slideAdapter)
        m_slideAdapter->close();
    if (m_DocManager)
        std::exchange(m_DocManager, nullptr)->unInit();
}

QWidget *TeacherClassBoard::floatingFrameParent()
{
    // Without a main window (a board on its own) the frames stay with the
    // board, so they are still freed with it.
    if (QWidget *layer = mainTransparentLayer())
        return layer;
    return this;
}

bool TeacherClassBoard::isPlainGroupClass() const
{
    const int appMode = classboard::appMode();
    if (appMode == AppMode1vsN)
        return true;
    if (appMode != AppModeSmallClass)
        return false;
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return true;
    const QString parameterMode = context->getParameter(QStringLiteral("smallClassMode"));
    return parameterMode != QLatin1String("partial") && parameterMode != QLatin1String("super")
           && context->smallClassMode != QLatin1String("largeGroupClass");
}

// Set-up.

void TeacherClassBoard::setup()
{
    if (m_isSetup)
        return;
    RecordManager::instance()->initialize();
    ClassBoard::setup();

    QWidget *frameParent = floatingFrameParent();
    m_coursewareNotesFrame = new CoursewareNotesFrame(frameParent);
    m_coursewareNotesFrame->hide();
    m_coursewarePreviewFrame = new CefCoursewarePreviewFrame(frameParent);
    m_coursewarePreviewFrame->hide();

    if (m_classController && m_classController->needScribble()
        && m_classController->useOnlineDocument())
        m_whiteBoardPanel->setScribbleMode(true);

    // The share hint over the courseware follows the slide frame and the
    // seat row while a share runs.
    if (m_slideFrame)
        m_slideFrame->installEventFilter(this);

    connectSessionsAndTools();

    FlickerManager::createFlickerManager(QLatin1String(kFlickHandsUp), kFlickHandsUpIntervalMs);
    m_showOnlyOneStudentTip = true;
    if (ClientContext *context = ClientContext::clientContext)
        m_recordServerUrl = context->getLocalData(QStringLiteral("recordServerUrl"));
}

void TeacherClassBoard::connectSessionsAndTools()
{
    connectInClassSession();
    connectClassLife();
    connectDocuments();
    connectToolOpeners();
    connectRecorderAndEngine();
    if (isPlainGroupClass())
        connectPlainGroupRows();
    connectExercisesAndMembers();
}

void TeacherClassBoard::connectInClassSession()
{
    if (ImSession *session = ImSession::imSession) {
        connect(session,
                &ImSession::signal_onRecivedOnlineDocCmd,
                this,
                &TeacherClassBoard::onRecivedOnlineDocCmd);
        connect(session,
                &ImSession::signal_onRecievedSyncStateRequest,
                this,
                &TeacherClassBoard::onRecievedSyncStateRequest);
        connect(session,
                &ImSession::signal_onRecievedResponderCmd,
                this,
                &TeacherClassBoard::onRecievedResponderCmd);
    }
}

// The class's life and its streams as the hub tells them.
void TeacherClassBoard::connectClassLife()
{
    NotificationCenter *center = NotificationCenter::instance();
    connect(center,
            &NotificationCenter::signal_startClassFailed,
            this,
            &TeacherClassBoard::onStartClassFailed);
    connect(center,
            &NotificationCenter::signal_endClassFailed,
            this,
            &TeacherClassBoard::onEndClassFailed);
    connect(center,
            &NotificationCenter::signal_controlUserStream,
            this,
            &TeacherClassBoard::controlUserStream);
    connect(center,
            &NotificationCenter::signal_teacherToggleCamera,
            this,
            &TeacherClassBoard::slot_TeacherCammeraToggle);
    connect(center,
            &NotificationCenter::signal_kickOtherOff,
            this,
            &TeacherClassBoard::onTeacherKickOff);
    connect(center,
            &NotificationCenter::signal_LargeClassSignIn,
            this,
            &TeacherClassBoard::onLargeClassSignIn);
    connect(center,
            &NotificationCenter::signal_enableStreamTalk,
            this,
            &TeacherClassBoard::onEnableStreamTalk);
    connect(center,
            &NotificationCenter::signal_systemSpeakerChange,
            this,
            &TeacherClassBoard::resetSdkSpeaker,
            Qt::QueuedConnection);
    connect(center,
            &NotificationCenter::signal_networkReconnected,
            this,
            &TeacherClassBoard::onNetSessionResumed);
}

// The documents, their pages and the whiteboards' saving as the hub tells them.
void TeacherClassBoard::connectDocuments()
{
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_openOnlineDoc, this, &TeacherClassBoard::openDoc);
    connect(center,
            &NotificationCenter::signal_openOnlineNewDoc,
            this,
            &TeacherClassBoard::openNewDoc);
    connect(center,
            &NotificationCenter::signal_docManagerOpenNewDoc,
            this,
            &TeacherClassBoard::slot_docManagerOpenNewDoc);
    // Saving must finish inside the emitter's call (before the page or the
    // document changes).
    connect(center,
            &NotificationCenter::signal_saveAllBlackBoard,
            this,
            &TeacherClassBoard::slot_saveAllBlackBoard,
            Qt::DirectConnection);
    connect(center,
            &NotificationCenter::signal_beforeChangeDocPage,
            this,
            &TeacherClassBoard::slot_beforeChangeDocPage,
            Qt::DirectConnection);
    connect(center,
            &NotificationCenter::signal_AutoAdjustLayoutStatuChange,
            this,
            &TeacherClassBoard::slot_AutoAdjustLayoutStatuChange);
    connect(MutiDocManager::instance(),
            &MutiDocManager::signal_notifyOpenDocType,
            this,
            &TeacherClassBoard::slot_notifyOpenDocType,
            Qt::UniqueConnection);
}

void TeacherClassBoard::connectToolOpeners()
{
    NotificationCenter *center = NotificationCenter::instance();
    connect(center,
            &NotificationCenter::signal_redPacketClicked,
            this,
            &TeacherClassBoard::slot_redPacketClicked);
    // The tools open windows: queued, so the tool case's click finishes first.
    connect(center,
            &NotificationCenter::signal_responderClicked,
            this,
            &TeacherClassBoard::slot_onClickResponder,
            Qt::QueuedConnection);
    connect(center,
            &NotificationCenter::signal_timerClicked,
            this,
            &TeacherClassBoard::slot_onClickTimer,
            Qt::QueuedConnection);
    connect(center,
            &NotificationCenter::signal_diceClicked,
            this,
            &TeacherClassBoard::slot_onClickDice,
            Qt::QueuedConnection);
    connect(center,
            &NotificationCenter::signal_classToolClicked,
            this,
            &TeacherClassBoard::openClassTool,
            Qt::QueuedConnection);
    GatherManager *gather = gatherManager();
    connect(gather,
            &GatherManager::signal_boardResetAsked,
            this,
            &TeacherClassBoard::resetToNormalState);
    connect(gather,
            &GatherManager::signal_gatherAccepted,
            this,
            &TeacherClassBoard::makeWayForGathering);
}

void TeacherClassBoard::connectRecorderAndEngine()
{
    // No recorder reports before the recording side made its event object.
    if (RecordAdapterSignal *recorder = RecordAdapter::getRecordSignal()) {
        connect(recorder,
                &RecordAdapterSignal::signal_recordStarted,
                this,
                &TeacherClassBoard::onRecordStarted);
        connect(recorder,
                &RecordAdapterSignal::signal_recordStopped,
                this,
                &TeacherClassBoard::onRecordStopped);
        connect(recorder,
                &RecordAdapterSignal::signal_recordSeverChanged,
                this,
                &TeacherClassBoard::onRecordServerChanged);
    }

    StreamContextSignal *engine = StreamContext::signalObject();
    connect(engine,
            &StreamContextSignal::signal_qxCaptureAdapterNetworkError,
            this,
            &TeacherClassBoard::onQxCaptureAdapterNetworkError);
    connect(engine,
            &StreamContextSignal::signal_qxCaptureAdapterNetworkResume,
            this,
            &TeacherClassBoard::onQxCaptureAdapterNetworkResume);
    connect(engine,
            &StreamContextSignal::signal_mixStreamResult,
            this,
            &TeacherClassBoard::onMixStreamResult);

    connect(m_webOnlineTest,
            &WebOnlineTest::signal_closeDialog_from_web,
            this,
            &TeacherClassBoard::onOnlineTestCloseDialogFromApp);
    connect(SetupManager::instance(),
            &SetupManager::signals_updateRenderMode,
            this,
            &TeacherClassBoard::slot_changeLocalVideoRenderMode);
}

void TeacherClassBoard::connectExercisesAndMembers()
{
    NotificationCenter *center = NotificationCenter::instance();
    disconnect(center,
               &NotificationCenter::signal_showExercise,
               this,
               &TeacherClassBoard::slot_showExercise);
    connect(center,
            &NotificationCenter::signal_showExercise,
            this,
            &TeacherClassBoard::slot_showExercise,
            Qt::QueuedConnection);

    if (MsgChannelManager *channel = MsgChannelManager::instance()) {
        if (OnlineListCommunicator *members = channel->getOnlineListCommunicator()) {
            connect(members,
                    &OnlineListCommunicator::signal_StudentEnterRoom,
                    this,
                    &TeacherClassBoard::slotMemberEnterRoom);
            connect(members,
                    &OnlineListCommunicator::signal_StudentOffline,
                    this,
                    &TeacherClassBoard::slotMemberOffline);
        }
    }
}

void TeacherClassBoard::connectPlainGroupRows()
{
    NotificationCenter *center = NotificationCenter::instance();
    disconnect(center,
               &NotificationCenter::signal_unreadMsgChanged,
               this,
               &TeacherClassBoard::slot_unreadMsgChanged);
    connect(center,
            &NotificationCenter::signal_unreadMsgChanged,
            this,
            &TeacherClassBoard::slot_unreadMsgChanged);
    disconnect(center,
               &NotificationCenter::signal_changeNoteBoardMode,
               this,
               &TeacherClassBoard::slot_changeNoteBoardMode);
    connect(center,
            &NotificationCenter::signal_changeNoteBoardMode,
            this,
            &TeacherClassBoard::slot_changeNoteBoardMode);
    renewGatherConnection();
}

void TeacherClassBoard::renewGatherConnection()
{
    NotificationCenter *center = NotificationCenter::instance();
    disconnectGatherConnection();
    // Gather mode opens windows: queued, so the tool case's click finishes
    // first.
    connect(center,
            &NotificationCenter::signal_massClicked,
            this,
            &TeacherClassBoard::slot_openGatherMode,
            Qt::QueuedConnection);
}

void TeacherClassBoard::disconnectGatherConnection()
{
    disconnect(NotificationCenter::instance(),
               &NotificationCenter::signal_massClicked,
               this,
               &TeacherClassBoard::slot_openGatherMode);
}

void TeacherClassBoard::setupWithoutCreate()
{
    ClassBoard::setupWithoutCreate();
    if (isPlainGroupClass())
        renewGatherConnection();
}

void TeacherClassBoard::reset()
{
    reportOffStageOnExit();
    ClassBoard::reset();

    Q_EMIT NotificationCenter::instance()->signal_CloseLargeClassSignInView();
    FlickerManager::getFlickerManager(QLatin1String(kFlickHandsUp))->reset();

    if (m_qxNetworkErrorTimerId >= 0) {
        killTimer(m_qxNetworkErrorTimerId);
        m_qxNetworkErrorTimerId = -1;
    }
    m_qxCaptureNetworkError = false;

    m_streamTalkerMonitor.reset();
    m_mixStreamIds.clear();
    m_authorizedStreams.clear();
    m_applyingRemoteDocCmd = false;
    if (m_slideAdapter) {
        m_slideAdapter->close();
        m_slideAdapter = nullptr;
    }

    if (m_slideControlBarContainer)
        m_slideControlBarContainer->hide();
    hideRefreshFrame();
    if (m_scrollBarFrame)
        m_scrollBarFrame->hide();

    if (ShareScreenWidget *shareFrame = std::exchange(m_shareScreenWidget, nullptr)) {
        disconnect(shareFrame, nullptr, this, nullptr);
        shareFrame->close();
        delete shareFrame;
    }
    if (m_screenshareManager) {
        m_screenshareManager->deleteLater();
        m_screenshareManager = nullptr;
    }

    if (AutoLayoutView *layoutView = std::exchange(m_autoLayoutView, nullptr)) {
        layoutView->hide();
        delete layoutView;
    }

    if (m_DocManager)
        std::exchange(m_DocManager, nullptr)->unInit();
    m_floatPreviewInfos.clear();

    if (m_classController) {
        m_classController->setScreenSharing(false);
        m_classController->setShareComputerSound(true);
    }
    hideShareScreenOnCourseware();
    m_flippingPreview = false;

    if (m_startClassCenterView) {
        m_startClassCenterView->reset();
        m_startClassCenterView->deleteLater();
        m_startClassCenterView = nullptr;
    }
    m_blackBoardSaveDirs.clear();
    closeClassTools();

    if (m_tabBar && m_tabBar->isVisible())
        m_tabBar->hide();
    if (isPlainGroupClass())
        disconnectGatherConnection();
    if (m_allStepDownButton)
        m_allStepDownButton->hide();

    shiftToasts(0);
    RecordManager::instance()->destroy();
}

void TeacherClassBoard::attachActorsPreviewFrame(ActorsPreviewFrame *frame, bool layOut)
{
    ClassBoard::attachActorsPreviewFrame(frame, layOut);
    if (!frame)
        return;
    frame->installEventFilter(this);
    connect(frame,
            &ActorsPreviewFrame::signal_focusPreview,
            this,
            &TeacherClassBoard::flipPreviewToPrimary);
    connect(frame,
            &ActorsPreviewFrame::signal_changePreviewToFloat,
            this,
            &TeacherClassBoard::slot_changePreviewToFloat);
    connect(frame,
            &ActorsPreviewFrame::signal_floatPreviewGeometryChanged,
            this,
            &TeacherClassBoard::slot_floatPreviewGeometryChanged);
    connect(frame,
            &ActorsPreviewFrame::signal_changeFloatToPreview,
            this,
            &TeacherClassBoard::slot_changeFloatToPreview);
}

void TeacherClassBoard::attachClassBoardHeaderBar(ClassBoardHeaderBar *headerBar)
{
    ClassBoard::attachClassBoardHeaderBar(headerBar);
    if (headerBar)
        connect(headerBar,
                &ClassBoardHeaderBar::signal_toggleClass,
                this,
                &TeacherClassBoard::startClass);
}

void TeacherClassBoard::streamContextInitialized()
{
    ClassBoard::streamContextInitialized();
    StreamSession *session = StreamContext::streamSession;
    if (!session)
        return;
    connect(session,
            &StreamSession::signal_streamDeviceStatusUpdated,
            this,
            &TeacherClassBoard::streamDeviceStatusUpdated,
            Qt::UniqueConnection);
    connect(session,
            &StreamSession::signal_rejectTalk,
            this,
            &TeacherClassBoard::onRejectStreamTalk,
            Qt::UniqueConnection);
    connect(session,
            &StreamSession::signal_notifyChangeStreamService,
            this,
            &TeacherClassBoard::onStreamServiceChangeNotify,
            Qt::UniqueConnection);
}

// Content frame.

QWidget *TeacherClassBoard::createContentFrame()
{
    QWidget *contentFrame = ClassBoard::createContentFrame();

    QWidget *frameParent = floatingFrameParent();
    m_slideControlBarContainer
            = createFloatingFrame(frameParent, QStringLiteral("slideControlBarContainerFrame"));
    m_slideControlBarContainer->setFixedSize(kSlideControlBarSize);
    m_refreshFrame = createFloatingFrame(frameParent, QStringLiteral("slideRefreshFrame"));
    hideRefreshFrame();

    m_scrollBarFrame = new ScrollBarFrame(contentFrame);
    m_scrollBarFrame->hide();
    m_whiteBoardPanel->setScrollFrame(m_scrollBarFrame);
    connect(m_whiteBoardPanel,
            &WhiteBoardPanel::onScribbleStatusChanged,
            this,
            &TeacherClassBoard::onScribbleStatusChanged);

    if (isPlainGroupClass()) {
        m_teacherChatButton = createChatButton();
        m_teacherChatButton->hide();
        m_allStepDownButton = createAllStepDownButton(contentFrame);
    }

    const User *self = classboard::currentUser();
    if (self && self->isTeacher()) {
        m_tabBar = new TabBarWidget(contentFrame);
        m_tabBar->hide();
        m_contentHLayout->insertWidget(1, m_tabBar);
        connect(m_tabBar,
                &TabBarWidget::signal_newWhiteBoard,
                NotificationCenter::instance(),
                &NotificationCenter::signal_addWhiteBoard);
        connect(m_tabBar,
                &TabBarWidget::signal_currentChanged,
                this,
                &TeacherClassBoard::slot_setCurrentTab);
        connect(m_tabBar, &TabBarWidget::signal_tabClose, this, &TeacherClassBoard::slot_tabClose);
    }
    return contentFrame;
}

QPushButton *TeacherClassBoard::createAllStepDownButton(QWidget *contentFrame)
{
    auto *button = new QPushButton(contentFrame);
    button->setObjectName(QStringLiteral("allStepDownButton"));
    button->setFixedSize(kAllStepDownButtonSize);
    button->setText(UISettings::soleInstance()->getString(QStringLiteral("allStepDown")));
    button->setStyleSheet(QLatin1String(kAllStepDownStyle));
    connect(button, &QPushButton::clicked, this, &TeacherClassBoard::slot_allStepDown);
    button->hide();
    return button;
}

QPushButton *TeacherClassBoard::createChatButton()
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_unreadChatMsgLabel = new QLabel(this);
    m_unreadChatMsgLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_unreadChatMsgLabel->setObjectName(QStringLiteral("unreadChatMsgLabel"));
    m_unreadChatMsgLabel->setAttribute(Qt::WA_TranslucentBackground, false);
    m_unreadChatMsgLabel->setFixedHeight(kUnreadBadgeHeight);
    m_unreadChatMsgLabel->setMinimumWidth(kUnreadBadgeHeight);
    m_unreadChatMsgLabel->setStyleSheet(QLatin1String(kUnreadBadgeStyle));
    m_unreadChatMsgLabel->setAlignment(Qt::AlignCenter);
    m_unreadChatMsgLabel->hide();
    layout->addWidget(m_unreadChatMsgLabel, 0, Qt::AlignRight | Qt::AlignTop);

    auto *button = new QPushButton(this);
    button->setObjectName(QStringLiteral("teacherChatButton"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(kChatButtonSide, kChatButtonSide);
    button->setToolTip(UISettings::soleInstance()->getString(QStringLiteral("studentChat")));
    button->setLayout(layout);
    button->setFlat(true);
    button->setStyleSheet(QLatin1String(kChatButtonStyle));
    connect(button,
            &QPushButton::clicked,
            NotificationCenter::instance(),
            &NotificationCenter::signal_ChatBtnClicked);
    return button;
}

QWidget *TeacherClassBoard::createCoreSlideFrame()
{
    QWidget *slideFrame = ClassBoard::createCoreSlideFrame();
    m_coreSlideFrameWidth = UISettings::soleInstance()->getDimension(
            QStringLiteral("coreSlideFrameWidth"), kDefaultCoreSlideWidth);
    m_coreSlideFrameHeight = int(m_coreSlideFrameWidth * 0.75 + 0.5);
    slideFrame->setFixedSize(m_coreSlideFrameWidth, m_coreSlideFrameHeight);
    return slideFrame;
}

void TeacherClassBoard::slot_unreadMsgChanged(int num)
{
    classboard::showUnreadCount(m_unreadChatMsgLabel, num);
}

// Tools and documents.

QWidget *TeacherClassBoard::getToolParentWidget() const
{
    const ClientContext *context = ClientContext::clientContext;
    if (m_isScreenSharing && context && context->newScreenshareFlag)
        return m_screenshareManager ? m_screenshareManager->getScribbleLayer() : nullptr;
    if (classboard::appMode() == AppModeLargeClass)
        return const_cast<TeacherClassBoard *>(this);
    return mainTransparentLayer();
}

void TeacherClassBoard::XSpaceCloseAnimation(bool closing)
{
    const DocContainer *container = m_DocManager ? m_DocManager->getCurrentDocContainer() : nullptr;
    const DocItem *document = container ? container->doc() : nullptr;
    if (!document)
        return;
    // Only a web courseware page hears that the work space covers it.
    if (auto *webPage = qobject_cast<CefWebPPTAdapter *>(document->getSlideAdapter()))
        webPage->notifyWebPageShow(!closing);
}

void TeacherClassBoard::hideRefreshFrame()
{
    if (m_refreshFrame)
        m_refreshFrame->hide();
    if (m_shadowMask)
        m_shadowMask->hideShadowMask();
}

void TeacherClassBoard::adjustCurrentDocSizePos()
{
    qCInfo(lcClassBoard) << "resize-hint:TeacherClassBoard::adjustCurrentDocSizePos";
    if (m_slideAdapter)
        m_slideAdapter->resize(nullptr);
}

// Events.

bool TeacherClassBoard::eventFilter(QObject *watched, QEvent *event)
{
    const bool handled = ClassBoard::eventFilter(watched, event);
    if (!m_classController || !m_classController->isScreenSharing())
        return handled;
    const QEvent::Type type = event->type();
    const bool slideMoved
            = watched == m_slideFrame && (type == QEvent::Move || type == QEvent::Resize);
    const bool seatsResized
            = m_actorsPreviewFrame && watched == m_actorsPreviewFrame && type == QEvent::Resize;
    if (slideMoved || seatsResized)
        showShareScreenHintOnCourseware();
    return handled;
}

void TeacherClassBoard::resizeEvent(QResizeEvent *event)
{
    if (isDetailLog())
        qCInfo(lcClassBoard) << "resize-hint:TeacherClassBoard::resizeEvent:geometry:"
                             << geometry();
    ClassBoard::resizeEvent(event);
}

void TeacherClassBoard::windowStateChanged(Qt::WindowStates state)
{
    ClassBoard::windowStateChanged(state);
    if (state & Qt::WindowMinimized)
        return;
    // A window that was hidden with the main window may have lost its
    // mapping; repaint the visible ones at once.
    const QList<QWidget *> floating{
            m_slideControlBarContainer, m_coursewarePreviewFrame, m_coursewareNotesFrame};
    for (QWidget *frame : floating) {
        if (frame && frame->isVisible()) {
            frame->setAttribute(Qt::WA_Mapped);
            frame->repaint();
        }
    }
}

void TeacherClassBoard::restoreChildWindow()
{
    const bool largeClass = classboard::appMode() == AppModeLargeClass;
    if (m_scribbleFrame) {
        const int status = getCurrentClassStatus();
        const bool classOpen = status == 1 || status == 2;
        m_scribbleFrame->setVisible(coreVideoLeavesTheSlide() && (!m_isScreenSharing || largeClass)
                                    && classOpen);
    }
    const ClientContext *context = ClientContext::clientContext;
    const bool newScreenshare = context && context->newScreenshareFlag;
    if (!newScreenshare && m_isScreenSharing && m_shareScreenWidget
        && !m_shareScreenWidget->isFullScreen())
        m_shareScreenWidget->showNormal();
    if (largeClass && m_mainContent == 2) {
        if (m_slideControlBarContainer)
            m_slideControlBarContainer->show();
        if (m_refreshFrame)
            m_refreshFrame->show();
    }
}

bool TeacherClassBoard::coreVideoLeavesTheSlide() const
{
    if (!m_coreVideoHolder || !m_coreVideoHolder->getStream())
        return true;
    if (classboard::appMode() != AppModeLargeClass)
        return false;
    // The large class's own camera may be shown elsewhere than the core
    // video.
    const auto *camera = dynamic_cast<const ICameraCapture *>(m_cameraCapture.data());
    const QFrame *preview = camera ? camera->previewFrame() : nullptr;
    return !preview || !m_coreVideoFrame
           || (preview != m_coreVideoFrame && !m_coreVideoFrame->isAncestorOf(preview));
}

// Layout.

void TeacherClassBoard::contentFrameResized()
{
    if (isExitingApp()) {
        qCInfo(lcClassBoard) << "TeacherClassBoard::contentFrameResized:already exit app";
        return;
    }
    if (isDetailLog())
        qCInfo(lcClassBoard) << "resize-hint:TeacherClassBoard::contentFrameResized";
    ClassBoard::contentFrameResized();
    adjustSlidePageControlBarPos();
    adjustCenterStartclassBtnSizePos();
    adjustallStepDownButtonSizePos();
    adjustChatBtnPos();
    adjustCoursewarePreviewSizePos();
    adjustCoursewareNotesSizePos();
    RecordManager::instance()->updateRecord();
}

void TeacherClassBoard::adjustChatBtnPos()
{
    if (!m_teacherChatButton || !m_contentFrame)
        return;
    m_teacherChatButton->move(
            m_contentFrame->width() - m_teacherChatButton->width() - kChatButtonMargin,
            m_contentFrame->height() - m_teacherChatButton->height() - kChatButtonMargin);
}

void TeacherClassBoard::adjustallStepDownButtonSizePos()
{
    if (!m_allStepDownButton || !m_actorsPreviewFrame || !m_contentFrame)
        return;
    m_allStepDownButton->move(m_contentFrame->width() - m_allStepDownButton->width()
                                      - kAllStepDownRightMargin,
                              m_actorsPreviewFrame->height() + kAllStepDownTopGap);
}

void TeacherClassBoard::adjustCenterStartclassBtnSizePos()
{
    if (m_startClassCenterView)
        m_startClassCenterView->adjustDisplayPos();
}

void TeacherClassBoard::adjustSlidePageControlBarPos()
{
    if (!m_slideControlBarContainer)
        return;
    const int appMode = classboard::appMode();
    const bool groupType = appMode == AppMode1vsN || appMode == AppModeSmallClass;
    const int boardWidth = groupType ? width() : width() - kSidePanelWidth;
    const QSize bar = m_slideControlBarContainer->size();
    const QPoint place = mapToGlobal(QPoint((boardWidth - bar.width()) / 2,
                                            height() - bar.height() - kSlideControlBarBottomGap));
    int x = place.x();

    const bool noteBoardType
            = appMode == AppMode1vsN || (appMode == AppModeSmallClass && isPlainGroupClass());
    const NoteBoardTool *notes = noteBoard();
    if (noteBoardType && notes->panel()) {
        if (notes->areaShown() && m_slideFrame)
            x = m_slideFrame->mapToGlobal(QPoint((m_slideFrame->width() - bar.width()) / 2, 0)).x();
        else if (m_contentFrame)
            x = m_contentFrame->mapToGlobal(QPoint((m_contentFrame->width() - bar.width()) / 2, 0))
                        .x();
    }
    m_slideControlBarContainer->move(x, place.y());
    if (isDetailLog())
        qCInfo(lcClassBoard).nospace()
                << "resize-hint:TeacherClassBoard::slideControlBar:global:x:" << x
                << ",y:" << place.y();
}

void TeacherClassBoard::adjustCoursewarePreviewSizePos()
{
    if (!m_slideFrame || !m_coursewarePreviewFrame)
        return;
    QRect area(globalTopLeft(m_slideFrame), m_slideFrame->size());
    if (const QWidget *notes = noteBoard()->shownPanel()) {
        area.moveTop(globalTopLeft(notes).y());
        area.setHeight(notes->height());
    }
    m_coursewarePreviewFrame->setGeometry(area);
}

void TeacherClassBoard::adjustCoursewareNotesSizePos()
{
    if (!m_slideFrame || !m_coursewareNotesFrame)
        return;
    const QWidget *bottomFrame
            = noteBoard()->shownPanel() ? noteBoard()->shownPanel() : m_slideFrame;
    const int bottom = bottomFrame->mapToGlobal(QPoint(0, bottomFrame->height() - 1)).y();
    const int notesHeight = m_coursewareNotesFrame->height();
    const int slideX = globalTopLeft(m_slideFrame).x();
    const QRect area(slideX + kCoursewareNotesSideInset,
                     bottom - kCoursewareNotesBottomGap - notesHeight + 1,
                     m_slideFrame->width() - 2 * kCoursewareNotesSideInset,
                     notesHeight);
    m_coursewareNotesFrame->setGeometry(area);
}

void TeacherClassBoard::resizeWhiteboard()
{
    ClassBoard::resizeWhiteboard();
    if (m_shadowMask)
        shadowMaskMove();
    if (!m_refreshFrame)
        return;
    const QWidget *anchor = m_slideFrame && m_slideFrame->isVisible()
                                    ? m_slideFrame
                                    : static_cast<QWidget *>(m_coreVideoFrame);
    if (!anchor)
        return;
    m_refreshFrame->setGeometry(
            QRect(globalTopLeft(anchor), QSize(kRefreshFrameSide, kRefreshFrameSide)));
}

void TeacherClassBoard::resizeReplayFrame()
{
    if (!m_replayer)
        return;
    const bool largeRecordedClass = classboard::appMode() == AppModeLargeClass && m_currentClass
                                    && m_currentClass->recordMode == kLargeClassRecordMode;
    if (!largeRecordedClass) {
        ClassBoard::resizeReplayFrame();
        if (m_coreVideoFrame)
            m_coreVideoFrame->hide();
        return;
    }
    m_replayer->setGeometry(largeClassReplayRect(size()));
    if (m_exploreFrame)
        dockSidePanelInReplayer();
    if (m_slideFrame)
        m_slideFrame->hide();
    if (m_coreVideoFrame)
        m_coreVideoFrame->hide();
    if (m_whiteBoardPanel)
        m_whiteBoardPanel->hide();
}

void TeacherClassBoard::dockSidePanelInReplayer()
{
    // The replayer's overlay lies over the replay: the panel goes into it.
    QWidget *host = m_replayer->maskFrame() ? m_replayer->maskFrame() : m_replayer;
    m_exploreFrame->setParent(host);
    const int playerWidth = m_replayer->width();
    const int panelLeft = int(0.75f * playerWidth);
    const int panelWidth = int(playerWidth - 0.75f * playerWidth);
    m_exploreFrame->setGeometry(panelLeft, 0, panelWidth, m_replayer->height());
    m_exploreFrame->setFixedWidth(panelWidth);
    m_exploreFrame->show();
    m_replayer->setControlContentMargins(0, 0, panelWidth, 0);

    const QString labelName = QStringLiteral("largeClassTeacherNameLabel");
    auto *nameLabel = host->findChild<QLabel *>(labelName);
    if (!nameLabel) {
        nameLabel = new QLabel(host);
        nameLabel->setObjectName(labelName);
        nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        nameLabel->setStyleSheet(QStringLiteral("background:transparent; color: white;"));
    }
    const QSize labelSize(panelWidth - 20, 20);
    nameLabel->setFixedSize(labelSize);
    nameLabel->setGeometry(QRect(QPoint(panelLeft + 10, int(0.75f * panelWidth - 30)), labelSize));
    const User *self = classboard::currentUser();
    nameLabel->setText(self ? self->name : QString());
    nameLabel->show();

    // The toasts keep to the left of the panel; the shift is set, not added
    // up, so that repeated layouts leave it where it is.
    shiftToasts(-panelWidth / 2);
}

void TeacherClassBoard::shiftToasts(int shift)
{
    ToastTipManager::instance()->updatePaddingLeft(shift - m_toastShift);
    m_toastShift = shift;
}

QRect TeacherClassBoard::largeClassReplayRect(const QSize &board)
{
    // The largest 16:9 area whose height is a multiple of 9, centred.
    for (int height = board.height() / 9 * 9; height > 0; height -= 9) {
        const int width = height / 9 * 16;
        if (width <= board.width())
            return QRect((board.width() - width) / 2, (board.height() - height) / 2, width, height);
    }
    return QRect();
}
