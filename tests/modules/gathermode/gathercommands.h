#pragma once

#include "loopbackimsession.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// The music commands sent so far, taken from the channel, as
// "openmp3 <url> <ispause> -> <target>" or "mp3control <play> -> <target>"
// (target "all" for the whole class).
inline QStringList takeMusicCommands(LoopbackImSession &channel)
{
    QStringList sent;
    for (const LoopbackImSession::Message &message : qAsConst(channel.messages)) {
        const QJsonObject command = QJsonDocument::fromJson(message.message.toUtf8())
                                            .object()
                                            .value("command")
                                            .toObject();
        const QString target = message.target.isEmpty() ? QStringLiteral("all") : message.target;
        if (command.value("cmd") == "openmp3")
            sent << QStringLiteral("openmp3 %1 %2 -> %3")
                            .arg(command.value("url").toString())
                            .arg(command.value("ispause").toInt())
                            .arg(target);
        else
            sent << QStringLiteral("%1 %2 -> %3")
                            .arg(command.value("cmd").toString())
                            .arg(command.value("play").toInt())
                            .arg(target);
    }
    channel.messages.clear();
    return sent;
}
