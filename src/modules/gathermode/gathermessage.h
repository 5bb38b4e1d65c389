#pragma once

#include "model/channelmsgdefine/immessagebase.h"

#include <QString>

// The envelope of api "gatherMode", version "1.0", with at most one of the
// commands below.
class GatherMessage : public ImMessageBase
{
public:
    GatherMessage();
    // Attaches the command "cmd" names (case-sensitive); any other name, or a
    // text without "command", leaves the message without one.
    void fromJsonStr(const QString &text);
};

// "start" or "end": gather mode opens or closes. No keys of its own.
class GatherStartCmd : public ImMessageCmdBase
{
public:
    explicit GatherStartCmd(const QString &name = QStringLiteral("start"));
};

// "openmp3": load the track at url, paused when isPause is 1.
class GatherOpenMp3Cmd : public ImMessageCmdBase
{
public:
    GatherOpenMp3Cmd();
    void addToJsonObj(QJsonObject *object) const override;
    // A missing key reads as empty or 0.
    void fromJsonObject(const QJsonObject &command) override;

    QString url;
    int isPause = 0;
};

// "mp3control": play 1 resumes the music, 0 pauses it.
class GatherMp3ContrlCmd : public ImMessageCmdBase
{
public:
    GatherMp3ContrlCmd();
    void addToJsonObj(QJsonObject *object) const override;
    // A missing key reads as 0.
    void fromJsonObject(const QJsonObject &command) override;

    int play = 0;
};
