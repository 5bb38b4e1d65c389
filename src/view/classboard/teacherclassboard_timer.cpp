// The teacher's timer, responder and dice: opening them from the tool case,
// keeping every student's timer in step with the teacher's, answering sync
// requests, and re-opening a running timer when the teacher enters again.

#include "view/classboard/teacherclassboard.h"

#include "adapter/imsession/timersession.h"
#include "clientcontext.h"
#include "model/runtimestate.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/modules/reportcommonlog.h"
#include "utils/json.h"
#include "utils/mac/machelper.h"
#include "view/classboard/classboard_p.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/mainwindow.h"
#include "view/responder/respondercontroller.h"
#include "view/timer/teachertimerdialog.h"

#include <QDateTime>
#include <QJsonObject>

namespace {

const int kOfflineToastMs = 5000;
const char kTimerToolVersion[] = "1.0";

TimerSession *timerSession()
{
    return TimerSession::instance();
}

} // namespace

// --- Opening the tools ---

bool TeacherClassBoard::toolChannelReady()
{
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->runTimeState && context->runTimeState->isMsgChannelConnect())
        return true;
    toastTip(QStringLiteral("memberlistoffline"), kOfflineToastMs);
    return false;
}

QWidget *TeacherClassBoard::toolReferenceWidget() const
{
    const MainWindow *window = MainWindow::mainWindow;
    return window && window->isScreenShared() ? nullptr : m_slideFrame;
}

void TeacherClassBoard::slot_onClickTimer()
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::slot_onClickTimer";
    if (!toolChannelReady() || m_timerDialog || !timerSession())
        return;
    TeacherTimerDialog *dialog = createTimerDialog(getToolParentWidget(), toolReferenceWidget());
    // Above the shared screen; the frame keeps its level across re-creation.
    if (m_isScreenSharing)
        dialog->SetWindowLevel(machelper::PopUpMenuLevel);
    dialog->showFrame();
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("79"),
                           QStringLiteral("Timer_Click"),
                           {},
                           QStringLiteral("Timer_Click"),
                           0);
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Timer_Click);
}

void TeacherClassBoard::slot_onClickResponder()
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::slot_onClickResponder";
    if (!toolChannelReady())
        return;
    if (!m_responderController)
        m_responderController = new ResponderController(this);
    m_responderController->m_parentWidget = getToolParentWidget();
    m_responderController->m_centerWidget = toolReferenceWidget();
    m_responderController->m_raiseWindow = m_isScreenSharing;
    m_responderController->startResponderView();
}

void TeacherClassBoard::slot_onClickDice()
{
    openClassTool(ToolName::dice);
}

void TeacherClassBoard::openClassTool(const QString &name)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::openClassTool" << name;
    if (!toolChannelReady())
        return;
    if (ClassTool *tool = classTool(name))
        tool->openForTeacher(*this);
}

// A new timer window with the next index, built but not shown yet.
TeacherTimerDialog *TeacherClassBoard::createTimerDialog(QWidget *parent, QWidget *reference)
{
    auto *dialog = new TeacherTimerDialog(parent);
    m_timerDialog = dialog;
    dialog->setTimerIndex(timerSession()->getNextTimerIndex());
    dialog->setClock(timerClock());
    dialog->setTickIntervalMs(scaledMs(TimerDialog::tickMs));
    dialog->setPeriodicSyncMs(scaledMs(TeacherTimerDialog::periodicSyncMs));
    dialog->setCenterWidget(reference);
    dialog->setupView();
    connect(dialog,
            &TimerDialog::signal_peridNotify,
            this,
            &TeacherClassBoard::slot_timeToSyncTimerState,
            Qt::QueuedConnection);
    return dialog;
}

// --- Keeping the students in step ---

void TeacherClassBoard::slot_timeToSyncTimerState()
{
    syncTimerState(QString());
}

void TeacherClassBoard::syncTimerState(const QString &targetUserId)
{
    TimerSession *session = timerSession();
    if (!session)
        return;
    if (!m_timerDialog) {
        session->closeTimer(0, targetUserId);
        return;
    }
    const int index = m_timerDialog->getTimerIndex();
    const int seconds = m_timerDialog->getTimerSeconds();
    switch (m_timerDialog->getTimerState()) {
    case TimerDialog::State_Running:
        session->syncTimer(index, seconds, QStringLiteral("start"), targetUserId);
        break;
    case TimerDialog::State_Paused:
        session->syncTimer(index, seconds, QStringLiteral("pause"), targetUserId);
        break;
    default:
        // Large-class students see a stopped timer as no timer.
        if (classboard::appMode() != AppModeLargeClass)
            session->syncTimer(index, seconds, QStringLiteral("close"), targetUserId);
        break;
    }
}

void TeacherClassBoard::onRecievedSyncStateRequest(const QString &msg,
                                                   const QString &version,
                                                   const QString &senderId)
{
    if (version != QLatin1String(kTimerToolVersion)) {
        qCWarning(lcClassBoard) << "timer command protocal version not match";
        return;
    }
    handleSyncStateCommand(msg, senderId);
}

void TeacherClassBoard::handleSyncStateCommand(const QString &msg, const QString &senderId)
{
    const QJsonObject command = classboard::peerMessage(msg, "handleSyncStateCommand");
    if (command.value(QLatin1String("cmd")).toString() != QLatin1String("sync"))
        return;
    QString requester = command.value(QLatin1String("from")).toString();
    if (requester.isEmpty())
        requester = command.value(QLatin1String("userid")).toString();
    // The answer goes where the request says: only the requester itself may
    // name itself there.
    if (!senderId.isEmpty() && !requester.isEmpty() && requester != senderId) {
        qCWarning(lcClassBoard).noquote()
                << "TeacherClassBoard::handleSyncStateCommand: request for" << requester
                << "sent by" << senderId << "dropped";
        return;
    }
    if (!m_timerDialog) {
        if (TimerSession *session = timerSession())
            session->closeTimer(0, requester);
        qCInfo(lcClassBoard) << "TeacherClassBoard::handleSyncStateCommand: no timer is running!";
        return;
    }
    if (requester.isEmpty())
        return;
    syncTimerState(requester);
    if (m_classController)
        m_classController->onSyncState(requester);
}

// --- The responder's messages ---

void TeacherClassBoard::onRecievedResponderCmd(const QString &msg,
                                               const QString &version,
                                               const QString &senderId)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::onRecievedResponderCmd:" << msg;
    if (version != QLatin1String(kTimerToolVersion)) {
        qCWarning(lcClassBoard) << "--responder command protocal version not match";
        return;
    }
    if (!m_responderController)
        return;
    // An answer counts for the student the channel names as its sender.
    const QString answering = classboard::peerMessage(msg, "onRecievedResponderCmd")
                                      .value(QLatin1String("userid"))
                                      .toString();
    if (!senderId.isEmpty() && answering != senderId) {
        qCWarning(lcClassBoard).noquote() << "TeacherClassBoard::onRecievedResponderCmd: answer for"
                                          << answering << "sent by" << senderId << "dropped";
        return;
    }
    m_responderController->processMessage(msg);
}

// --- Re-opening the timer after the teacher enters again ---

void TeacherClassBoard::setTimerClock(std::function<qint64()> clock)
{
    m_timerClock = std::move(clock);
}

std::function<qint64()> TeacherClassBoard::timerClock() const
{
    if (m_timerClock)
        return m_timerClock;
    return [] {
        return QDateTime::currentMSecsSinceEpoch();
    };
}

void TeacherClassBoard::restoreTimer()
{
    const ClientContext *context = ClientContext::clientContext;
    TimerSession *session = timerSession();
    if (!context || !session)
        return;
    const QString key = TimerDialog::recordKey();
    const QString value = context->getLocalData(key);
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::restoreTimer: key = " + key << value;
    if (value.isEmpty()) {
        qCInfo(lcClassBoard) << "TeacherClassBoard::restoreTimer: no timer data";
        return;
    }
    const QJsonObject record = classboard::peerMessage(value, "restoreTimer");
    const int savedIndex = record.value(QLatin1String("index")).toString().toInt();
    const int seconds = record.value(QLatin1String("seconds")).toInt();
    const qint64 startTime
            = ns_json::truncateToInt64(record.value(QLatin1String("starttime")).toDouble());
    const int state = record.value(QLatin1String("state")).toInt();

    if (state == TimerDialog::State_Paused) {
        if (m_timerDialog)
            return;
        restoreTimerWindow(seconds, false);
        session->syncTimer(savedIndex, seconds, QStringLiteral("pause"), QString());
    } else if (state == TimerDialog::State_Running) {
        const qint64 remaining = seconds - (timerClock()() - startTime) / 1000;
        if (remaining <= 0) {
            session->syncTimer(savedIndex, 0, QStringLiteral("close"), QString());
        } else if (!m_timerDialog) {
            restoreTimerWindow(int(remaining), true);
            session->syncTimer(savedIndex, int(remaining), QStringLiteral("start"), QString());
        }
    }
}

// The restored window sits on the board and is not raised over a share.
void TeacherClassBoard::restoreTimerWindow(int seconds, bool running)
{
    TeacherTimerDialog *dialog = createTimerDialog(this, m_slideFrame);
    dialog->showFrame();
    dialog->setTimerSeconds(seconds);
    if (running)
        dialog->runTimer();
    else
        dialog->pauseTimer();
}
