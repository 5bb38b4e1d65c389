#pragma once

#include <QList>
#include <QPair>
#include <QRgb>
#include <QString>

/*
 * Small media files made at test time (by GStreamer's or lame's encoders
 * where a format needs one), so player tests play real media without files
 * in the repository. Each returns the
 * file's path, or an empty text (with the reason logged) when the file could
 * not be made. Blocking: a file of a few seconds takes well under a second.
 */
namespace TestMedia {

// Runs a GStreamer pipeline (gst-launch syntax) to its end, the "location"
// of each named element set to its path (as a property, so that no character
// of a path is read as syntax); false, with the reason logged, on an error or
// when it has not ended within the bound.
bool runPipeline(const QString &elements,
                 const QList<QPair<QString, QString>> &locations,
                 int boundSeconds);

// A sine tone as 16-bit mono WAV, 44100 samples a second unless told,
// about durationMs long.
QString writeTone(const QString &path, int durationMs, int sampleRate = 44100);
// The SMPTE colour bars as VP8 in WebM, 160 x 120 at 25 frames a second,
// without sound, about durationMs long.
QString writeColourBars(const QString &path, int durationMs);
// The tone as MP3, encoded from writeTone's file by lame (the encoder the
// build uses for its own sounds), at writeTone's sample rate.
QString writeToneMp3(const QString &path, int durationMs, int sampleRate = 44100);
// Plain pictures of one colour as uncompressed YUV4MPEG2, width x height at
// 10 frames a second, seconds long.
QString writePlainVideo(const QString &path, int width, int height, int seconds, QRgb colour);
// Plain pictures of one colour as H.264 in MP4 (the form a teacher's video
// document usually has), width x height at 10 frames a second, seconds long.
QString writePlainH264(const QString &path, int width, int height, int seconds, QRgb colour);

} // namespace TestMedia
