#include "floatpreviewmessage.h"

#include "model/channelmsgdefine/inclasssender.h"
#include "utils/json.h"

#include <QJsonObject>

namespace {

const QString kApi = QStringLiteral("onlineDoc");

// Every key comes from the text, also for a text the base refuses as empty:
// a missing one reads as empty or 0, never as the constructor's value.
void readCommandHead(Json &json, ImMessageCmdBase &command, int &requestID)
{
    command.cmd = json.getString(QStringLiteral("cmd"));
    command.needAck = json.getInt(QStringLiteral("needAck"), 0);
    requestID = json.getInt(QStringLiteral("requestID"), 0);
}

int nextRequestId()
{
    InClassSender *sender = InClassSender::current();
    return sender ? sender->nextRequestId() : 0;
}

// Sends the message with the command, which it takes over.
void send(ImMessageCmdBase *command, const QString &receiver)
{
    OnlineDocMessage message;
    ByPassMsgBase::fillByPassInfo(&message, kApi, receiver);
    message.addCommand(command);
    if (InClassSender *sender = InClassSender::current())
        sender->sendStreamMessageWithByPass(message.toJsonStr(), receiver);
}

} // namespace

OnlineDocMessage::OnlineDocMessage()
{
    api = kApi;
    version = QStringLiteral("1.0");
}

FloatPreviewLayoutModeCmd::FloatPreviewLayoutModeCmd()
{
    cmd = QStringLiteral("floatPreviewLayoutMode");
    needAck = 1;
}

void FloatPreviewLayoutModeCmd::addToJsonObj(QJsonObject *object) const
{
    ImMessageCmdBase::addToJsonObj(object);
    if (!object)
        return;
    object->insert(QStringLiteral("requestID"), requestID);
    object->insert(QStringLiteral("seats"), seats);
    object->insert(QStringLiteral("mode"), mode);
}

void FloatPreviewLayoutModeCmd::fromJsonObject(const QJsonObject &command)
{
    ImMessageCmdBase::fromJsonObject(command);
    Json json(command);
    readCommandHead(json, *this, requestID);
    seats = json.getString(QStringLiteral("seats"));
    mode = json.getInt(QStringLiteral("mode"), 0);
}

FloatSeatMoveCmd::FloatSeatMoveCmd(const QString &name)
{
    cmd = name;
    needAck = 1;
}

void FloatSeatMoveCmd::addToJsonObj(QJsonObject *object) const
{
    ImMessageCmdBase::addToJsonObj(object);
    if (!object)
        return;
    object->insert(QStringLiteral("requestID"), requestID);
    object->insert(QStringLiteral("st"), st);
    object->insert(QStringLiteral("actor"), actor);
    object->insert(QStringLiteral("muteAudio"), muteAudio);
}

void FloatSeatMoveCmd::fromJsonObject(const QJsonObject &command)
{
    ImMessageCmdBase::fromJsonObject(command);
    Json json(command);
    readCommandHead(json, *this, requestID);
    st = json.getInt(QStringLiteral("st"), 0);
    actor = json.getString(QStringLiteral("actor"));
    muteAudio = json.getString(QStringLiteral("muteAudio"));
}

ChangePreviewToFloatCmd::ChangePreviewToFloatCmd()
    : FloatSeatMoveCmd(QStringLiteral("changePreviewToFloat"))
{}

ChangeFloatToPreviewCmd::ChangeFloatToPreviewCmd()
    : FloatSeatMoveCmd(QStringLiteral("changeFloatToPreview"))
{}

FloatPreviewGeometryChangedCmd::FloatPreviewGeometryChangedCmd()
{
    cmd = QStringLiteral("floatPreviewGeometryChanged");
    needAck = 1;
}

void FloatPreviewGeometryChangedCmd::addToJsonObj(QJsonObject *object) const
{
    ImMessageCmdBase::addToJsonObj(object);
    if (!object)
        return;
    object->insert(QStringLiteral("requestID"), requestID);
    object->insert(QStringLiteral("actor"), actor);
    object->insert(QStringLiteral("st"), st);
    object->insert(QStringLiteral("x"), x);
    object->insert(QStringLiteral("y"), y);
    object->insert(QStringLiteral("w"), w);
    object->insert(QStringLiteral("h"), h);
    object->insert(QStringLiteral("cw"), cw);
    object->insert(QStringLiteral("ch"), ch);
    object->insert(QStringLiteral("floatPreviewSize"), floatPreviewSize);
}

void FloatPreviewGeometryChangedCmd::fromJsonObject(const QJsonObject &command)
{
    ImMessageCmdBase::fromJsonObject(command);
    Json json(command);
    readCommandHead(json, *this, requestID);
    actor = json.getString(QStringLiteral("actor"));
    st = json.getInt(QStringLiteral("st"), 0);
    x = json.getInt(QStringLiteral("x"), 0);
    y = json.getInt(QStringLiteral("y"), 0);
    w = json.getInt(QStringLiteral("w"), 0);
    h = json.getInt(QStringLiteral("h"), 0);
    cw = json.getInt(QStringLiteral("cw"), 0);
    ch = json.getInt(QStringLiteral("ch"), 0);
    floatPreviewSize = json.getInt(QStringLiteral("floatPreviewSize"), 0);
}

void sendFloatPreviewLayoutModeMsg(int mode, const QString &seats, const QString &receiver)
{
    auto *command = new FloatPreviewLayoutModeCmd;
    command->requestID = nextRequestId();
    command->mode = mode;
    command->seats = seats;
    send(command, receiver);
}

namespace {

void sendSeatMove(FloatSeatMoveCmd *command,
                  const QString &actor,
                  int st,
                  const QString &muteAudio,
                  const QString &receiver)
{
    command->requestID = nextRequestId();
    command->actor = actor;
    command->st = st;
    command->muteAudio = muteAudio;
    send(command, receiver);
}

} // namespace

void sendChangePreviewToFloatMsg(const QString &actor,
                                 int st,
                                 const QString &muteAudio,
                                 const QString &receiver)
{
    sendSeatMove(new ChangePreviewToFloatCmd, actor, st, muteAudio, receiver);
}

void sendChangeFloatToPreviewMsg(const QString &actor,
                                 int st,
                                 const QString &muteAudio,
                                 const QString &receiver)
{
    sendSeatMove(new ChangeFloatToPreviewCmd, actor, st, muteAudio, receiver);
}

void sendFloatPreviewGeometryChangedMsg(const QString &actor,
                                        int st,
                                        int x,
                                        int y,
                                        int w,
                                        int h,
                                        int cw,
                                        int ch,
                                        int floatPreviewSize,
                                        const QString &receiver)
{
    auto *command = new FloatPreviewGeometryChangedCmd;
    command->requestID = nextRequestId();
    command->actor = actor;
    command->st = st;
    command->x = x;
    command->y = y;
    command->w = w;
    command->h = h;
    command->cw = cw;
    command->ch = ch;
    command->floatPreviewSize = floatPreviewSize;
    send(command, receiver);
}
