#include "recordedmedia.h"

#include "testmedia.h"

#include <QFile>

#include <cmath>

namespace RecordedMedia {

namespace {

const int kDecodeBoundSeconds = 20;

} // namespace

QImage firstPicture(const QString &file, const QString &png)
{
    TestMedia::runPipeline(QStringLiteral("filesrc name=file ! decodebin ! videoconvert"
                                          " ! pngenc snapshot=true ! filesink name=png"),
                           {{QStringLiteral("file"), file}, {QStringLiteral("png"), png}},
                           kDecodeBoundSeconds);
    return QImage(png);
}

double toneLevel(const QByteArray &samples, double frequency)
{
    const auto *values = reinterpret_cast<const qint16 *>(samples.constData());
    const int count = samples.size() / 2;
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / 48000);
    double previous = 0;
    double beforePrevious = 0;
    for (int i = 0; i < count; ++i) {
        const double current = values[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return (previous * previous + beforePrevious * beforePrevious
            - coefficient * previous * beforePrevious)
           / qMax(1, count);
}

QByteArray recordedSound(const QString &file, const QString &raw)
{
    TestMedia::runPipeline(
            QStringLiteral("filesrc name=file ! decodebin ! audioconvert"
                           " ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=48000"
                           " ! filesink name=raw"),
            {{QStringLiteral("file"), file}, {QStringLiteral("raw"), raw}},
            kDecodeBoundSeconds);
    QFile samples(raw);
    return samples.open(QIODevice::ReadOnly) ? samples.readAll() : QByteArray();
}

} // namespace RecordedMedia
