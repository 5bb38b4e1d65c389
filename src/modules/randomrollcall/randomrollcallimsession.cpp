#include "modules/randomrollcall/randomrollcallimsession.h"

#include "utils/democontroller/democontroller.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcRollCall, "classdesk.modules.randomrollcall")

const QString kRandomRollCallImSessionApi = QStringLiteral("randomrollcall");
const QString kRandomRollCallImSessionStart = QStringLiteral("start");
const QString kClose = QStringLiteral("close");

QJsonObject randomRollCallImSessionObjectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

RandomRollCallMessage::RandomRollCallMessage()
{
    api = kRandomRollCallImSessionApi;
    version = QStringLiteral("1.0");
}

void RandomRollCallMessage::fromJsonStr(const QString &text)
{
    parseWithCommand(text, [](const QString &cmd) -> ImMessageCmdBase * {
        if (cmd == kRandomRollCallImSessionStart)
            return new RandomRollCallStartCmd;
        if (cmd == kClose)
            return new RandomRollCallCloseCmd;
        return nullptr;
    });
}

RandomRollCallStartCmd::RandomRollCallStartCmd()
{
    cmd = kRandomRollCallImSessionStart;
}

void RandomRollCallStartCmd::addToJsonObj(QJsonObject *object) const
{
    ImMessageCmdBase::addToJsonObj(object);
    if (!object)
        return;
    object->insert(QStringLiteral("rollcallid"), rollcallid);
    object->insert(QStringLiteral("studentlist"), studentlist);
}

void RandomRollCallStartCmd::fromJsonObject(const QJsonObject &command)
{
    ImMessageCmdBase::fromJsonObject(command);
    if (command.contains(QLatin1String("rollcallid")))
        rollcallid = command.value(QLatin1String("rollcallid")).toString();
    if (command.contains(QLatin1String("studentlist")))
        studentlist = command.value(QLatin1String("studentlist")).toArray();
}

RandomRollCallCloseCmd::RandomRollCallCloseCmd()
{
    cmd = kClose;
}

QString RandomRollCallImSession::getApiName() const
{
    return RandomRollCallMessage().getApiName();
}

void RandomRollCallImSession::RandomRollCallStart(const QString &rollcallid)
{
    auto *command = new RandomRollCallStartCmd;
    command->rollcallid = rollcallid;
    command->studentlist = m_studentList;
    send(command);
}

void RandomRollCallImSession::RandomRollCallClose()
{
    send(new RandomRollCallCloseCmd);
}

void RandomRollCallImSession::send(ImMessageCmdBase *command)
{
    RandomRollCallMessage message;
    message.addCommand(command);
    sendMsgAfterJoin(message.toJsonStr(), QString());
}

void RandomRollCallImSession::dealRecvMessage(const QString &message)
{
    // A simulated student only watches the demonstration.
    if (isSimulateStudent())
        return;
    RandomRollCallMessage received;
    received.fromJsonStr(message);
    const ImMessageCmdBase *command = received.command();
    if (!command) {
        qCWarning(lcRollCall).noquote()
                << "error:RandomRollCallImSession::dealRecvMessage:parse failed" << message;
        return;
    }
    if (!isFromClassTeacher(randomRollCallImSessionObjectOf(message), "roll call"))
        return;
    if (const auto *start = dynamic_cast<const RandomRollCallStartCmd *>(command)) {
        Q_EMIT signal_randomRollCallStart(
                start->rollcallid, QString::fromUtf8(QJsonDocument(start->studentlist).toJson()));
        return;
    }
    Q_EMIT signal_randomRollCallClose();
}

void RandomRollCallImSession::dealStudentJoin(const QString &userId, const QString &)
{
    Q_EMIT signal_student_enter(userId);
}

void RandomRollCallImSession::dealStudentJoinAck(const QString &userId, const QString &)
{
    Q_EMIT signal_student_enter(userId);
}

void RandomRollCallImSession::dealTeacherJoin(const QString &, const QString &)
{
    Q_EMIT signal_teacher_enter();
}

void RandomRollCallImSession::dealTeacherLeave(const QString &)
{
    Q_EMIT signal_teacher_leave();
}

void RandomRollCallImSession::dealStudentLeave(const QString &userId)
{
    Q_EMIT signal_student_leave(userId);
}
