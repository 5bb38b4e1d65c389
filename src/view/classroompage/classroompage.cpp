#include "classroompage.h"

#include "adapter/channelmanager/urlgenerator.h"
#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/imsession.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/large_group_class/large_group_class_student_class_board.h"
#include "modules/large_group_class/large_group_class_student_float_explore_frame.h"
#include "modules/large_group_class/large_group_class_student_preview_frame.h"
#include "modules/large_group_class/large_group_class_teacher_class_board.h"
#include "modules/large_group_class/large_group_class_teacher_float_explore_frame.h"
#include "modules/large_group_class/large_group_class_teacher_preview_frame.h"
#include "modules/same_city_class/same_city_class_student_board.h"
#include "modules/same_city_class/same_city_class_teacher_board.h"
#include "notificationcenter.h"
#include "utils/booltext.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/classboard/assistantclassboard.h"
#include "view/exploreframe/largeclassexploreframe.h"
#include "view/exploreframe/smallclassdockexploreframe.h"
#include "view/exploreframe/studentlargeclassexploreframe.h"
#include "view/headview/luclassboardheaderbar.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actors1vs1previewframe.h"
#include "view/previewcontainer/actors1vsnpreviewframe.h"
#include "view/previewcontainer/actorslargeclasspreviewframe.h"
#include "view/previewcontainer/actorssmall32classpreviewframeflexible.h"
#include "view/previewcontainer/actorssmallclasspreviewframestudentflexible.h"

#include <QLayout>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcClassRoomPage, "classdesk.view.classroompage")

ClassRoomPage::ClassRoomPage(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ClassRoomPage"));
    qCInfo(lcClassRoomPage) << "ClassRoomPage is native:"
                            << boolText(testAttribute(Qt::WA_NativeWindow));
}

ClassRoomPage::~ClassRoomPage()
{
    if (ImSession::imSession)
        disconnect(
                ImSession::imSession, &ImSession::signal_left, this, &ClassRoomPage::leftImSession);
    // Nobody took the seats over (the side panel of the class type did not
    // place them): they go with the page rather than leak.
    if (m_actorsPreviewFrame && !m_actorsPreviewFrame->parent())
        delete m_actorsPreviewFrame;
}

void ClassRoomPage::setup()
{
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->create_transparent_layer();
    if (m_setupDone) {
        setEnabled(false);
        testEnvDlgAssert(QStringLiteral("ClassRoomPage::setup called"));
        setupWithoutCreate();
        return;
    }
    createParts();
    // Disabled only once its parts are made: a widget born under a disabled
    // parent has its accessible interface resolved while it is still being
    // constructed, and Qt keeps that generic one (no button, no text) for the
    // widget's life, hiding it from assistive tools.
    setEnabled(false);
    m_setupDone = true;
    qCInfo(lcClassRoomPage) << "ClassRoomPage is native after setup:"
                            << boolText(testAttribute(Qt::WA_NativeWindow));
}

void ClassRoomPage::setupWithoutCreate()
{
    if (m_exploreFrame)
        m_exploreFrame->setupWithoutCreate();
    if (m_floatExploreFrame)
        m_floatExploreFrame->setupWithoutCreate();
    if (m_headerBar)
        m_headerBar->setupWithoutCreate();
    if (m_classBoard)
        m_classBoard->setupWithoutCreate();
    if (m_actorsPreviewFrame)
        m_actorsPreviewFrame->setupWithoutCreate();
}

void ClassRoomPage::createParts()
{
    User *user = appcontext::currentUser();
    m_appMode = appcontext::appModeOrNone();
    const bool teacher = user && user->isTeacher();
    const bool student = user && user->isStudent();
    const bool largeGroup = m_appMode == AppModeSmallClass && appcontext::isLargeGroupClass();

    m_headerBar = new LuClassBoardHeaderBar(this);
    m_headerBar->setup();

    createClassBoard(teacher, student, largeGroup);
    createExploreFrames(teacher, student, largeGroup);
    if (m_exploreFrame) {
        m_exploreFrame->setup();
        connect(m_exploreFrame,
                &ExploreFrame::signal_widthChanged,
                this,
                &ClassRoomPage::exploreFrameWidthChanged);
    }
    if (m_floatExploreFrame)
        m_floatExploreFrame->setup();
    createActorsPreviewFrame(teacher, student, largeGroup);
    attachActorsPreviewFrame();
    logParts();
    connectParts(teacher);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_headerBar);
    layout->addWidget(m_classBoard);

    dockFloatExploreFrame();
    m_classBoard->attacheExploreFrame(m_exploreFrame, m_floatExploreFrame);
    if (m_floatExploreFrame)
        m_floatExploreFrame->hide();

    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_userDeleted,
            this,
            &ClassRoomPage::userDeleted);
    if (MainWindow::mainWindow)
        connect(MainWindow::mainWindow,
                &MainWindow::signal_windowMoved,
                this,
                &ClassRoomPage::onWindowMoved);
}

void ClassRoomPage::createClassBoard(bool teacher, bool student, bool largeGroup)
{
    const bool sameCity = appcontext::currentClass() && appcontext::currentClass()->sameCity;
    if (teacher) {
        qCInfo(lcClassRoomPage) << "ClassRoomPage::setup:new TeacherClassBoard";
        if (!largeGroup)
            m_classBoard = new TeacherClassBoard(this);
        else if (sameCity)
            m_classBoard = new SameCityClassTeacherBoard(this);
        else
            m_classBoard = new LargeGroupClassTeacherClassBoard(this);
    } else if (student) {
        qCInfo(lcClassRoomPage) << "ClassRoomPage::setup:new StudentClassBoard";
        if (!largeGroup)
            m_classBoard = new StudentClassBoard(this);
        else if (sameCity)
            m_classBoard = new SameCityClassStudentBoard(this);
        else
            m_classBoard = new LargeGroupClassStudentClassBoard(this);
    } else {
        qCInfo(lcClassRoomPage) << "ClassRoomPage::setup:new AssistantClassBoard";
        m_classBoard = new AssistantClassBoard(this);
    }
    m_classBoard->attachClassBoardHeaderBar(m_headerBar);
    m_classBoard->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_classBoard->setup();
}

void ClassRoomPage::createExploreFrames(bool teacher, bool student, bool largeGroup)
{
    QWidget *content = m_classBoard->getContentFrame();
    switch (m_appMode) {
    case AppMode1vs1:
        m_exploreFrame = new ExploreFrame(content);
        m_exploreFrame->hide();
        m_floatExploreFrame = new FloatExploreFrame(content);
        break;
    case AppModeLargeClass:
        if (student)
            m_exploreFrame = new StudentLargeClassExploreFrame(content);
        else
            m_exploreFrame = new LargeClassExploreFrame(content);
        m_floatExploreFrame = new FloatExploreFrame(content);
        break;
    case AppMode1vsN:
    case AppModeSmallClass:
        if (!largeGroup)
            m_floatExploreFrame = new SmallClassDockExploreFrame(content);
        else if (teacher)
            m_floatExploreFrame = new LargeGroupClassTeacherFloatExploreFrame(content);
        else
            m_floatExploreFrame = new LargeGroupClassStudentFloatExploreFrame(content);
        break;
    case AppModeIBL:
        break;
    default:
        m_exploreFrame = new ExploreFrame(content);
        m_floatExploreFrame = new FloatExploreFrame(content);
        break;
    }
}

void ClassRoomPage::createActorsPreviewFrame(bool teacher, bool student, bool largeGroup)
{
    ActorsPreviewFrame *frame = nullptr;
    if (largeGroup) {
        if (teacher)
            frame = new LargeGroupClassTeacherPreviewFrame;
        else
            frame = new LargeGroupClassStudentPreviewFrame;
    } else if (m_appMode == AppModeLargeClass) {
        frame = new ActorsLargeClassPreviewFrame;
    } else if (m_appMode == AppMode1vs1) {
        frame = new Actors1vs1PreviewFrame;
    } else if (m_appMode == AppModeSmallClass) {
        if (student)
            frame = new ActorsSmallClassPreviewFrameStudentFlexible;
        else
            frame = new ActorsSmall32ClassPreviewFrameFlexible;
    } else {
        frame = new Actors1vsNPreviewFrame;
    }
    frame->setup();
    frame->setObjectName(QStringLiteral("actorsPreviewFrame"));
    frame->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0);"));
    m_actorsPreviewFrame = frame;
}

// Which board, bars and seat container this class room is made of: each
// class kind has its own.
void ClassRoomPage::logParts() const
{
    const auto name = [](const QObject *part) {
        return part ? QLatin1String(part->metaObject()->className()) : QLatin1String("none");
    };
    qCInfo(lcClassRoomPage).noquote()
            << QStringLiteral("ClassRoomPage::parts: mode %1 board %2 panel %3 bar %4 seats %5")
                       .arg(QString::number(m_appMode),
                            name(m_classBoard),
                            name(m_exploreFrame),
                            name(m_floatExploreFrame),
                            name(m_actorsPreviewFrame));
}

void ClassRoomPage::attachActorsPreviewFrame()
{
    const bool seatsInPanel
            = m_appMode == AppMode1vs1 || m_appMode == AppModeLargeClass || m_appMode == AppModeIBL;
    if (!seatsInPanel) {
        m_classBoard->attachActorsPreviewFrame(m_actorsPreviewFrame, true);
        return;
    }
    m_classBoard->attachActorsPreviewFrame(m_actorsPreviewFrame, false);
    if (m_exploreFrame)
        m_exploreFrame->attachActorsPreviewFrame(m_actorsPreviewFrame);
    else
        qCCritical(lcClassRoomPage) << "exploreFrame-is-null-in-1vs1-or-largeclass";
}

void ClassRoomPage::connectParts(bool teacher)
{
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_classStarted, this, &ClassRoomPage::classStarted);
    connect(center, &NotificationCenter::signal_classEnd, this, &ClassRoomPage::classEnd);
    connect(center,
            &NotificationCenter::signal_classStatusUpdated,
            this,
            &ClassRoomPage::onClassStatusUpdated);
    connect(m_classBoard, &ClassBoard::signal_ready, this, &ClassRoomPage::classBoardReady);
    connect(m_classBoard, &ClassBoard::signal_leave, this, &ClassRoomPage::leave);
    if (m_floatExploreFrame) {
        connect(m_classBoard,
                &ClassBoard::signal_unfinishedClassJoin,
                m_floatExploreFrame,
                &FloatExploreFrame::slot_UnfinishedClassJoin);
        connect(m_classBoard,
                &ClassBoard::signal_leave,
                m_floatExploreFrame,
                &FloatExploreFrame::slot_ClassLeave);
        connect(m_classBoard,
                &ClassBoard::signal_ready,
                m_floatExploreFrame,
                &FloatExploreFrame::slot_ClassboardReady);
    }
    if (teacher)
        connectTeacherTools();
}

void ClassRoomPage::connectTeacherTools()
{
    auto *board = static_cast<TeacherClassBoard *>(m_classBoard);
    NotificationCenter *center = NotificationCenter::instance();
    connect(center,
            &NotificationCenter::signal_addWhiteBoard,
            board,
            &TeacherClassBoard::newWhiteBoard,
            Qt::QueuedConnection);
    connect(center,
            &NotificationCenter::signal_onlineTest,
            board,
            &TeacherClassBoard::openOnlineTest,
            Qt::QueuedConnection);
    // The board keeps this slot protected: only a by-name connection reaches it.
    connect(center,
            SIGNAL(signal_startTestFromApp(QString, QString)),
            board,
            SLOT(onOnlineTestStartFromApp(QString, QString)),
            Qt::QueuedConnection);
    connect(center,
            &NotificationCenter::signal_OpenNormalRedPacket,
            board,
            &TeacherClassBoard::OpenNormalRedPacket,
            Qt::QueuedConnection);
    connect(center,
            &NotificationCenter::signal_randomRollCall,
            board,
            &TeacherClassBoard::slot_randomRollCall,
            Qt::QueuedConnection);
    if (!m_floatExploreFrame)
        return;
    connect(m_floatExploreFrame,
            &FloatExploreFrame::signal_shareScreen,
            board,
            &TeacherClassBoard::onShareScreen);
    connect(board,
            &TeacherClassBoard::signal_unShareScreen,
            m_floatExploreFrame,
            &FloatExploreFrame::onUnShareScreen);
    connect(board,
            &TeacherClassBoard::signal_revokeAuthorizeAllUsers,
            m_floatExploreFrame,
            &FloatExploreFrame::onRevokeAuthorizeAllUsers);
}

void ClassRoomPage::dockFloatExploreFrame()
{
    QWidget *content = m_classBoard ? m_classBoard->getContentFrame() : nullptr;
    if (!m_floatExploreFrame || !content)
        return;
    m_floatExploreFrame->setFixedHeight(content->height());
    int x = content->width() - m_floatExploreFrame->width();
    if (m_exploreFrame)
        x -= m_exploreFrame->width() + 1;
    const QPoint corner = content->mapToGlobal(QPoint(x, 0));
    m_floatExploreFrame->setGeometry(QRect(corner, m_floatExploreFrame->size()));
    qCDebug(lcClassRoomPage) << "set geometry of  floatExploreFrame" << corner
                             << m_floatExploreFrame->width() << m_floatExploreFrame->height();
}

void ClassRoomPage::classBoardReady()
{
    setEnabled(true);
    CefChatWebView *chat = nullptr;
    if (m_exploreFrame) {
        chat = m_exploreFrame->chatWebView();
        if (!chat)
            qCCritical(lcClassRoomPage) << "exploreFrame-is-not-null-but-imController-is-null";
    } else if (m_floatExploreFrame) {
        chat = m_floatExploreFrame->chatWebView();
        if (!chat)
            qCCritical(lcClassRoomPage) << "floatexploreFrame-is-not-null-but-imController-is-null";
    }
    if (m_exploreFrame)
        m_exploreFrame->classBoardReady();
    const ClassEntry *entry = appcontext::currentClass();
    if (!entry || entry->status != 3) {
        if (m_actorsPreviewFrame)
            m_actorsPreviewFrame->setStudents(UserManager::soleInstance->getStudents());
        if (m_floatExploreFrame)
            m_floatExploreFrame->show();
    }
    if (chat)
        chat->enterRoom(UrlGenerator::getHttpsStartPageAdress());
    m_classBoardReadyFlag = true;
    Q_EMIT signal_classRoomReady();
}

void ClassRoomPage::exploreFrameWidthChanged()
{
    if (layout())
        layout()->activate();
}

void ClassRoomPage::classStarted(const ClassEntry *)
{
    m_classStartedFlag = true;
    if (ImSession::imSession)
        ImSession::imSession->classStarted(true);
}

void ClassRoomPage::classEnd(const ClassEntry *)
{
    if (exploreFrameFollowsClassStatus() && m_exploreFrame)
        m_exploreFrame->hide();
    m_classStartedFlag = false;
    if (ImSession::imSession)
        ImSession::imSession->classStarted(false);
}

void ClassRoomPage::onClassStatusUpdated(const ClassEntry *entry)
{
    if (entry && entry->status == 2)
        classStarted(entry);
    if (!exploreFrameFollowsClassStatus() || !m_exploreFrame)
        return;
    if (entry && (entry->status == 3 || entry->status == 4))
        m_exploreFrame->hide();
    else if (!m_exploreFrame->isVisible())
        m_exploreFrame->show();
}

bool ClassRoomPage::exploreFrameFollowsClassStatus() const
{
    return m_appMode == AppModeIBL || m_appMode == AppMode1vs1;
}

void ClassRoomPage::leave(const ClassEntry *entry, eLeaveFrom reason)
{
    qCInfo(lcClassRoomPage) << "ClassRoomPage::leave:" << int(reason);
    if (MainViewsCenter::viewsCenter)
        MainViewsCenter::viewsCenter->detachViews();
    m_leaveReason = reason;

    User *user = appcontext::currentUser();
    if (user && entry) {
        if (appcontext::businessService())
            appcontext::businessService()->leaveClassRoom(
                    appcontext::appId(), user->id, entry->getClassId());
        if (entry->isLiteWeightClassEntry()) {
            NotificationCenter *center = NotificationCenter::instance();
            if (reason == eLeaveFromStreamSdkChanged || reason == eLeaveFromRefresh
                || reason == eLeaveFromTeacherChanged)
                Q_EMIT center->signal_refreshClassRoomReq(entry->id, user->id, reason);
            else
                Q_EMIT center->signal_leaveClassRoomReq(entry->id, user->id);
        }
    }

    ImSession *session = ImSession::imSession;
    if (!session) {
        // Without a session there is nothing to wait for; finish as if it
        // had left, still off the caller's stack.
        qCCritical(lcClassRoomPage) << "ClassRoomPage::leave: no in-class session";
        QTimer::singleShot(1, this, &ClassRoomPage::leftImSession);
        return;
    }
    connect(session,
            &ImSession::signal_left,
            this,
            &ClassRoomPage::leftImSession,
            Qt::UniqueConnection);
    QTimer::singleShot(1, session, &ImSession::leave);
}

void ClassRoomPage::leftImSession()
{
    if (ImSession::imSession)
        disconnect(
                ImSession::imSession, &ImSession::signal_left, this, &ClassRoomPage::leftImSession);
    reset();
    m_classStartedFlag = false;
    m_classBoardReadyFlag = false;
    UserManager::soleInstance->leftRoom();

    if (m_leaveReason == eLeaveFromForceExit) {
        m_leaveReason = eLeaveFromHeaderBar;
        QTimer::singleShot(1, this, [this] {
            popTipDialogWithKey(QStringLiteral("forcelogout"), true, this);
            Q_EMIT signal_leaveClassRoom(m_leaveReason);
        });
    } else {
        Q_EMIT signal_leaveClassRoom(m_leaveReason);
    }
    qCInfo(lcClassRoomPage) << "-- ClassRoomPage Left";
}

void ClassRoomPage::reset()
{
    appcontext::setTeacherOnline(false, QString());
    if (m_classBoard)
        m_classBoard->reset();
    if (m_exploreFrame) {
        m_exploreFrame->reset();
        if (m_appMode == AppMode1vs1)
            m_exploreFrame->hide();
    }
    if (m_floatExploreFrame) {
        m_floatExploreFrame->reset();
        m_floatExploreFrame->hide();
    }
    if (m_actorsPreviewFrame)
        m_actorsPreviewFrame->reset();
    m_classBoardReadyFlag = false;
}

void ClassRoomPage::userDeleted(const QString &userId)
{
    User *user = appcontext::currentUser();
    if (user && m_classBoard && userId == user->id)
        m_classBoard->exitClassRoom(eLeaveFromUserRemoved);
}

void ClassRoomPage::onWindowMoved()
{
    dockFloatExploreFrame();
}

void ClassRoomPage::showFullScreen()
{
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->showFullScreen();
    if (m_exploreFrame)
        m_exploreFrame->showFullScreen();
    dockFloatExploreFrame();
    if (m_actorsPreviewFrame)
        m_actorsPreviewFrame->showFullScreen();
    if (m_classBoard)
        m_classBoard->showFullScreen();
    appcontext::setLocalData(QStringLiteral("classRoomFullScreen"), QStringLiteral("true"));
}

void ClassRoomPage::showNormal()
{
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->showNormal();
    if (m_exploreFrame)
        m_exploreFrame->showNormal();
    if (m_actorsPreviewFrame)
        m_actorsPreviewFrame->showNormal();
    if (m_classBoard)
        m_classBoard->showNormal();
    appcontext::setLocalData(QStringLiteral("classRoomFullScreen"), QStringLiteral("false"));
}

void ClassRoomPage::setFloatExploreFrameStatus(bool switched)
{
    if (m_floatExploreFrame)
        m_floatExploreFrame->RespondToSwitchStream(switched);
}

void ClassRoomPage::setFloatExploreFrameToolStatus(bool enabled)
{
    if (m_floatExploreFrame)
        m_floatExploreFrame->setEnabled(enabled);
}
