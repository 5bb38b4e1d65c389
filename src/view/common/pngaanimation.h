#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/*
 * A frame animation file (".pnga"), written with QDataStream, big-endian: an
 * int32 header (not used), the int32 interval between frames in milliseconds,
 * the int32 frame count N, then N byte arrays, each a whole PNG image.
 */
struct PngaAnimation
{
    int frameIntervalMs = 0;
    QList<QByteArray> frames;

    // False, and logged, when the file cannot be opened or is cut short.
    bool load(const QString &path);
};
