#include "view/classboard/studentclassboard.h"
#include "adapter/streamcontext.h"

#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/imsession.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/largeclasslinemanager.h"
#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "controller/handsuphandler.h"
#include "controller/streamtalkerwatch.h"
#include "controller/upplatformlistmanager.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/note_board/noteboardtool.h"
#include "modules/red_packet/redpackettool.h"
#include "notificationcenter.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/classboardcontentlayoutpolicy.h"
#include "view/classboard/smallclassgroupwidget.h"
#include "view/common/animationbutton.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/common/windowshape.h"
#include "view/dialog/confirmdialog.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exploreframe/exploreframe.h"
#include "view/mainwindow.h"
#include "view/onlinetest/onlinetesttool.h"
#include "view/previewframe/corevideoframe.h"
#include "view/replayer/replayer.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/shadowmask.h"
#include "view/timer/timertool.h"
#include "view/watermask/drawnwatermark.h"
#include "view/watermask/watermarkframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

namespace {

// The students' button column at the board's right edge.
const int kColumnWidth = 65;
const QSize kColumnButtonSize(55, 55);
const int kHandsUpTipGap = 4;
const int kGroupWidgetMargin = 10;
const int kGroupWidgetTop = 170;
const int kGroupToastMs = 3000;
// A recording that shows the side panel beside the class area.
const int kRecordModeWithSidePanel = 4;

const QString kHandsUpTipStyle = QStringLiteral(
        "QLabel{background-color:rgba(0,0,0,153);color:#ffffff;font-size:14px;border-radius:6px;}");
const QString kControlButtonStyle
        = QStringLiteral("QPushButton {background-color: transparent; border: none; "
                         "image: url(':/icon/lu_images/%1');} "
                         "QPushButton:hover{image: url(':/icon/lu_images/%2')} "
                         "QToolTip{background-color:white;color:black;}");

QString tip(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

bool isAppMode(int mode)
{
    return classboard::appMode() == mode;
}

bool inLargeGroupClass()
{
    const ClientContext *context = ClientContext::clientContext;
    return isAppMode(AppModeSmallClass) && context
           && context->smallClassMode == QLatin1String("largeGroupClass");
}

bool selfIs(bool (User::*role)() const)
{
    const User *self = classboard::currentUser();
    return self && (self->*role)();
}

const SmallClassGroup *ownGroup()
{
    const User *self = classboard::currentUser();
    return self ? SmallClassGroupManager::instance()->getGroupByStudentId(self->id) : nullptr;
}

// A 55 x 55 flat button of the column.
QPushButton *createColumnButton(QWidget *parent,
                                const char *objectName,
                                const char *tipKey,
                                const QString &styleSheet)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFlat(true);
    button->setFixedSize(kColumnButtonSize);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setToolTip(tip(tipKey));
    button->setStyleSheet(styleSheet);
    return button;
}

void placeInColumn(QWidget *widget, int width, int y)
{
    if (widget)
        widget->move(width - kColumnWidth, y);
}

bool isShown(const QWidget *widget)
{
    return widget && !widget->isHidden();
}

} // namespace

StudentClassBoard::StudentClassBoard(QWidget *parent)
    : ClassBoard(parent)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    connect(m_webOnlineTest,
            &WebOnlineTest::signal_startTest,
            this,
            &StudentClassBoard::onOnlineTestStarted);
    connect(m_webOnlineTest,
            &WebOnlineTest::signal_stopTest,
            this,
            &StudentClassBoard::onOnlineTestStoped);
    connect(m_webOnlineTest,
            &WebOnlineTest::signal_closeDialog,
            this,
            &StudentClassBoard::onOnlineTestCloseDialog);
    connect(m_webOnlineTest,
            &WebOnlineTest::signal_ForciblyStopRPInteraction,
            this,
            &StudentClassBoard::onForciblyStopRPInteraction);
    connect(m_webOnlineTest,
            &WebOnlineTest::signal_delayCloseDialog,
            this,
            &StudentClassBoard::onOnlineTestDelayCloseDialog);
    if (StreamSession *session = StreamContext::streamSession)
        connect(session,
                &StreamSession::signal_screenshareCommand,
                this,
                &StudentClassBoard::slot_screenshareCommand,
                Qt::UniqueConnection);
}

StudentClassBoard::~StudentClassBoard()
{
    m_destroying = true;
    if (m_streamTalkPromptTimerId > 0)
        killTimer(m_streamTalkPromptTimerId);
    m_streamTalkerPingAcker.reset();
    m_handsUpHandler.reset();
}

// --- Set-up ---

void StudentClassBoard::setup()
{
    if (m_isSetup)
        return;
    ClassBoard::setup();
    if (isAppMode(AppModeLargeClass)) {
        m_largeClassFrame = new FrameBase(this);
        m_largeClassFrame->setObjectName(QStringLiteral("largeClassFrame"));
        // Over the class's video: without a compositor it is cut to the
        // panel, the streamer's name and the watermark's text.
        translucency::makeTranslucent(m_largeClassFrame, translucency::Fallback::DrawnShape);
        m_largeClassFrame->SetTrackVisible(true, false);
        setLargeClassWatermark();
    }
    connectSetupSignals();
    if (m_currentClass && m_currentClass->sameCity)
        redPacketDialogSetup();
    if (isAppMode(AppModeSmallClass))
        connect(SmallClassGroupManager::instance(),
                &SmallClassGroupManager::signal_showGroupToast,
                this,
                &StudentClassBoard::slot_showGroupToast);
    if (!m_upplatformListManager)
        m_upplatformListManager = QSharedPointer<UpplatformListManager>::create(m_playerEntries);
    m_upplatformListManager->enter();
    if (ImSession *session = ImSession::imSession)
        connect(session,
                &ImSession::signal_onRecievedUnKnownCmd,
                this,
                &StudentClassBoard::slot_onRecievedUnKnownCmd);
    const User *self = classboard::currentUser();
    UserManager *users = UserManager::soleInstance;
    if (UserState *own = self && users ? users->getUserState(self->id) : nullptr)
        connect(own,
                &UserState::signal_userAuthorizedCoursware,
                this,
                &StudentClassBoard::slot_authorizedCourswareChanged,
                Qt::UniqueConnection);
}

void StudentClassBoard::connectSetupSignals()
{
    ImSession *session = ImSession::imSession;
    NotificationCenter *hub = NotificationCenter::instance();
    if (session) {
        connect(session,
                &ImSession::signal_onSetScribbleColor,
                this,
                &StudentClassBoard::onSetScribbleColor);
        connect(session,
                &ImSession::signal_onSetSlideVisible,
                this,
                &StudentClassBoard::onSetSlideVisible);
    }
    connect(m_webOnlineTest,
            &WebOnlineTest::signal_ReadyNty,
            this,
            &StudentClassBoard::onRedReadyHandle);
    if (session) {
        connect(session,
                &ImSession::signal_onRecivedOnlineDocCmd,
                this,
                &StudentClassBoard::onRecivedOnlineDocCmd);
        connect(session,
                &ImSession::signal_largeClassSignIn,
                this,
                &StudentClassBoard::onLargeClassSignIn);
        connect(session,
                &ImSession::signal_largeClassSignOut,
                this,
                &StudentClassBoard::onLargeClassSignOut);
        connect(session,
                &ImSession::signal_onRecievedTimerCmd,
                this,
                &StudentClassBoard::onRecievedTimerCmd);
        connect(session,
                &ImSession::signal_onRecievedResponderCmd,
                this,
                &StudentClassBoard::onRecievedResponderCmd);
    }
    if (isAppMode(AppModeLargeClass))
        connect(hub,
                &NotificationCenter::signal_changeStreamService,
                this,
                &StudentClassBoard::onChangeStreamCDN);
    connect(hub,
            &NotificationCenter::signal_controlUserStream,
            this,
            &StudentClassBoard::onControlUserStream);
    connect(hub,
            &NotificationCenter::signal_TeacherOffLine,
            this,
            &StudentClassBoard::onTeacherOffline);
    connect(hub,
            &NotificationCenter::signal_TeacherJoin,
            this,
            &StudentClassBoard::onTeacherOnline);
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_playErrorOfLargeClass,
            this,
            &StudentClassBoard::onLargeClassPlayError);
    if (session)
        connect(session,
                &ImSession::signal_workingSpace,
                this,
                &StudentClassBoard::updateWorkingspace);
    if (LargeClassLineManager *lines = LargeClassLineManager::soleInstance)
        connect(lines,
                &LargeClassLineManager::signal_playStatus,
                this,
                &StudentClassBoard::onLargeClassPlayStatus);
    if (session)
        connect(session,
                &ImSession::signal_onRecievedDiceCmd,
                this,
                &StudentClassBoard::onRecievedDiceCmd);
    if (session)
        connect(session,
                &ImSession::signal_onReceivedClassToolCmd,
                this,
                &StudentClassBoard::onReceivedClassToolCmd);
}

void StudentClassBoard::setupWithoutCreate()
{
    ClassBoard::setupWithoutCreate();
    if (m_upplatformListManager)
        m_upplatformListManager->enter();
}

void StudentClassBoard::setLargeClassWatermark()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !m_largeClassFrame)
        return;
    QString text;
    int seconds = 0;
    context->getWatermarkInfo(text, seconds);
    if (text.isEmpty() || m_largeClassWatermark)
        return;
    // The page's clear pixels need a compositor; without one the frame is
    // cut to what it draws, and only drawn text can be cut to.
    if (translucency::compositorRunning()) {
        auto *page = new WatermarkFrame(m_largeClassFrame);
        page->setWatermark(text, seconds);
        m_largeClassWatermark = page;
    } else {
        auto *drawn = new DrawnWatermark(m_largeClassFrame);
        drawn->setWatermark(text, seconds);
        drawn->lower();
        m_largeClassWatermark = drawn;
    }
    m_largeClassWatermark->setObjectName(QStringLiteral("largeClassWatermark"));
}

// --- The content frame and the buttons ---

QWidget *StudentClassBoard::createContentFrame()
{
    QWidget *content = ClassBoard::createContentFrame();
    createStudentButtons();
    createRefreshFrame();
    return content;
}

void StudentClassBoard::createStudentButtons()
{
    const bool groupClass = isAppMode(AppMode1vsN) || isAppMode(AppModeSmallClass);
    if (!groupClass)
        return;
    const bool student = selfIs(&User::isStudent);
    if (student && !inLargeGroupClass()) {
        m_handsUpButton = createHandsUpButton();
        m_handsUpButton->hide();
        m_handsUpTipLabel = new QLabel(this);
        m_handsUpTipLabel->setObjectName(QStringLiteral("handsUpTipLabel"));
        m_handsUpTipLabel->hide();
        m_handsUpTipLabel->setStyleSheet(kHandsUpTipStyle);
        m_handsUpTipLabel->setFixedSize(90, 32);
        m_handsUpTipLabel->setText(tip("handsUpTip"));
        m_handsUpTipLabel->setAlignment(Qt::AlignCenter);
    }
    if (student && isAppMode(AppModeSmallClass)) {
        const bool groups = !SmallClassGroupManager::instance()->getGroupIds().isEmpty();
        m_studentRankButton = createStudentRankButton();
        m_studentRankButton->setVisible(groups);
        // Made on the board at once: made alone, a group already known would
        // show it as a window of its own for a moment.
        m_smallClassGroupWidget = new SmallClassGroupWidget(this);
        m_smallClassGroupWidget->setVisible(groups);
    }
    if (student || selfIs(&User::isAssistant)) {
        m_studentChatButton = createStudentChatButton();
        m_studentChatButton->hide();
    }
    if (student) {
        m_studentSaveBlackboardButton = createStudentSaveBlackboardButton();
        m_studentSaveBlackboardButton->hide();
        m_studentSaveBlackboardButton->raise();
    }
}

AnimationButton *StudentClassBoard::createHandsUpButton()
{
    auto *button = new AnimationButton(this);
    button->setObjectName(QStringLiteral("HandsUpButton"));
    button->setFixedSize(kColumnButtonSize);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setToolTip(tip("studenthand"));
    button->setStyleSheet(QStringLiteral(
            "#HandsUpButton { image:url(':/icon/images/icon_handsup_normal.png'); border: none;} "
            "QToolTip{background-color:white;color:black;}"));
    connect(button, &QPushButton::pressed, this, &StudentClassBoard::handsUpBtnPress);
    connect(button, &QPushButton::released, this, &StudentClassBoard::handsUpBtnRelease);
    return button;
}

QPushButton *StudentClassBoard::createStudentRankButton()
{
    QPushButton *button = createColumnButton(
            this,
            "student_rank_button",
            "smallClassLeaderboard",
            QStringLiteral(
                    "#student_rank_button{border-image:url(:/icon/images/"
                    "student_ranking_list_btn_normal.png);background-repeat: none;"
                    "background-position: center;}QToolTip{background-color:white;color:black; "
                    "border:none;}#student_rank_button:hover{border-image:url(:/icon/images/"
                    "student_ranking_list_btn_hover.png);}#student_rank_button:pressed{"
                    "border-image:url(:/icon/images/student_ranking_list_btn_normal.png);}"));
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, &StudentClassBoard::slot_studentRankButtonClicked);
    connect(SmallClassGroupManager::instance(),
            &SmallClassGroupManager::signal_updateGroup,
            this,
            &StudentClassBoard::slot_updateGroupInfo);
    return button;
}

QPushButton *StudentClassBoard::createStudentChatButton()
{
    QPushButton *button = createColumnButton(
            this,
            "studentChatButton",
            "studentChat",
            QStringLiteral(
                    "#studentChatButton{background-image:url(:/icon/images/"
                    "student_chat_btn_nomarl.png);background-repeat: none;background-position: "
                    "center;}QPushButton{background-color:transparent; border:none;}QToolTip{"
                    "background-color:white;color:black;}#studentChatButton:hover{"
                    "background-image:url(:/icon/images/student_chat_btn_hover.png);}"
                    "#studentChatButton:pressed{background-image:url(:/icon/images/"
                    "student_chat_btn_nomarl.png);}"));
    auto *layout = new QHBoxLayout(button);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_unreadChatMsgLabel = new QLabel(button);
    m_unreadChatMsgLabel->setObjectName(QStringLiteral("unreadChatMsgLabel"));
    m_unreadChatMsgLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_unreadChatMsgLabel->setAttribute(Qt::WA_TranslucentBackground, false);
    m_unreadChatMsgLabel->setFixedHeight(16);
    m_unreadChatMsgLabel->setMinimumWidth(16);
    m_unreadChatMsgLabel->setStyleSheet(QStringLiteral(
            "#unreadChatMsgLabel { border:none; border-radius:8px; background-color: #ff4d44; "
            "color:white;font-size:10px;padding-left:2px;padding-right:2px;}"));
    m_unreadChatMsgLabel->setAlignment(Qt::AlignCenter);
    m_unreadChatMsgLabel->hide();
    layout->addWidget(m_unreadChatMsgLabel, 0, Qt::AlignRight | Qt::AlignTop);
    connect(button, &QPushButton::clicked, this, &StudentClassBoard::slot_studentChatBtnPressed);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_unreadMsgChanged,
            this,
            &StudentClassBoard::slot_unreadMsgChanged);
    return button;
}

QPushButton *StudentClassBoard::createStudentSaveBlackboardButton()
{
    QPushButton *button = createColumnButton(
            this,
            "studentSaveBlackBoardButton",
            "studentSaveBlackBoard",
            QStringLiteral(
                    "#studentSaveBlackBoardButton{background-image:url(:/icon/images/"
                    "student_save_blackborad_btn_normal.png);background-repeat: none;"
                    "background-position: center;}QPushButton{background-color:transparent; "
                    "border:none;}QToolTip{background-color:white;color:black;}"
                    "#studentSaveBlackBoardButton:hover{background-image:url(:/icon/images/"
                    "student_save_blackborad_btn_hover.png);}#studentSaveBlackBoardButton:pressed{"
                    "background-image:url(:/icon/images/"
                    "student_save_blackborad_btn_normal.png);}"));
    connect(button,
            &QPushButton::clicked,
            this,
            &StudentClassBoard::slot_studentSaveBlackboardBtnPressed);
    return button;
}

QPushButton *StudentClassBoard::createControlButton(const QString &name,
                                                    const QSize &size,
                                                    const QString &normalImage,
                                                    const QString &hoverImage,
                                                    const QString &toolTip)
{
    auto *button = new QPushButton(this);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(size);
    button->setToolTip(toolTip);
    button->setStyleSheet(kControlButtonStyle.arg(normalImage, hoverImage));
    return button;
}

void StudentClassBoard::createRefreshFrame()
{
    // A tracked frame is a tool window of its own: the board owns it.
    m_refreshFrame = new FrameBase(this);
    m_refreshFrame->setObjectName(QStringLiteral("refreshFrame"));
    translucency::makeTranslucent(m_refreshFrame, translucency::Fallback::Background);
    m_refreshFrame->SetTrackVisible(true, false);
    WindowShape::follow(m_refreshFrame);
    hideRefreshFrame();
    QPushButton *refresh = createControlButton(QStringLiteral("refreshSlide"),
                                               QSize(20, 20),
                                               QStringLiteral("sliderefresh"),
                                               QStringLiteral("sliderefresh"),
                                               tip("refreshSlide"));
    refresh->setParent(m_refreshFrame);
    connect(refresh, &QPushButton::clicked, this, &StudentClassBoard::slot_btnRefresh);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(refresh, 0, Qt::AlignTop);
    layout->addStretch();
    m_refreshFrame->setLayout(layout);
}

void StudentClassBoard::showSaveBlackBoardButton(bool show)
{
    if (!m_studentSaveBlackboardButton || !selfIs(&User::isStudent))
        return;
    m_studentSaveBlackboardButton->setVisible(show);
    m_studentSaveBlackboardButton->raise();
}

void StudentClassBoard::hideRefreshFrame()
{
    if (!m_refreshFrame)
        return;
    m_refreshFrame->hide();
    if (m_shadowMask)
        m_shadowMask->hideShadowMask();
}

QWidget *StudentClassBoard::getToolFrame() const
{
    return m_refreshFrame;
}

SlideAdapter *StudentClassBoard::getCurrentDocAdapter() const
{
    return m_currentDocAdapter;
}

QWidget *StudentClassBoard::getToolParentWidget() const
{
    if (m_isScreenSharing && m_coreVideoFrame)
        return m_coreVideoFrame;
    if (isAppMode(AppModeLargeClass))
        return m_contentFrame;
    return MainWindow::mainWindow;
}

void StudentClassBoard::attacheExploreFrame(ExploreFrame *exploreFrame,
                                            FloatExploreFrame *floatFrame)
{
    if (!isAppMode(AppModeLargeClass)) {
        ClassBoard::attacheExploreFrame(exploreFrame, floatFrame);
        return;
    }
    // The large-class layout places the side panel itself.
    m_exploreFrame = exploreFrame;
    m_floatExploreFrame = floatFrame;
}

void StudentClassBoard::createImSession()
{
    ClassBoard::createImSession();
}

void StudentClassBoard::registeImSession()
{
    ClassBoard::registeImSession();
}

void StudentClassBoard::unRegisteImSession()
{
    ClassBoard::unRegisteImSession();
}

// --- Group badge, refresh and working space ---

void StudentClassBoard::slot_updateGroupInfo()
{
    const bool grouped = ownGroup() != nullptr;
    if (m_studentRankButton)
        m_studentRankButton->setVisible(grouped);
    if (!m_smallClassGroupWidget)
        return;
    if (grouped)
        m_smallClassGroupWidget->slot_updateGroupInfo();
    else
        m_smallClassGroupWidget->hide();
}

void StudentClassBoard::slot_showGroupToast()
{
    if (const SmallClassGroup *group = ownGroup())
        makeToast(ToastTip_Auto, tip("joinGroup").arg(group->groupName), kGroupToastMs);
}

void StudentClassBoard::slot_btnRefresh()
{
    if (!m_currentDocAdapter)
        return;
    showShadowMask(true);
    const QSharedPointer<SlideAdapter> adapter = keptAdapter(m_currentDocAdapter);
    if (!adapter)
        return;
    adapter->refresh();
    adapter->toPage(m_currentPageIndex, m_currentStepIndex);
    if (m_currentPageIndex >= 0)
        adapter->scrollByRate(m_currentScrollRate, m_currentPageIndex);
}

void StudentClassBoard::updateWorkingspace(int width, int height)
{
    qCInfo(lcClassBoard).noquote().nospace()
            << "StudentClassBoard::updateWorkingsapce: width=" << width << ",height=" << height;
    if (width == m_workingSpaceWidth && height == m_workingSpaceHeight)
        return;
    m_workingSpaceWidth = width;
    m_workingSpaceHeight = height;
    ajustClassBoradContentSizeAndPos();
}

void StudentClassBoard::windowStateChanged(Qt::WindowStates windowState)
{
    ClassBoard::windowStateChanged(windowState);
    if (!windowState.testFlag(Qt::WindowMaximized))
        return;
    // The timer window a command made while the window was minimised.
    if (TimerTool *tool = timer())
        tool->showWindow();
    if (getCurrentClassStatus() == 2)
        applyScribbleFrameVisibility();
}

// --- Layout ---

void StudentClassBoard::resizeEvent(QResizeEvent *event)
{
    qCInfo(lcClassBoard) << "resize-hint:StudentClassBoard::resizeEvent";
    ClassBoard::resizeEvent(event);
}

void StudentClassBoard::contentFrameResized()
{
    qCInfo(lcClassBoard) << "resize-hint:StudentClassBoard::contentFrameResized";
    if (isExitingApp()) {
        qCInfo(lcClassBoard) << "StudentClassBoard::contentFrameResized:already exit app";
        return;
    }
    ClassBoard::contentFrameResized();
    adjustBtnsSizePos();
    if (isAppMode(AppModeLargeClass))
        resizeLargeClassLayout();
    redPacket()->fitGameToCourseArea(*this);
}

void StudentClassBoard::adjustBtnsSizePos()
{
    const QWidget *content = m_contentFrame ? m_contentFrame : this;
    const int width = content->width();
    const int height = content->height();
    // The column fills from the bottom; hidden buttons leave no gap above
    // the chat button.
    placeInColumn(m_handsUpButton, width, height - kColumnWidth);
    if (m_handsUpButton && m_handsUpTipLabel) {
        const int tipX = width - kColumnWidth - kHandsUpTipGap - m_handsUpTipLabel->width();
        const int tipY = (height - kColumnWidth)
                         + (m_handsUpButton->height() - m_handsUpTipLabel->height()) / 2;
        m_handsUpTipLabel->move(tipX, tipY);
    }
    placeInColumn(m_studentChatButton, width, height - 2 * kColumnWidth);
    int slot = isShown(m_studentChatButton) ? 2 : 1;
    placeInColumn(
            m_studentSaveBlackboardButton, width, height - kColumnWidth - kColumnWidth * slot);
    if (isShown(m_studentSaveBlackboardButton))
        ++slot;
    placeInColumn(m_studentRankButton, width, height - kColumnWidth - kColumnWidth * slot);
    if (m_smallClassGroupWidget)
        m_smallClassGroupWidget->move(width - m_smallClassGroupWidget->width() - kGroupWidgetMargin,
                                      kGroupWidgetTop);
}

void StudentClassBoard::resizeLargeClassLayout()
{
    const QRect area = largeClassArea(size());
    if (m_coreVideoFrame) {
        if (m_contentHLayout)
            m_contentHLayout->removeWidget(m_coreVideoFrame);
        m_coreVideoFrame->move(area.topLeft());
        m_coreVideoFrame->setFixedSize(area.size());
        qCInfo(lcClassBoard).nospace()
                << "resize-hint:resizeLargeClassLayout:coreVideoFrame size:w:" << area.width()
                << ",h:" << area.height() << ",x:" << area.x() << ",y:" << area.y();
        if (m_largeClassFrame)
            placeLargeClassFrame();
    }
    const double stageWidth = 0.75 * area.width();
    const int stage = int(stageWidth);
    const int panel = int(area.width() - stageWidth);
    if (m_slideFrame) {
        if (m_contentHLayout)
            m_contentHLayout->removeWidget(m_slideFrame);
        m_slideFrame->setFixedSize(int(2 * area.x() + stageWidth), area.height());
    }
    if (m_exploreFrame) {
        if (!m_largeClassFrame) {
            resizeMaskFrame();
            return;
        }
        if (m_contentHLayout)
            m_contentHLayout->removeWidget(m_exploreFrame);
        m_exploreFrame->setParent(m_largeClassFrame);
        m_exploreFrame->setGeometry(stage, 0, panel, area.height());
        m_exploreFrame->setFixedWidth(panel);
        m_exploreFrame->show();
    }
    if (m_largeClassFrame) {
        placeActorNameLabel(stage, panel);
        if (m_largeClassWatermark)
            m_largeClassWatermark->resize(stage, m_largeClassFrame->height());
    }
    if (m_exploreFrame && m_largeClassFrame)
        shiftToastsLeft(m_exploreFrame->width() / 2);
    resizeMaskFrame();
}

void StudentClassBoard::shiftToastsLeft(int shift)
{
    // The toast manager adds every shift it is given: only the change goes,
    // so that repeated layouts keep the stack where one would put it.
    ToastTipManager::instance()->updatePaddingLeft(m_toastShift - shift);
    m_toastShift = shift;
}

QRect StudentClassBoard::largeClassArea(const QSize &board)
{
    int height = board.height() / 9 * 9;
    int width = height / 9 * 16;
    while (width > board.width() && height > 0) {
        height -= 9;
        width -= 16;
    }
    return QRect((board.width() - width) / 2, (board.height() - height) / 2, width, height);
}

void StudentClassBoard::placeLargeClassFrame()
{
    m_largeClassFrame->setFixedSize(m_coreVideoFrame->size());
    QPoint position = m_coreVideoFrame->pos();
    if (m_largeClassFrame->isWindow())
        position = mapToGlobal(position);
    m_largeClassFrame->move(position);
    m_largeClassFrame->show();
    qCInfo(lcClassBoard).nospace()
            << "resize-hint:resizeLargeClassLayout:largeClassControlFrame size:w:"
            << m_largeClassFrame->width() << ",h:" << m_largeClassFrame->height()
            << ",pos:" << m_largeClassFrame->pos();
}

void StudentClassBoard::placeActorNameLabel(int stage, int panel)
{
    if (!m_largeClassActorNameLabel) {
        m_largeClassActorNameLabel = new QLabel(m_largeClassFrame);
        m_largeClassActorNameLabel->setObjectName(QStringLiteral("largeClassActorNameLabel"));
        // The streamer's name comes from the room: never markup.
        m_largeClassActorNameLabel->setTextFormat(Qt::PlainText);
        m_largeClassActorNameLabel->setAlignment(Qt::AlignLeft);
        m_largeClassActorNameLabel->setStyleSheet(
                QStringLiteral("background:transparent; color: white;"));
    }
    m_largeClassActorNameLabel->setFixedSize(panel - 20, 20);
    m_largeClassActorNameLabel->setGeometry(stage + 6, int(0.75 * panel - 22), panel - 20, 20);
}

QPoint StudentClassBoard::largeClassFramePos() const
{
    const QPoint position = m_largeClassFrame->pos();
    return m_largeClassFrame->isWindow() ? mapFromGlobal(position) : position;
}

QSize StudentClassBoard::largeClassStageSize() const
{
    // The side panel lies over the frame's right part: a notice centred on
    // the whole frame ran on under it.
    QSize size = m_largeClassFrame->size();
    if (m_exploreFrame && m_exploreFrame->parentWidget() == m_largeClassFrame
        && !m_exploreFrame->isHidden())
        size.setWidth(m_exploreFrame->x());
    return size;
}

void StudentClassBoard::resizeMaskFrame()
{
    if (!isAppMode(AppModeLargeClass)) {
        ClassBoard::resizeMaskFrame();
        return;
    }
    if (!m_largeClassFrame)
        return;
    if (m_contentMaskFrame)
        m_contentMaskFrame->setGeometry(QRect(largeClassFramePos(), largeClassStageSize()));
    auto *header = findChild<QFrame *>(QStringLiteral("teacherHeaderMaskFrame"));
    if (!header)
        return;
    const int width
            = m_exploreFrame ? m_exploreFrame->width() : int(0.25 * m_largeClassFrame->width());
    const int height = int(0.75 * width);
    header->setFixedSize(width, height);
    if (auto *icon = header->findChild<QToolButton *>(QStringLiteral("teacherHeaderMaskFrameIcon")))
        icon->move((width - icon->width()) / 2, (height - icon->height()) / 2);
}

void StudentClassBoard::resizeReplayFrame()
{
    if (!isAppMode(AppModeLargeClass)) {
        ClassBoard::resizeReplayFrame();
        return;
    }
    if (!m_replayer || !m_largeClassFrame)
        return;
    const QPoint position = largeClassFramePos();
    if (m_currentClass && m_currentClass->recordMode == kRecordModeWithSidePanel) {
        m_replayer->setGeometry(QRect(position, m_largeClassFrame->size()));
        if (m_exploreFrame)
            placeSidePanelOverReplay();
        if (m_largeClassActorNameLabel && !m_currentClass->teacherName.isEmpty())
            m_largeClassActorNameLabel->setText(m_currentClass->teacherName);
    } else {
        m_replayer->setGeometry(position.x(),
                                position.y(),
                                int(0.75 * m_largeClassFrame->width()),
                                m_largeClassFrame->height());
    }
    if (m_coreVideoFrame)
        m_coreVideoFrame->hide();
}

void StudentClassBoard::placeSidePanelOverReplay()
{
    const double replayWidth = m_replayer->width();
    const int panelWidth = int(replayWidth - 0.75 * replayWidth);
    // The replayer's overlay lies over the replay: the panel goes into it.
    m_exploreFrame->setParent(m_replayer->maskFrame() ? m_replayer->maskFrame() : m_replayer);
    m_exploreFrame->setGeometry(int(0.75 * replayWidth), 0, panelWidth, m_replayer->height());
    m_exploreFrame->setFixedWidth(panelWidth);
    m_exploreFrame->show();
    m_replayer->setControlContentMargins(0, 0, panelWidth, 0);
}

void StudentClassBoard::resizeWhiteboard()
{
    ClassBoard::resizeWhiteboard();
    if (m_shadowMask)
        shadowMaskMove();
    if (m_refreshFrame) {
        QWidget *course = isShown(m_slideFrame) ? m_slideFrame : m_coreVideoFrame;
        if (course)
            m_refreshFrame->setGeometry(QRect(course->mapToGlobal(QPoint(0, 0)), course->size()));
    }
    ExercisesManager::instance()->resizeSmallView();
}

void StudentClassBoard::adjustCurrentDocSizePos()
{
    qCInfo(lcClassBoard) << "resize-hint:StudentClassBoard::adjustCurrentDocSizePos";
    if (m_currentDocAdapter)
        m_currentDocAdapter->resize(nullptr);
}

QSharedPointer<SlideAdapter> StudentClassBoard::keptAdapter(const SlideAdapter *adapter) const
{
    for (const QSharedPointer<SlideAdapter> &kept : m_slideAdapters)
        if (kept.data() == adapter)
            return kept;
    return {};
}

// --- Leaving the class room ---

void StudentClassBoard::reset()
{
    ExercisesManager::instance()->doDisConnectExternal(this);
    reportStudentOffStage();
    if (m_upplatformListManager)
        m_upplatformListManager->reset();

    m_currentPageIndex = -1;
    m_currentStepIndex = -1;
    m_currentScrollRate = 0;
    hideRefreshFrame();

    // Lowered directly: pressing once more would announce the hand again
    // just before it is cleared.
    if (m_handsUpHandler) {
        m_handsUpHandler->reset();
        m_handsUpHandler.reset();
    }

    ClassBoard::reset();

    resetCoHostPrompt();

    detachAdapterFromSlide(m_currentDocAdapter);
    m_slideAdapters.clear();
    m_currentDocAdapter = nullptr;
    m_teacherId.clear();
    m_simulatingMouseEvent = false;
    m_workingSpaceWidth = 0;
    m_workingSpaceHeight = 0;
    m_authorizedStreamType = StreamType_None;
    onlineTest()->forgetTest();

    if (m_handsUpButton)
        m_handsUpButton->hide();
    if (m_studentRankButton)
        m_studentRankButton->hide();

    const User *self = classboard::currentUser();
    if (self && UserManager::soleInstance)
        UserManager::soleInstance->resetUserState(self->id);

    resetLargeClassView();
    noteBoard()->forgetTeacherCanvas();
}

void StudentClassBoard::resetCoHostPrompt()
{
    if (m_streamTalkPromptTimerId > 0) {
        killTimer(m_streamTalkPromptTimerId);
        m_streamTalkPromptTimerId = 0;
    }
    m_streamTalkPromptCountdown = 0;
    if (m_streamTalkPromptDialog)
        m_streamTalkPromptDialog->close();
    m_streamTalkerPingAcker.reset();
}

void StudentClassBoard::resetLargeClassView()
{
    const ClientContext *context = ClientContext::clientContext;
    const bool largeClass = isAppMode(AppModeLargeClass);
    if (largeClass && m_currentClass && m_currentClass->needLianMai) {
        const bool backupMix = context
                               && context->getParameter(QStringLiteral("backupMixStream"))
                                          == QLatin1String("true");
        if (!backupMix || selfIs(&User::isStudent))
            changeToNormalLargeClassView();
    }
    m_largeClassStreamJson.clear();
    m_teacherScreenStreamUrl.clear();
    m_teacherCameraStreamUrl.clear();
    if (largeClass)
        stopLargeClass();
}

void StudentClassBoard::stopLargeClass()
{
    for (int *toastId : {&m_lineSwitchToastId, &m_playStatusToastId}) {
        if (*toastId > 0)
            closeToast(*toastId);
        *toastId = 0;
    }
    m_largeClassLineSwitching = false;
    if (LargeClassLineManager *lines = LargeClassLineManager::soleInstance)
        lines->reset();
}
