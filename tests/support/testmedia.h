#pragma once

#include <QByteArray>
#include <QColor>

// Small media files made at test time, for players that read real media.
namespace TestMedia {

// A mono 16-bit WAV file of a 440 Hz tone.
QByteArray toneWav(int milliseconds);
// The same tone as MP3, encoded by lame in a folder under the test's root;
// empty when lame fails.
QByteArray toneMp3(int milliseconds);
// An uncompressed YUV4MPEG2 video of plain pictures of one colour, 10 a
// second.
QByteArray plainVideo(int width, int height, int seconds, const QColor &colour);

} // namespace TestMedia
