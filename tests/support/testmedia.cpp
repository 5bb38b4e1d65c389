#include "testmedia.h"

#include "testenvironment.h"

#include <QProcess>
#include <QString>
#include <QtEndian>

#include <cmath>

namespace {

void append16(QByteArray &bytes, quint16 value)
{
    char encoded[2];
    qToLittleEndian(value, encoded);
    bytes.append(encoded, 2);
}

void append32(QByteArray &bytes, quint32 value)
{
    char encoded[4];
    qToLittleEndian(value, encoded);
    bytes.append(encoded, 4);
}

// BT.601 studio range, as the video's "C420jpeg" pictures are read.
uchar clampToByte(double value)
{
    return uchar(qBound(0.0, std::round(value), 255.0));
}

} // namespace

QByteArray TestMedia::toneWav(int milliseconds)
{
    const int rate = 22050;
    const int samples = rate * milliseconds / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), pcm.data() + 2 * i);
    QByteArray wav("RIFF");
    append32(wav, quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    append32(wav, 16);
    append16(wav, 1); // PCM
    append16(wav, 1); // mono
    append32(wav, rate);
    append32(wav, rate * 2);
    append16(wav, 2);
    append16(wav, 16);
    wav.append("data");
    append32(wav, quint32(pcm.size()));
    return wav + pcm;
}

QByteArray TestMedia::toneMp3(int milliseconds)
{
    const QString folder = TestEnvironment::freshDir(QStringLiteral("tone-%1").arg(milliseconds));
    const QString wav = TestEnvironment::writeFile(folder + "/tone.wav", toneWav(milliseconds));
    QProcess lame;
    lame.start("lame", {"--quiet", wav, folder + "/tone.mp3"});
    if (!lame.waitForFinished(30000) || lame.exitStatus() != QProcess::NormalExit
        || lame.exitCode() != 0)
        return {};
    return TestEnvironment::readFile(folder + "/tone.mp3");
}

QByteArray TestMedia::plainVideo(int width, int height, int seconds, const QColor &colour)
{
    const double r = colour.red(), g = colour.green(), b = colour.blue();
    const uchar y = clampToByte(16 + 0.257 * r + 0.504 * g + 0.098 * b);
    const uchar u = clampToByte(128 - 0.148 * r - 0.291 * g + 0.439 * b);
    const uchar v = clampToByte(128 + 0.439 * r - 0.368 * g - 0.071 * b);
    const int luma = width * height;
    const QByteArray frame = "FRAME\n" + QByteArray(luma, char(y)) + QByteArray(luma / 4, char(u))
                             + QByteArray(luma / 4, char(v));
    QByteArray video = QStringLiteral("YUV4MPEG2 W%1 H%2 F10:1 Ip A1:1 C420jpeg\n")
                               .arg(width)
                               .arg(height)
                               .toLatin1();
    for (int i = 0; i < seconds * 10; ++i)
        video += frame;
    return video;
}
