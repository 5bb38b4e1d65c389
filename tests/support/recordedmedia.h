#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

/*
 * What a recording (VP8 and Opus in WebM, as our recorder writes, or any
 * other file GStreamer decodes, as the class server's replay) holds: its
 * first picture and its sound, and how strong a tone is in that sound.
 * Blocking, bounded at 20 s a file.
 */
namespace RecordedMedia {

// The first picture of a recorded file, written to png on the way; null
// when it cannot be decoded.
QImage firstPicture(const QString &file, const QString &png);
// The sound of a recorded file, 16-bit mono at 48 kHz, written to raw on the
// way; empty when it cannot be decoded.
QByteArray recordedSound(const QString &file, const QString &raw);
// The strength of a tone in 16-bit mono samples at 48 kHz (Goertzel).
double toneLevel(const QByteArray &samples, double frequency);

} // namespace RecordedMedia
