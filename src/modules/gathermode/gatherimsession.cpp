#include "modules/gathermode/gatherimsession.h"

#include "modules/gathermode/gathermessage.h"
#include "utils/democontroller/democontroller.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcGather, "classdesk.modules.gathermode")

const QString kGatherImSessionGroupKey = QStringLiteral("gather");

} // namespace

QString GatherImSession::getApiName() const
{
    return GatherMessage().getApiName();
}

void GatherImSession::sendGatherStart(const QString &receiver)
{
    send(new GatherStartCmd(QStringLiteral("start")), receiver);
}

void GatherImSession::sendGatherEnd(const QString &receiver)
{
    send(new GatherStartCmd(QStringLiteral("end")), receiver);
}

void GatherImSession::sendOpenMp3(QString url, int isPause, const QString &receiver)
{
    auto *command = new GatherOpenMp3Cmd;
    command->url = std::move(url);
    command->isPause = isPause;
    send(command, receiver);
}

void GatherImSession::sendPauseMp3(const QString &receiver)
{
    sendMp3Control(0, receiver);
}

void GatherImSession::sendResumeMp3(const QString &receiver)
{
    sendMp3Control(1, receiver);
}

void GatherImSession::sendMp3Control(int play, const QString &receiver)
{
    auto *command = new GatherMp3ContrlCmd;
    command->play = play;
    send(command, receiver);
}

void GatherImSession::send(ImMessageCmdBase *command, const QString &receiver)
{
    GatherMessage message;
    ByPassMsgBase::fillByPassInfo(&message, kGatherImSessionGroupKey, receiver);
    message.addCommand(command);
    sendMsgAfterJoinWithByPass(message.toJsonStr(), receiver);
}

void GatherImSession::dealRecvMessage(const QString &text)
{
    // A simulated student only watches the demonstration.
    if (isSimulateStudent())
        return;
    GatherMessage message;
    message.fromJsonStr(text);
    const ImMessageCmdBase *command = message.command();
    if (!command) {
        qCWarning(lcGather).noquote()
                << "error:GatherImSession::dealRecvMessage:parse failed" << text;
        return;
    }
    if (!isFromClassTeacher(QJsonDocument::fromJson(text.toUtf8()).object(), "gather command"))
        return;
    if (const auto *open = dynamic_cast<const GatherOpenMp3Cmd *>(command)) {
        Q_EMIT signal_recvOpenMp3(open->url, open->isPause);
    } else if (const auto *control = dynamic_cast<const GatherMp3ContrlCmd *>(command)) {
        Q_EMIT signal_recvPauseMp3(control->play == 0);
    } else if (command->cmd == QLatin1String("start")) {
        Q_EMIT signal_recvGaterhOpen();
    } else {
        Q_EMIT signal_recvGatherClose();
    }
}

void GatherImSession::dealStudentJoin(const QString &userId, const QString &)
{
    Q_EMIT signal_recvStudentJoin(userId);
}

void GatherImSession::dealTeacherJoin(const QString &, const QString &)
{
    Q_EMIT signal_recvGatherClose();
}

void GatherImSession::dealTeacherLeave(const QString &)
{
    Q_EMIT signal_recvGatherClose();
}

void GatherImSession::dealSyncStateRequest(const QString &userId)
{
    Q_EMIT signal_recvStudentSyncStateReq(userId);
}
