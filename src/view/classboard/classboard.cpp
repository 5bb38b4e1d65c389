#include "view/classboard/classboard.h"

#include "adapter/imsession/imsession.h"
#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "controller/remotedevicechecksession.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/authorize/authorizeimsession.h"
#include "modules/courswarejspenetrate/courswarejspenetrateimsession.h"
#include "modules/gathermode/gathermanager.h"
#include "modules/note_board/noteboardtool.h"
#include "modules/red_packet/redpacketimsession.h"
#include "scribble/windows/scribbleroom.h"
#include "setup/setupmanager.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/classboardcontentlayoutpolicy.h"
#include "view/classboard/playerentry.h"
#include "view/common/roomaccess.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exploreframe/exploreframe.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/headview/classboardactionframe.h"
#include "view/headview/classboardheaderbar.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"
#include "view/previewframe/videoholder.h"
#include "view/replayer/replayer.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/shadowmask.h"
#include "view/scribbleviews/slavewhiteboardpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcClassBoard, "classdesk.view.classboard")

namespace classboard {

bool isSmallClassMode(const char *mode)
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->appMode == AppModeSmallClass
           && context->getParameter(QStringLiteral("smallClassMode")) == QLatin1String(mode);
}

bool backupMixStreamOn()
{
    const ClientContext *context = ClientContext::clientContext;
    return context
           && context->getParameter(QStringLiteral("backupMixStream")) == QLatin1String("true");
}

void showUnreadCount(QLabel *badge, int count)
{
    constexpr int kShownMax = 99;
    if (!badge)
        return;
    if (count <= 0) {
        badge->clear();
        badge->hide();
        return;
    }
    badge->setText(count > kShownMax ? QStringLiteral("%1+").arg(kShownMax)
                                     : QString::number(count));
    badge->show();
}

bool isUnfinished(int status)
{
    return status == 1 || status == 2;
}

bool isPlainGroupClass()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return false;
    if (context->appMode == AppMode1vsN)
        return true;
    if (context->appMode != AppModeSmallClass)
        return false;
    const QString mode = context->getParameter(QStringLiteral("smallClassMode"));
    return mode != QLatin1String("partial") && mode != QLatin1String("super")
           && context->smallClassMode != QLatin1String("largeGroupClass");
}

} // namespace classboard

namespace {

// Measures the board again for the floating seats' arrangement whenever the
// slide frame's size changes, and lays the whiteboard over the frame again
// whenever it moves or changes size: the layout places the frame after the
// board was measured, and a whiteboard left at an older size would take
// positions against another page size than the other members' boards.
class SlideFrameResizeWatcher : public QObject
{
public:
    SlideFrameResizeWatcher(QObject *parent, std::function<void()> placed)
        : QObject(parent)
        , m_placed(std::move(placed))
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            FloatPreviewAutoAdjustMgr::instance()->resetSliderFrameSize();
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            m_placed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_placed;
};

// Calls back whenever the watched object gets one of the given events.
class ClassBoardEventWatcher : public QObject
{
public:
    ClassBoardEventWatcher(QObject *parent,
                           QVector<QEvent::Type> types,
                           std::function<void()> callback)
        : QObject(parent)
        , m_types(std::move(types))
        , m_callback(std::move(callback))
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_types.contains(event->type()))
            m_callback();
        return QObject::eventFilter(watched, event);
    }

private:
    QVector<QEvent::Type> m_types;
    std::function<void()> m_callback;
};

const int kShadowMaskMs = 2000;
const int kDefaultCoreSlideFrameWidth = 640;
const QMargins kActorsRowMargins(0, 6, 0, 6);

} // namespace

ClassBoard::ClassBoard(QWidget *parent)
    : QFrame(parent)
{
    m_webOnlineTest = new WebOnlineTest(this);
    if (ClientContext::clientContext) {
        m_classController = ClientContext::clientContext->classController;
        m_currentClass = ClientContext::clientContext->currentClass;
    }
    replaceScribbleRoom();
    connect(ExercisesManager::instance(),
            &ExercisesManager::signal_makePhoto,
            this,
            &ClassBoard::slot_makePhoto);
    connect(ExercisesManager::instance(),
            &ExercisesManager::signal_primaryCameraResolution,
            this,
            &ClassBoard::slot_primaryCameraResolution);
}

ClassBoard::~ClassBoard()
{
    m_destroying = true;
    // The in-class session keeps plain pointers to the modules.
    unRegisteImSession();
    // The played streams and the co-host holder are the board's; the seats
    // may be gone already, so nothing is handed back to them.
    qDeleteAll(std::exchange(m_playerEntries, {}));
    m_lianMaiHolder.reset();
}

void ClassBoard::setup()
{
    if (m_isSetup)
        return;
    connectClassLife();
    m_contentFrame = createContentFrame();
    m_contentLayoutPolicy = createContentLayoutPolicy();
    maskContentFrame(QStringLiteral("welcomeToClassRoom"));

    m_scribbleFrame = new ScribbleFrame(m_contentFrame);
    m_scribbleFrame->setup();
    m_scribbleFrame->raise();
    m_scribbleRoom->bindScribbleFrame(m_scribbleFrame);
    lendScribbleRoom(m_scribbleFrame);
    // A window of its own: it moves with the main window only when told.
    if (window() != this)
        window()->installEventFilter(new ClassBoardEventWatcher(
                m_scribbleFrame, {QEvent::Move}, [this] { resizeScribbleFrame(); }));
    connect(this,
            &ClassBoard::signal_scribbleRoomReplaced,
            m_whiteBoardPanel,
            &WhiteBoardPanel::setScribbleRoom);
    m_whiteBoardPanel->setScribbleRoom(m_scribbleRoom);
    connect(m_scribbleFrame,
            &ScribbleFrame::signal_switchScribbleMode,
            this,
            &ClassBoard::switchScribbleMode);
    // The room service relays a student's strokes only once the teacher's
    // client tells it the student may draw.
    if (UserManager::soleInstance)
        connect(UserManager::soleInstance,
                &UserManager::signal_authorizeRequested,
                this,
                [this](const QString &userId, bool authorize) {
                    if (m_scribbleRoom)
                        m_scribbleRoom->authorizeUser(userId, authorize);
                });
    connect(m_whiteBoardPanel,
            &WhiteBoardPanel::onScribbleCurrentDocIdChanged,
            m_scribbleFrame,
            &ScribbleFrame::scribbleContextIdChanged);

    hideRefreshFrame();
    createImSession();
    registeImSession();
    connectImSessionModules();
    createGatherManger();
    connectSessions();
    enterClassSessions();
    setupStreams();
    if (RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::soleInstance)
        connect(checks,
                &RemoteDeviceCheckSession::signal_deviceCheckRequest,
                this,
                &ClassBoard::onRemoteDeviceCheckRequest,
                Qt::UniqueConnection);
    SetupManager::instance()->initdata();
    m_isSetup = true;
}

void ClassBoard::setupWithoutCreate()
{
    gatherManager()->enter();
    registeImSession();
    connectSessions();
    enterClassSessions();
}

void ClassBoard::createImSession()
{
    ExercisesManager::instance()->createImSession();
    const User *self = classboard::currentUser();
    if (!m_authorizeImSession)
        m_authorizeImSession
                = QSharedPointer<AuthorizeImSession>::create(self ? self->id : QString());
    if (!m_jsPenetrateSession)
        m_jsPenetrateSession = QSharedPointer<CourswareJsPenetrateImSession>::create();
    if (!m_redPacketImSession)
        m_redPacketImSession = QSharedPointer<RedPacketImSession>::create();
}

void ClassBoard::registeImSession()
{
    ExercisesManager::instance()->registeImSession();
    forEachImSessionModule(&ImSession::registeNotifyModule);
}

void ClassBoard::unRegisteImSession()
{
    ExercisesManager::instance()->unRegisteImSession();
    forEachImSessionModule(&ImSession::unRegisteNotifyModule);
}

void ClassBoard::onReceivedRedPacketCmd(const QString &command, const QString &version)
{
    qCInfo(lcClassBoard).noquote().nospace()
            << "WebOnlineTest::onReceivedRedPacketCmd: msg=" << command << ",version=" << version;
}

void ClassBoard::forEachImSessionModule(void (ImSession::*operation)(ImSessionToolBase *))
{
    ImSession *session = ImSession::imSession;
    if (!session)
        return;
    (session->*operation)(m_authorizeImSession.data());
    (session->*operation)(m_jsPenetrateSession.data());
    (session->*operation)(m_redPacketImSession.data());
    const auto *notes = qobject_cast<NoteBoardTool *>(madeClassTool(ToolName::noteBoard));
    (session->*operation)(notes ? notes->session() : nullptr);
}

void ClassBoard::connectImSessionModules()
{
    ExercisesManager::instance()->doConnectExternal(this);
    if (ImSession *session = ImSession::imSession) {
        connect(session,
                &ImSession::signal_onRecievedRedPacketCmd,
                m_webOnlineTest,
                &WebOnlineTest::onReceivedRedPacketCmd);
        connect(session,
                &ImSession::signal_onRecivedOnlineTestCmd,
                m_webOnlineTest,
                &WebOnlineTest::onRecivedOnlineTestCmd);
    }
    connect(m_webOnlineTest,
            &WebOnlineTest::signal_onRecievedRedPacketCmdPro,
            this,
            &ClassBoard::onReceivedRedPacketCmd);
    connect(m_jsPenetrateSession.data(),
            &CourswareJsPenetrateImSession::signal_getjspenetratecmd,
            this,
            &ClassBoard::slot_receivejspenetratecmd);
    connect(m_redPacketImSession.data(),
            &RedPacketImSession::signal_redPacketStart,
            this,
            &ClassBoard::slot_redPacketStart);
    connect(m_redPacketImSession.data(),
            &RedPacketImSession::signal_redPacketAward,
            this,
            &ClassBoard::slot_redPacketAward);
    connect(m_redPacketImSession.data(),
            &RedPacketImSession::signal_redPacketStop,
            this,
            &ClassBoard::slot_redPacketStop);
}

QWidget *ClassBoard::createContentFrame()
{
    m_contentVLayout = new QVBoxLayout(this);
    m_contentVLayout->setContentsMargins(0, 0, 0, 0);
    m_contentVLayout->setSpacing(0);
    m_contentHLayout = new QHBoxLayout;
    m_contentHLayout->setContentsMargins(0, 0, 0, 0);
    m_contentHLayout->setSpacing(0);
    m_contentVLayout->addLayout(m_contentHLayout, 1);

    m_coreVideoFrame = createCoreVideoFrame();
    m_slideFrame = createCoreSlideFrame();
    m_contentHLayout->addStretch();
    m_contentHLayout->addWidget(m_slideFrame);
    m_contentHLayout->addWidget(m_coreVideoFrame);
    m_contentHLayout->addStretch();

    const User *self = classboard::currentUser();
    if (self && self->isTeacher())
        m_whiteBoardPanel = new WhiteBoardPanel(this);
    else
        m_whiteBoardPanel = new SlaveWhiteboardPanel(this);
    m_whiteBoardPanel->hide();

    m_shadowMask = new ShadowMask(this);
    m_shadowMask->hide();
    m_mainContent = 1;
    return this;
}

CoreVideoFrame *ClassBoard::createCoreVideoFrame()
{
    auto *frame = new CoreVideoFrame(this);
    frame->setObjectName(QStringLiteral("CoreVideoFrame"));
    connect(frame, &CoreVideoFrame::signal_doubleClicked, this, &ClassBoard::doubleClickedPreview);
    return frame;
}

QWidget *ClassBoard::createCoreSlideFrame()
{
    m_coreSlideFrameWidth = UISettings::soleInstance()->getDimension(
            QStringLiteral("coreSlideFrameWidth"), kDefaultCoreSlideFrameWidth);
    m_coreSlideFrameHeight = qRound(m_coreSlideFrameWidth * 0.75);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("sliderFrame"));
    frame->setFixedSize(m_coreSlideFrameWidth, m_coreSlideFrameHeight);
    // The floating seats' preset cells tile the slide frame.
    frame->installEventFilter(new SlideFrameResizeWatcher(frame, [this] { resizeWhiteboard(); }));
    return frame;
}

void ClassBoard::createGatherManger()
{
    GatherManager *gather = gatherManager();
    gather->init();
    connect(gather, &GatherManager::signal_gatherOpen, this, &ClassBoard::slot_gatherOpen);
    connect(gather, &GatherManager::signal_gatherClose, this, &ClassBoard::slot_gatherClose);
}

ClassBoardContentLayoutPolicy *ClassBoard::createContentLayoutPolicy()
{
    if (classboard::appMode() == AppModeSmallClass)
        return new FixedApsectSmallGroupClassBoardContentLayoutPolicy(this);
    return new ClassBoardContentLayoutPolicy(this);
}

void ClassBoard::attachActorsPreviewFrame(ActorsPreviewFrame *frame, bool layOut)
{
    m_actorsPreviewFrame = frame;
    if (!layOut || !frame || !m_contentVLayout)
        return;
    if (!m_actorsPreviewFrameLayout) {
        m_actorsPreviewFrameLayout = new QHBoxLayout;
        m_actorsPreviewFrameLayout->setObjectName(QStringLiteral("mActorsPreviewFrameLayout"));
        m_actorsPreviewFrameLayout->setContentsMargins(kActorsRowMargins);
        m_contentVLayout->insertLayout(0, m_actorsPreviewFrameLayout);
    }
    m_actorsPreviewFrameLayout->addWidget(frame);
    ajustClassBoradContentSizeAndPos();
}

void ClassBoard::attachClassBoardHeaderBar(ClassBoardHeaderBar *headerBar)
{
    m_headerBar = headerBar;
    m_actionFrame = headerBar ? headerBar->getActionFrame() : nullptr;
    if (!m_actionFrame)
        return;
    // Help opens a dialog: queued, so the button's click finishes first.
    connect(m_actionFrame,
            &ClassBoardActionFrame::signal_help,
            this,
            &ClassBoard::help,
            Qt::QueuedConnection);
    connect(m_actionFrame,
            &ClassBoardActionFrame::signal_checkDevices,
            this,
            &ClassBoard::checkDevices);
    connect(m_actionFrame,
            &ClassBoardActionFrame::signal_voiceWatchStatus,
            this,
            &ClassBoard::voiceWatch);
}

void ClassBoard::attacheExploreFrame(ExploreFrame *exploreFrame, FloatExploreFrame *floatFrame)
{
    m_exploreFrame = exploreFrame;
    m_floatExploreFrame = floatFrame;
    if (!exploreFrame || !m_contentHLayout)
        return;
    m_contentHLayout->addWidget(exploreFrame);
    // The course frames share the row with the panel, also with one that is
    // shown or hidden later (a one-to-one room's, while the class runs):
    // frames still sized for the whole row would push it out of the board.
    connect(exploreFrame,
            &ExploreFrame::signal_widthChanged,
            this,
            &ClassBoard::ajustClassBoradContentSizeAndPos,
            Qt::UniqueConnection);
    exploreFrame->installEventFilter(new ClassBoardEventWatcher(
            exploreFrame, {QEvent::ShowToParent, QEvent::HideToParent}, [this] {
                ajustClassBoradContentSizeAndPos();
            }));
}

void ClassBoard::ajustClassBoradContentSizeAndPos()
{
    // One course frame fills the content area at a time.
    if (m_slideFrame && m_coreVideoFrame) {
        m_slideFrame->setVisible(m_mainContent == 2);
        m_coreVideoFrame->setVisible(m_mainContent != 2);
    }
    if (m_contentLayoutPolicy)
        m_contentLayoutPolicy->setup(true);
    contentFrameResized();
}

void ClassBoard::contentFrameResized()
{
    resizeMaskFrame();
    resizeReplayFrame();
    resizeWhiteboard();
    shadowMaskMove();
    Q_EMIT signal_sizeChanged();
}

void ClassBoard::resizeReplayFrame()
{
    if (m_replayer)
        m_replayer->setGeometry(m_contentFrame ? m_contentFrame->rect() : rect());
}

void ClassBoard::resizeWhiteboard()
{
    resizeWhiteboardPanel();
    resizeScribbleFrame();
}

void ClassBoard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    ajustClassBoradContentSizeAndPos();
}

void ClassBoard::flipContentToSlide()
{
    if (m_mainContent == 2)
        return;
    m_mainContent = 2;
    ajustClassBoradContentSizeAndPos();
    if (m_whiteBoardPanel)
        m_whiteBoardPanel->flipToSlideMode();
}

void ClassBoard::flipContentToVideo()
{
    if (m_mainContent == 1)
        return;
    m_mainContent = 1;
    ajustClassBoradContentSizeAndPos();
    if (m_whiteBoardPanel)
        m_whiteBoardPanel->flipToVideoMode();
}

void ClassBoard::maskContentFrame(const QString &key, bool largeFont)
{
    showMask(key, key, largeFont);
}

void ClassBoard::maskLargeClassContentFrame(const QString &key, bool largeFont)
{
    const bool welcome = key == QLatin1String("welcomeToClassRoom");
    showMask(key, welcome ? QStringLiteral("waitingForLargeClass") : key, largeFont);
}

void ClassBoard::showMask(const QString &key, const QString &shownKey, bool largeFont)
{
    m_contentStateKey = key;
    if (!m_contentMaskFrame) {
        m_contentMaskFrame = new QFrame(this);
        m_contentMaskFrame->setObjectName(QStringLiteral("contentMaskFrame"));
        // Light text on the room's dark content colour: the notice reads on
        // whatever lies beneath.
        m_contentMaskFrame->setStyleSheet(
                UISettings::soleInstance()->getBackground(QStringLiteral("contentMaskFrame")));
        m_contentMaskLabel = new QLabel(m_contentMaskFrame);
        m_contentMaskLabel->setObjectName(QStringLiteral("contentMaskLabel"));
        m_contentMaskLabel->setTextFormat(Qt::PlainText);
        m_contentMaskLabel->setAlignment(Qt::AlignCenter);
        m_contentMaskLabel->setWordWrap(true);
        auto *layout = new QVBoxLayout(m_contentMaskFrame);
        // The float bar stands over the area's right edge: the centred text
        // keeps its width clear on both sides.
        const int bar = Constants::floatExploerFrameCtrlBarWidth;
        layout->setContentsMargins(bar, 0, bar, 0);
        layout->addWidget(m_contentMaskLabel);
    }
    QFont font = m_contentMaskLabel->font();
    font.setPointSize(largeFont ? 20 : 14);
    m_contentMaskLabel->setFont(font);
    m_contentMaskLabel->setText(UISettings::soleInstance()->getString(shownKey));
    resizeMaskFrame();
    m_contentMaskFrame->show();
    m_contentMaskFrame->raise();
}

void ClassBoard::unmaskContentFrame()
{
    m_contentStateKey.clear();
    if (m_contentMaskFrame)
        m_contentMaskFrame->hide();
}

void ClassBoard::resizeMaskFrame()
{
    if (QWidget *area = getCurCourseAreaFrame(); area && m_contentMaskFrame)
        m_contentMaskFrame->setGeometry(area->geometry());
}

QWidget *ClassBoard::getCurCourseAreaFrame() const
{
    if (m_slideFrame && !m_slideFrame->isHidden())
        return m_slideFrame;
    if (m_coreVideoFrame && !m_coreVideoFrame->isHidden())
        return m_coreVideoFrame;
    return nullptr;
}

int ClassBoard::toastTip(const QString &key, int ms)
{
    return ToastTipManager::instance()->makeToast(ToastTip_Auto, key, ms, nullptr);
}

void ClassBoard::toastManualCloseTip(const QString &key, bool show)
{
    ToastTipManager *toasts = ToastTipManager::instance();
    if (!show) {
        toasts->closeManualToastActionByName(key);
        return;
    }
    // The named action keeps one toast per key: a second show finds it shown.
    ManualToastAction *action = toasts->createManualToastAction(key, QString());
    toasts->makeToast(ToastTip_Action, key, 0, action);
}

void ClassBoard::showShadowMask(bool show)
{
    if (!m_contentFrame || !m_shadowMask)
        return;
    if (!show) {
        m_shadowMask->hideShadowMask();
        return;
    }
    shadowMaskMove();
    m_shadowMask->showShadowMask(scaledMs(kShadowMaskMs));
    m_shadowMask->raise();
}

void ClassBoard::shadowMaskMove()
{
    QWidget *course = getCurCourseAreaFrame();
    if (!m_shadowMask || !course)
        return;
    const QRect area = course->geometry();
    if (m_shadowMask->isWindow())
        m_shadowMask->setGeometry(QRect(course->mapToGlobal(QPoint(0, 0)), area.size()));
    else
        m_shadowMask->setGeometry(area);
}

int ClassBoard::scaledMs(int ms) const
{
    return qMax(1, int(ms * m_timeScale));
}

QString ClassBoard::classTeacherId() const
{
    return m_currentClass ? m_currentClass->teacherId : QString();
}

void ClassBoard::tempHideContentOnGatherOpen()
{
    if (m_scribbleFrame && m_scribbleFrame->isVisible()) {
        m_scribbleFrame->setWindowOpacity(0.01);
        qCInfo(lcClassBoard) << "temphide:hide scribble_frame_";
    }
}

void ClassBoard::recoverDisplayContentOnGatherStop()
{
    if (m_scribbleFrame) {
        m_scribbleFrame->setWindowOpacity(1.0);
        qCInfo(lcClassBoard) << "temphide:recoverDisplay scribble_frame_";
    }
}

bool ClassBoard::CleanAuthorizeCourswareState()
{
    UserManager *users = UserManager::soleInstance;
    if (!users)
        return false;
    for (const User *student : users->getStudents()) {
        UserState *state = users->getUserState(student->id);
        if (state && state->getAuthorizeCoursware()) {
            state->setAuthorizeCoursware(false);
            state->notifyAuthorizeCourswareStatus();
            return true;
        }
    }
    return false;
}
