#include "modules/randomrollcall/randomrollcallmanger.h"

#include "adapter/imsession/imsession.h"
#include "classtools/classtoolregistry.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "modules/randomrollcall/randomrollcallimsession.h"
#include "modules/randomrollcall/randomrollcallviewex.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/democontroller/democontroller.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcRollCallManager, "classdesk.modules.randomrollcall.manager")

// Above everything the screen share captures.
constexpr int kSharingWindowLevel = 101;

ActorsPreviewFrame *randomRollCallMangerSeatContainer()
{
    return roomaccess::seatContainer();
}

// The tool case places the random roll call itself.
const bool kRandomCallKindRegistered = ClassToolRegistry::add(
        {ToolName::randomRollCall, {}, {}, [](QObject *parent) -> ClassTool * {
             return new RandomRollCallManger(parent);
         }});

} // namespace

RandomRollCallManger::RandomRollCallManger(QObject *parent)
    : ClassTool(parent)
    , m_session(new RandomRollCallImSession)
{}

RandomRollCallManger::~RandomRollCallManger()
{
    closeView();
    if (m_session)
        m_session->deleteLater();
    m_session = nullptr;
}

RandomRollCallImSession *RandomRollCallManger::session() const
{
    return m_session;
}

RandomRollCallViewEx *RandomRollCallManger::view() const
{
    return m_view;
}

void RandomRollCallManger::enterRoom()
{
    qCInfo(lcRollCallManager) << "enterRoom";
    m_entered = true;
    connectSignals();
    if (ImSession::imSession && m_session)
        ImSession::imSession->registeNotifyModule(m_session);
}

void RandomRollCallManger::leaveRoom()
{
    if (m_entered) {
        qCInfo(lcRollCallManager) << "leaveRoom";
        if (ImSession::imSession && m_session)
            ImSession::imSession->unRegisteNotifyModule(m_session);
        disconnectSignals();
        closeView();
    }
    m_entered = false;
}

void RandomRollCallManger::openForTeacher(ClassToolHost &host)
{
    Q_UNUSED(host)
    const UserManager *users = UserManager::soleInstance;
    const int online = users ? users->getOnlineStudents().size() : 0;
    if (online < 2) {
        popTipDialogWithKey(online == 0 ? QStringLiteral("randomRollCallwith0student")
                                        : QStringLiteral("randomRollCallwith1student"),
                            true,
                            nullptr);
        return;
    }
    startRandomCallByTeacher();
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("77"),
                           QStringLiteral("PCRandomRollCallClick"),
                           {},
                           QStringLiteral("PCRandomRollCallClick"),
                           0);
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Redenvelope_Click);
}

void RandomRollCallManger::receive(ClassToolHost &host, const QString &type, const QString &command)
{
    Q_UNUSED(host)
    Q_UNUSED(type)
    Q_UNUSED(command)
}

void RandomRollCallManger::close()
{
    if (!isSimulateStudent())
        closeView();
}

void RandomRollCallManger::startRandomCallByTeacher()
{
    qCInfo(lcRollCallManager) << "startRandomCallByTeacher";
    createView();
    m_view->showUI(RandomRollCallTeacherPage, getContainerWidget());
    notifyScreenMangerShowView(true);
}

void RandomRollCallManger::closeView()
{
    if (!m_view)
        return;
    RandomRollCallViewEx *view = m_view;
    m_view = nullptr;
    // A window that never got a page (no address) has nothing to close.
    if (view->webAdapter())
        view->reset();
    else
        view->deleteLater();
}

void RandomRollCallManger::createView()
{
    closeView();
    auto *view = new RandomRollCallViewEx(getParentWidget());
    m_view = view;
    if (isSharingScreen())
        view->SetWindowLevel(kSharingWindowLevel);
    view->setImSession(m_session);
    if (ActorsPreviewFrame *seats = randomRollCallMangerSeatContainer()) {
        connect(view,
                &RandomRollCallViewEx::signal_showStudentFrame,
                seats,
                &ActorsPreviewFrame::slot_showRandomRollCallStudent);
    }
    // The closing window reports itself: closeView() has dropped it by then.
    connect(view, &RandomRollCallViewEx::signal_viewClose, this, [this, view] {
        slot_viewClose(view);
    });
}

QWidget *RandomRollCallManger::getParentWidget()
{
    return roomaccess::toolParentWidget();
}

QWidget *RandomRollCallManger::getContainerWidget()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser)
        return nullptr;
    // A shared screen shows the board: the window stands apart from it.
    if (context->currentUser->isTeacher() && isSharingScreen())
        return nullptr;
    return getParentWidget();
}

bool RandomRollCallManger::isSharingScreen()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->classController && context->classController->isScreenSharing();
}

void RandomRollCallManger::notifyScreenMangerShowView(bool show)
{
    if (m_view && appcontext::currentUserIsTeacher() && isSharingScreen())
        Q_EMIT NotificationCenter::instance()->signal_showPopWindow(m_view, show);
}

void RandomRollCallManger::connectSignals()
{
    disconnectSignals();
    RandomRollCallImSession *session = m_session;
    if (session) {
        connect(session,
                &RandomRollCallImSession::signal_randomRollCallStart,
                this,
                &RandomRollCallManger::slot_randomRollCallStart);
        connect(session,
                &RandomRollCallImSession::signal_randomRollCallClose,
                this,
                &RandomRollCallManger::slot_randomRollCallClose);
        connect(session,
                &RandomRollCallImSession::signal_student_enter,
                this,
                &RandomRollCallManger::slot_onStudentJoin);
        connect(session,
                &RandomRollCallImSession::signal_student_leave,
                this,
                &RandomRollCallManger::slot_onStudentLeave);
        connect(session,
                &RandomRollCallImSession::signal_teacher_enter,
                this,
                &RandomRollCallManger::slot_onTeacherEnter);
        connect(session,
                &RandomRollCallImSession::signal_teacher_leave,
                this,
                &RandomRollCallManger::slot_onTeacherLeave);
    }
    if (!isMeTeacher())
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_onshareScreen,
            this,
            &RandomRollCallManger::slot_onShareScreen);
    connect(hub,
            &NotificationCenter::signal_onUnshareScreen,
            this,
            &RandomRollCallManger::slot_onUnShareScreen);
    connect(hub, &NotificationCenter::signal_classEnd, this, &RandomRollCallManger::slot_endClass);
    connect(hub,
            &NotificationCenter::signal_onTrigStudentModelDlg,
            this,
            &RandomRollCallManger::slot_onTriggerStudentModelDlg);
}

void RandomRollCallManger::disconnectSignals()
{
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    disconnect(NotificationCenter::instance(), nullptr, this, nullptr);
}

void RandomRollCallManger::slot_onShareScreen()
{
    closeView();
}

void RandomRollCallManger::slot_onUnShareScreen()
{
    closeView();
}

void RandomRollCallManger::slot_onTriggerStudentModelDlg()
{
    closeView();
}

void RandomRollCallManger::slot_randomRollCallStart(const QString &strid, const QString &strlist)
{
    if (isSimulateStudent())
        return;
    ExercisesManager::instance()->closeView();
    qCInfo(lcRollCallManager) << "slot_randomRollCallStart";
    createView();
    m_view->showUI(RandomRollCallStudentPage, getContainerWidget());
    m_view->startOnStudentSide(strid, strlist);
}

void RandomRollCallManger::slot_randomRollCallClose()
{
    if (isSimulateStudent())
        return;
    qCInfo(lcRollCallManager) << "slot_randomRollCallClose";
    if (RandomRollCallViewEx *view = m_view)
        view->closedlgOnStudentSide();
}

void RandomRollCallManger::slot_onStudentJoin(const QString &userid)
{
    if (m_view)
        m_view->studentCountChange(userid, true);
}

void RandomRollCallManger::slot_onStudentLeave(const QString &userid)
{
    if (m_view)
        m_view->studentCountChange(userid, false);
}

void RandomRollCallManger::slot_onTeacherEnter()
{
    if (!isSimulateStudent())
        closeView();
}

void RandomRollCallManger::slot_onTeacherLeave()
{
    if (!isSimulateStudent())
        closeView();
}

void RandomRollCallManger::slot_endClass(const ClassEntry *)
{
    if (!isSimulateStudent())
        closeView();
}

void RandomRollCallManger::slot_viewClose(RandomRollCallViewEx *view)
{
    // The screen share takes the window back into its picture.
    if (appcontext::currentUserIsTeacher() && isSharingScreen())
        Q_EMIT NotificationCenter::instance()->signal_showPopWindow(view, false);
    if (ActorsPreviewFrame *seats = randomRollCallMangerSeatContainer()) {
        disconnect(view,
                   &RandomRollCallViewEx::signal_showStudentFrame,
                   seats,
                   &ActorsPreviewFrame::slot_showRandomRollCallStudent);
    }
    if (m_view == view)
        m_view = nullptr;
}
