#include "modules/gathermode/gathermessage.h"

#include "utils/json.h"

#include <QJsonObject>

namespace {

const QString kStart = QStringLiteral("start");
const QString kEnd = QStringLiteral("end");
const QString kOpenMp3 = QStringLiteral("openmp3");
const QString kMp3Control = QStringLiteral("mp3control");

ImMessageCmdBase *gatherMessageCommandNamed(const QString &cmd)
{
    if (cmd == kStart || cmd == kEnd)
        return new GatherStartCmd(cmd);
    if (cmd == kOpenMp3)
        return new GatherOpenMp3Cmd;
    if (cmd == kMp3Control)
        return new GatherMp3ContrlCmd;
    return nullptr;
}

} // namespace

GatherMessage::GatherMessage()
{
    api = QStringLiteral("gatherMode");
    version = QStringLiteral("1.0");
}

void GatherMessage::fromJsonStr(const QString &text)
{
    parseWithCommand(text, gatherMessageCommandNamed);
}

GatherStartCmd::GatherStartCmd(const QString &name)
{
    cmd = name;
}

GatherOpenMp3Cmd::GatherOpenMp3Cmd()
{
    cmd = kOpenMp3;
}

void GatherOpenMp3Cmd::addToJsonObj(QJsonObject *object) const
{
    ImMessageCmdBase::addToJsonObj(object);
    if (!object)
        return;
    object->insert(QStringLiteral("url"), url);
    object->insert(QStringLiteral("ispause"), isPause);
}

void GatherOpenMp3Cmd::fromJsonObject(const QJsonObject &command)
{
    ImMessageCmdBase::fromJsonObject(command);
    Json json(command);
    url = json.getString(QStringLiteral("url"));
    isPause = json.getInt(QStringLiteral("ispause"), 0);
}

GatherMp3ContrlCmd::GatherMp3ContrlCmd()
{
    cmd = kMp3Control;
}

void GatherMp3ContrlCmd::addToJsonObj(QJsonObject *object) const
{
    ImMessageCmdBase::addToJsonObj(object);
    if (object)
        object->insert(QStringLiteral("play"), play);
}

void GatherMp3ContrlCmd::fromJsonObject(const QJsonObject &command)
{
    ImMessageCmdBase::fromJsonObject(command);
    play = Json(command).getInt(QStringLiteral("play"), 0);
}
