#include "modules/red_packet/redpacketimsession.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "utils/democontroller/democontroller.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRedPacket, "classdesk.modules.redpacket")

namespace {

// The game runs at the teacher's word: a message naming another sender is
// not obeyed. One naming none keeps working, as older clients send it so.
bool isTheClassTeacher(const QString &sender)
{
    if (sender.isEmpty())
        return true;
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass && context->currentClass->teacherId == sender;
}

} // namespace

void RedPacketImSession::dealRecvMessage(const QString &message)
{
    // A simulated student only watches; the game is for real participants.
    if (isSimulateStudent())
        return;
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    if (!object.contains(QLatin1String("command")))
        return;
    const QJsonObject command = object.value(QLatin1String("command")).toObject();
    const QString sender = senderOf(object);
    if (!isTheClassTeacher(sender)) {
        qCWarning(lcRedPacket).noquote() << "RedPacketImSession: dropped a command from" << sender;
        return;
    }
    const QString cmd = command.value(QLatin1String("cmd")).toString();
    const QString args
            = QString::fromUtf8(QJsonDocument(command.value(QLatin1String("args")).toObject())
                                        .toJson(QJsonDocument::Compact));
    qCInfo(lcRedPacket).noquote().nospace()
            << "RedPacketImSession::dealRecvMessage " << cmd << " " << args;
    if (cmd == QLatin1String("start"))
        Q_EMIT signal_redPacketStart(args);
    else if (cmd == QLatin1String("award"))
        Q_EMIT signal_redPacketAward(args);
    else if (cmd == QLatin1String("stop"))
        Q_EMIT signal_redPacketStop(args);
}
