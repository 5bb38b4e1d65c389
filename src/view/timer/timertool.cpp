// The teacher's timer, kept in step on every student's board, and the
// student's read-only copy of it.

#include "timertool.h"

#include "studenttimerdialog.h"
#include "teachertimerdialog.h"

#include "adapter/imsession/timersession.h"
#include "classtools/classtoolregistry.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/user.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/modules/reportcommonlog.h"
#include "utils/json.h"
#include "utils/mac/machelper.h"
#include "view/common/roomaccess.h"
#include "view/exploreframe/toolcasepopup.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTimer, "classdesk.timer")

namespace {

// The tool case places the timer itself.
const bool kTimerKindRegistered = ClassToolRegistry::add(
        {ToolName::timer, {QStringLiteral("timer")}, {}, [](QObject *parent) -> ClassTool * {
             return new TimerTool(parent);
         }});

TimerSession *timerSession()
{
    return TimerSession::instance();
}

QJsonObject commandObject(const QString &text, const char *what)
{
    const QJsonObject command = ns_json::objectOfText(text);
    if (command.isEmpty())
        qCWarning(lcTimer).noquote() << what << ": no command object in" << text;
    return command;
}

// A string member as it is; empty for a number or a flag.
QString stringMember(const QJsonObject &command, const char *key)
{
    return command.value(QLatin1String(key)).toString();
}

// "index" travels as text.
int indexOf(const QJsonObject &command)
{
    return stringMember(command, "index").toInt();
}

int secondsOf(const QJsonObject &command)
{
    return command.value(QLatin1String("seconds")).toInt();
}

} // namespace

TimerTool::TimerTool(QObject *parent)
    : ClassTool(parent)
{}

TimerDialog *TimerTool::dialog() const
{
    return m_dialog;
}

void TimerTool::closeWindow()
{
    if (TimerDialog *dialog = m_dialog) {
        m_dialog = nullptr;
        dialog->closeFrame();
    }
}

void TimerTool::closeTellingClass()
{
    if (m_dialog)
        m_dialog->close();
}

// --- The teacher's timer ---

void TimerTool::openForTeacher(ClassToolHost &host)
{
    if (m_dialog || !timerSession())
        return;
    TeacherTimerDialog *dialog = createTeacherDialog(
            host, host.toolWindowParent(), host.toolArea(ClassToolArea::SlidesUnlessShared));
    // Above the shared screen; the frame keeps its level across re-creation.
    if (host.raisesToolWindows())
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

// A new timer window with the next index, built but not shown yet.
TeacherTimerDialog *
TimerTool::createTeacherDialog(ClassToolHost &host, QWidget *parent, QWidget *centre)
{
    auto *dialog = new TeacherTimerDialog(parent);
    m_dialog = dialog;
    dialog->setTimerIndex(timerSession()->getNextTimerIndex());
    dialog->setClock(clock());
    dialog->setTickIntervalMs(host.scaledMs(TimerDialog::tickMs));
    dialog->setPeriodicSyncMs(host.scaledMs(TeacherTimerDialog::periodicSyncMs));
    dialog->setCenterWidget(centre);
    dialog->setupView();
    connect(
            dialog,
            &TimerDialog::signal_peridNotify,
            this,
            [this] { bringInStep(QString()); },
            Qt::QueuedConnection);
    return dialog;
}

void TimerTool::bringInStep(const QString &targetUserId)
{
    TimerSession *session = timerSession();
    if (!session)
        return;
    if (!m_dialog) {
        session->closeTimer(0, targetUserId);
        return;
    }
    const int index = m_dialog->getTimerIndex();
    const int seconds = m_dialog->getTimerSeconds();
    switch (m_dialog->getTimerState()) {
    case TimerDialog::State_Running:
        session->syncTimer(index, seconds, QStringLiteral("start"), targetUserId);
        break;
    case TimerDialog::State_Paused:
        session->syncTimer(index, seconds, QStringLiteral("pause"), targetUserId);
        break;
    default:
        // Large-class students see a stopped timer as no timer.
        if (appcontext::appMode() != AppModeLargeClass)
            session->syncTimer(index, seconds, QStringLiteral("close"), targetUserId);
        break;
    }
}

QString TimerTool::answerSyncRequest(const QString &command, const QString &senderId)
{
    const QJsonObject request = commandObject(command, "handleSyncStateCommand");
    if (request.value(QLatin1String("cmd")).toString() != QLatin1String("sync"))
        return {};
    QString requester = stringMember(request, "from");
    if (requester.isEmpty())
        requester = stringMember(request, "userid");
    // The answer goes where the request says: only the requester itself may
    // name itself there.
    if (!senderId.isEmpty() && !requester.isEmpty() && requester != senderId) {
        qCWarning(lcTimer).noquote() << "TeacherClassBoard::handleSyncStateCommand: request for"
                                     << requester << "sent by" << senderId << "dropped";
        return {};
    }
    if (!m_dialog) {
        if (TimerSession *session = timerSession())
            session->closeTimer(0, requester);
        qCInfo(lcTimer) << "TeacherClassBoard::handleSyncStateCommand: no timer is running!";
        return {};
    }
    if (!requester.isEmpty())
        bringInStep(requester);
    return requester;
}

void TimerTool::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

std::function<qint64()> TimerTool::clock() const
{
    if (m_clock)
        return m_clock;
    return [] {
        return QDateTime::currentMSecsSinceEpoch();
    };
}

void TimerTool::restore(ClassToolHost &host)
{
    const ClientContext *context = ClientContext::clientContext;
    TimerSession *session = timerSession();
    if (!context || !session)
        return;
    const QString key = TimerDialog::recordKey();
    const QString value = context->getLocalData(key);
    qCInfo(lcTimer).noquote() << "TeacherClassBoard::restoreTimer: key = " + key << value;
    if (value.isEmpty()) {
        qCInfo(lcTimer) << "TeacherClassBoard::restoreTimer: no timer data";
        return;
    }
    const QJsonObject record = commandObject(value, "restoreTimer");
    const int savedIndex = indexOf(record);
    const int seconds = secondsOf(record);
    const qint64 startTime
            = ns_json::truncateToInt64(record.value(QLatin1String("starttime")).toDouble());
    const int state = record.value(QLatin1String("state")).toInt();

    if (state == TimerDialog::State_Paused) {
        if (m_dialog)
            return;
        restoreWindow(host, seconds, false);
        session->syncTimer(savedIndex, seconds, QStringLiteral("pause"), QString());
    } else if (state == TimerDialog::State_Running) {
        const qint64 remaining = seconds - (clock()() - startTime) / 1000;
        if (remaining <= 0) {
            session->syncTimer(savedIndex, 0, QStringLiteral("close"), QString());
        } else if (!m_dialog) {
            restoreWindow(host, int(remaining), true);
            session->syncTimer(savedIndex, int(remaining), QStringLiteral("start"), QString());
        }
    }
}

// The restored window sits on the board and is not raised over a share.
void TimerTool::restoreWindow(ClassToolHost &host, int seconds, bool running)
{
    TeacherTimerDialog *dialog = createTeacherDialog(
            host, host.toolArea(ClassToolArea::Board), host.toolArea(ClassToolArea::Slides));
    dialog->showFrame();
    dialog->setTimerSeconds(seconds);
    if (running)
        dialog->runTimer();
    else
        dialog->pauseTimer();
}

// --- The student's copy ---

void TimerTool::receive(ClassToolHost &host, const QString &type, const QString &command)
{
    Q_UNUSED(type)
    const QJsonObject timerCommand = commandObject(command, "onRecievedTimerCmd");
    const QString targetUser = stringMember(timerCommand, "targetUser");
    const User *self = appcontext::currentUser();
    if (!targetUser.isEmpty() && (!self || targetUser != self->id))
        return;
    const QString cmd = stringMember(timerCommand, "cmd");
    if (cmd == QLatin1String("start"))
        followStart(host, timerCommand);
    else if (cmd == QLatin1String("pause"))
        followPause(timerCommand);
    else if (cmd == QLatin1String("continue"))
        followContinue(timerCommand);
    else if (cmd == QLatin1String("close"))
        closeWindow();
    else if (cmd == QLatin1String("sync"))
        followSync(host, timerCommand);
}

StudentTimerDialog *TimerTool::createStudentDialog(ClassToolHost &host, QWidget *centre, int index)
{
    auto *dialog = new StudentTimerDialog(host.toolWindowParent());
    m_dialog = dialog;
    dialog->setTickIntervalMs(host.scaledMs(TimerDialog::tickMs));
    dialog->setCenterWidget(centre);
    dialog->setTimerIndex(index);
    dialog->setupView();
    dialog->showFrame();
    // Shown again when the main window comes back maximised.
    if (roomaccess::isMinimized())
        dialog->hide();
    return dialog;
}

void TimerTool::showWindow()
{
    if (m_dialog)
        m_dialog->show();
}

void TimerTool::followStart(ClassToolHost &host, const QJsonObject &command)
{
    const int index = indexOf(command);
    if (m_dialog) {
        m_dialog->setTimerIndex(index);
        m_dialog->resetTimer();
    } else {
        QWidget *centre = host.toolArea(ClassToolArea::Slides);
        if (appcontext::appMode() != AppModeLargeClass && !(centre && centre->isVisible()))
            centre = host.toolArea(ClassToolArea::CoreVideo);
        createStudentDialog(host, centre, index);
    }
    m_dialog->setTimerSeconds(secondsOf(command));
    m_dialog->runTimer();
}

void TimerTool::followPause(const QJsonObject &command)
{
    if (!m_dialog)
        return;
    m_dialog->setTimerIndex(indexOf(command));
    if (m_dialog->getTimerState() != TimerDialog::State_Stopped)
        m_dialog->pauseTimer();
}

void TimerTool::followContinue(const QJsonObject &command)
{
    if (!m_dialog)
        return;
    m_dialog->setTimerIndex(indexOf(command));
    if (m_dialog->getTimerState() == TimerDialog::State_Paused)
        m_dialog->runTimer();
}

void TimerTool::followSync(ClassToolHost &host, const QJsonObject &command)
{
    const int index = indexOf(command);
    const int seconds = secondsOf(command);
    const QString state = stringMember(command, "state");
    if (m_dialog) {
        m_dialog->setTimerIndex(index);
        m_dialog->resetTimer();
        m_dialog->setTimerSeconds(seconds);
    } else {
        if (state == QLatin1String("close"))
            return;
        createStudentDialog(host, host.toolArea(ClassToolArea::Slides), index)
                ->setTimerSeconds(seconds);
    }
    if (state == QLatin1String("start"))
        m_dialog->runTimer();
    else if (state == QLatin1String("pause"))
        m_dialog->pauseTimer();
    else if (state == QLatin1String("close"))
        closeWindow();
}
