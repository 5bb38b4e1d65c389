// The student's timer, responder and dice: the teacher's commands drive a
// read-only countdown window, the answer button of the responder and the
// dice window. Only the class's teacher commands them.

#include "view/classboard/studentclassboard.h"

#include "classtools/classtoolregistry.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "view/classboard/classboard_p.h"

namespace {

const char kToolVersion[] = "1.0";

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
    onReceivedClassToolCmd(QStringLiteral("timer"), msg, version, senderId);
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
    onReceivedClassToolCmd(QStringLiteral("responder"), msg, version, senderId);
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
