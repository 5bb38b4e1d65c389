// The student's timer, responder and dice: the teacher's commands drive a
// read-only countdown window, the answer button of the responder and the
// dice window. Only the class's teacher commands them.

#include "view/classboard/studentclassboard.h"

#include "classtools/classtoolregistry.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "view/classboard/classboard_p.h"
#include "view/mainwindow.h"
#include "view/previewframe/corevideoframe.h"
#include "view/responder/studentrespondercontroller.h"
#include "view/timer/studenttimerdialog.h"

#include <QJsonObject>

namespace {

const char kToolVersion[] = "1.0";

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

bool StudentClassBoard::isTeacherToolCommand(const QString &senderId, const char *api) const
{
    // A message that names no sender keeps the channel's word.
    if (senderId.isEmpty())
        return true;
    const bool teacher
            = senderId == m_teacherId || (m_currentClass && senderId == m_currentClass->teacherId);
    if (!teacher)
        qCWarning(lcClassBoard).noquote()
                << "StudentClassBoard: dropped a" << api << "command from" << senderId;
    return teacher;
}

// --- Timer ---

void StudentClassBoard::onRecievedTimerCmd(const QString &msg,
                                           const QString &version,
                                           const QString &senderId)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::onRecievedTimerCmd:" << msg;
    if (version != QLatin1String(kToolVersion)) {
        qCWarning(lcClassBoard) << "--timer command protocal version not match";
        return;
    }
    if (!isTeacherToolCommand(senderId, "timer"))
        return;
    const QJsonObject command = classboard::peerMessage(msg, "onRecievedTimerCmd");
    const QString targetUser = stringMember(command, "targetUser");
    const User *self = classboard::currentUser();
    if (!targetUser.isEmpty() && (!self || targetUser != self->id))
        return;
    const QString cmd = stringMember(command, "cmd");
    if (cmd == QLatin1String("start"))
        handleTimerStartCommand(msg);
    else if (cmd == QLatin1String("pause"))
        handleTimerPauseCommand(msg);
    else if (cmd == QLatin1String("continue"))
        handleTimerContinueCommand(msg);
    else if (cmd == QLatin1String("close"))
        handleTimerCloseCommand(msg);
    else if (cmd == QLatin1String("sync"))
        handleTimerSyncCommand(msg);
}

StudentTimerDialog *StudentClassBoard::createTimerDialog(QWidget *reference, int index)
{
    auto *dialog = new StudentTimerDialog(getToolParentWidget());
    m_timerDialog = dialog;
    dialog->setTickIntervalMs(scaledMs(TimerDialog::tickMs));
    dialog->setCenterWidget(reference);
    dialog->setTimerIndex(index);
    dialog->setupView();
    dialog->showFrame();
    // Shown again when the main window comes back maximised.
    if (MainWindow::minimized())
        dialog->hide();
    return dialog;
}

void StudentClassBoard::handleTimerStartCommand(const QString &msg)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::handleTimerStartCommand:" << msg;
    const QJsonObject command = classboard::peerMessage(msg, "handleTimerStartCommand");
    const int index = indexOf(command);
    if (m_timerDialog) {
        m_timerDialog->setTimerIndex(index);
        m_timerDialog->resetTimer();
    } else {
        QWidget *reference = m_slideFrame;
        if (classboard::appMode() != AppModeLargeClass
            && !(m_slideFrame && m_slideFrame->isVisible()))
            reference = m_coreVideoFrame;
        createTimerDialog(reference, index);
    }
    m_timerDialog->setTimerSeconds(secondsOf(command));
    m_timerDialog->runTimer();
}

void StudentClassBoard::handleTimerPauseCommand(const QString &msg)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::handleTimerPauseCommand:" << msg;
    if (!m_timerDialog)
        return;
    m_timerDialog->setTimerIndex(indexOf(classboard::peerMessage(msg, "handleTimerPauseCommand")));
    if (m_timerDialog->getTimerState() != TimerDialog::State_Stopped)
        m_timerDialog->pauseTimer();
}

void StudentClassBoard::handleTimerContinueCommand(const QString &msg)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::handleTimerContinueCommand:" << msg;
    if (!m_timerDialog)
        return;
    m_timerDialog->setTimerIndex(
            indexOf(classboard::peerMessage(msg, "handleTimerContinueCommand")));
    if (m_timerDialog->getTimerState() == TimerDialog::State_Paused)
        m_timerDialog->runTimer();
}

void StudentClassBoard::handleTimerCloseCommand(const QString &msg)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::handleTimerCloseCommand:" << msg;
    closeTimerWindow();
}

void StudentClassBoard::handleTimerSyncCommand(const QString &msg)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::handleTimerSyncCommand:" << msg;
    const QJsonObject command = classboard::peerMessage(msg, "handleTimerSyncCommand");
    const int index = indexOf(command);
    const int seconds = secondsOf(command);
    const QString state = stringMember(command, "state");
    if (m_timerDialog) {
        m_timerDialog->setTimerIndex(index);
        m_timerDialog->resetTimer();
        m_timerDialog->setTimerSeconds(seconds);
    } else {
        if (state == QLatin1String("close"))
            return;
        createTimerDialog(m_slideFrame, index)->setTimerSeconds(seconds);
    }
    if (state == QLatin1String("start"))
        m_timerDialog->runTimer();
    else if (state == QLatin1String("pause"))
        m_timerDialog->pauseTimer();
    else if (state == QLatin1String("close"))
        closeTimerWindow();
}

// --- Responder and dice ---

void StudentClassBoard::onRecievedResponderCmd(const QString &msg,
                                               const QString &version,
                                               const QString &senderId)
{
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::onRecievedResponderCmd:" << msg;
    if (version != QLatin1String(kToolVersion)) {
        qCWarning(lcClassBoard) << "--responder command protocal version not match";
        return;
    }
    if (!isTeacherToolCommand(senderId, "responder"))
        return;
    if (!m_responderController) {
        m_responderController = new StudentResponderController(this);
        m_responderController->setSecondMs(scaledMs(1000));
    }
    m_responderController->setParentWidget(getToolParentWidget());
    m_responderController->setCenterWidget(m_contentFrame);
    m_responderController->processResponderCmd(msg);
}

void StudentClassBoard::onRecievedDiceCmd(const QString &command,
                                          const QString &version,
                                          const QString &senderId)
{
    onReceivedClassToolCmd(QStringLiteral("dice"), command, version, senderId);
}

void StudentClassBoard::onReceivedClassToolCmd(const QString &type,
                                               const QString &command,
                                               const QString &version,
                                               const QString &senderId)
{
    Q_UNUSED(version)
    const ClassToolKind *kind = ClassToolRegistry::takingMessage(type);
    if (!kind || !isTeacherToolCommand(senderId, qPrintable(type)))
        return;
    if (ClassTool *tool = classTool(kind->name))
        tool->receive(*this, type, command);
}
