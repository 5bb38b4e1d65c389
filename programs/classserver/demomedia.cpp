#include "demomedia.h"

#include "zippackage.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <functional>

namespace DemoMedia {

namespace {

const int kWidth = 160;
const int kHeight = 120;
const int kFps = 10;
const int kRecordingSeconds = 20;
const int kSampleRate = 22050;
const int kTrackSeconds = 8;

struct Colour
{
    double red;
    double green;
    double blue;
};
struct Recording
{
    const char *file;
    Colour colour;
};
// One colour per line, so that switching lines shows.
const Recording kRecordings[]
        = {{"replay-line-1.y4m", {40, 90, 200}}, {"replay-line-2.y4m", {220, 120, 30}}};

struct Tone
{
    const char *name;
    const char *file;
    int hz;
};
const Tone kTones[] = {{"Gather tone A", "gather-1.wav", 330},
                       {"Gather tone C", "gather-2.wav", 392},
                       {"Gather tone E", "gather-3.wav", 494}};

// The offline courseware: a lesson's pages in a zip package, in the folder
// named as the package (before its first dot), where the client keeps it.
struct OfflinePackage
{
    const char *name;
    const char *file;
    const char *title;
};
const OfflinePackage kPackages[] = {{"Shapes (offline lesson)", "offline-shapes.zip", "Shapes"}};

QByteArray offlinePackage(const OfflinePackage &package)
{
    const QByteArray page
            = QByteArrayLiteral(
                      "<!DOCTYPE html><html lang=\"en\"><head><meta "
                      "charset=\"utf-8\"><title>%TITLE%</title>"
                      "</head><body><h1>%TITLE%</h1><p>A lesson kept on this computer: it opens "
                      "without the network.</p><svg width=\"240\" height=\"80\" viewBox=\"0 0 240 "
                      "80\">"
                      "<circle cx=\"40\" cy=\"40\" r=\"30\" fill=\"#5280fb\"/>"
                      "<rect x=\"90\" y=\"10\" width=\"60\" height=\"60\" fill=\"#f5a623\"/>"
                      "<polygon points=\"200,10 230,70 170,70\" "
                      "fill=\"#3cb371\"/></svg></body></html>\n")
                      .replace("%TITLE%", package.title);
    // The package holds the folder the client keeps it in.
    const QString folder = QString::fromLatin1(package.file).section(QLatin1Char('.'), 0, 0);
    return ZipPackage::make({{folder + QStringLiteral("/index.html"), page}});
}

// BT.601 studio range, as the players read 4:2:0 YUV.
void yuvOf(const Colour &colour, quint8 *y, quint8 *u, quint8 *v)
{
    const double r = colour.red, g = colour.green, b = colour.blue;
    *y = quint8(16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256);
    *u = quint8(128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256);
    *v = quint8(128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256);
}

QByteArray recording(const Colour &colour)
{
    quint8 y = 0, u = 0, v = 0;
    yuvOf(colour, &y, &u, &v);
    QByteArray bytes = QStringLiteral("YUV4MPEG2 W%1 H%2 F%3:1 Ip A1:1 C420jpeg\n")
                               .arg(kWidth)
                               .arg(kHeight)
                               .arg(kFps)
                               .toLatin1();
    const int frames = kFps * kRecordingSeconds;
    const int barWidth = kWidth / 8;
    for (int frame = 0; frame < frames; ++frame) {
        bytes += "FRAME\n";
        // A white bar crosses the picture once a second and a half.
        const int barLeft = (frame * 6) % (kWidth - barWidth);
        QByteArray luma(kWidth * kHeight, char(y));
        for (int row = 0; row < kHeight; ++row)
            luma.replace(row * kWidth + barLeft, barWidth, QByteArray(barWidth, char(235)));
        bytes += luma;
        bytes += QByteArray(kWidth * kHeight / 4, char(u));
        bytes += QByteArray(kWidth * kHeight / 4, char(v));
    }
    return bytes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le16(quint16 value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// 16-bit mono PCM, fading in and out so that a loop does not click.
QByteArray tone(int hz)
{
    const int samples = kSampleRate * kTrackSeconds;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const double fade = std::min(1.0, std::min(i, samples - i) / (0.2 * kSampleRate));
        const double value = 0.3 * fade * std::sin(2 * M_PI * hz * i / kSampleRate);
        qToLittleEndian(qint16(value * 32767), pcm.data() + 2 * i);
    }
    return "RIFF" + le32(quint32(36 + pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1)
           + le32(kSampleRate) + le32(kSampleRate * 2) + le16(2) + le16(16) + "data"
           + le32(quint32(pcm.size())) + pcm;
}

bool writeOnce(const QString &path, const std::function<QByteArray()> &content, QString *error)
{
    if (QFile::exists(path))
        return true;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content()) >= 0 && file.commit())
        return true;
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
}

} // namespace

bool write(const QString &folder, QString *error)
{
    for (const Recording &recorded : kRecordings) {
        if (!writeOnce(
                    folder + '/' + recorded.file,
                    [&recorded] { return recording(recorded.colour); },
                    error))
            return false;
    }
    for (const Tone &track : kTones) {
        if (!writeOnce(
                    folder + '/' + track.file, [&track] { return tone(track.hz); }, error))
            return false;
    }
    for (const OfflinePackage &package : kPackages) {
        if (!writeOnce(
                    folder + '/' + package.file,
                    [&package] { return offlinePackage(package); },
                    error))
            return false;
    }
    return true;
}

QList<Package> offlinePackages()
{
    QList<Package> list;
    for (const OfflinePackage &package : kPackages)
        list.append({QString::fromLatin1(package.name), QString::fromLatin1(package.file)});
    return list;
}

QList<Track> tracks()
{
    QList<Track> list;
    for (const Tone &track : kTones)
        list.append({QString::fromLatin1(track.name), QString::fromLatin1(track.file)});
    return list;
}

bool isMediaFile(const QString &name)
{
    for (const Recording &recorded : kRecordings) {
        if (name == QLatin1String(recorded.file))
            return true;
    }
    for (const Tone &track : kTones) {
        if (name == QLatin1String(track.file))
            return true;
    }
    for (const OfflinePackage &package : kPackages) {
        if (name == QLatin1String(package.file))
            return true;
    }
    return false;
}

QByteArray contentType(const QString &name)
{
    if (name.endsWith(QLatin1String(".wav")))
        return QByteArrayLiteral("audio/wav");
    if (name.endsWith(QLatin1String(".zip")))
        return QByteArrayLiteral("application/zip");
    return QByteArrayLiteral("video/x-yuv4mpeg");
}

} // namespace DemoMedia
