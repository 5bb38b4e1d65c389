#include "testmedia.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QWaitCondition>

#include <gst/gst.h>

#include <cmath>

namespace {

const int kEncodeBoundSeconds = 30;

// Runs the encoding elements into the file until the end of the stream, and
// answers the file when it was written.
QString encode(const QString &elements, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return TestMedia::runPipeline(elements + QStringLiteral(" ! filesink name=out"),
                                  {{QStringLiteral("out"), path}},
                                  kEncodeBoundSeconds)
                   ? path
                   : QString();
}

QByteArray littleEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
    return out;
}

// 16-bit mono PCM in a RIFF WAVE file.
QString writeWav(const QString &path, const QByteArray &pcm, int rate)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "TestMedia: cannot write" << path << file.errorString();
        return {};
    }
    const quint32 size = quint32(pcm.size());
    file.write("RIFF" + littleEndian(36 + size, 4) + "WAVEfmt " + littleEndian(16, 4)
               + littleEndian(1, 2) + littleEndian(1, 2) + littleEndian(quint32(rate), 4)
               + littleEndian(quint32(rate) * 2, 4) + littleEndian(2, 2) + littleEndian(16, 2)
               + "data" + littleEndian(size, 4));
    file.write(pcm);
    return file.flush() ? path : QString();
}

// BT.601 studio range, as the video's "C420jpeg" pictures are read.
char studioByte(double value)
{
    return char(uchar(qBound(0.0, std::round(value), 255.0)));
}

// How a pipeline ended, read on the thread that posts the end: the message
// never leaves GStreamer's threads, and what the caller reads crosses under a
// lock of ours (a popped message would cross under GStreamer's own lock,
// which thread checks cannot see).
class PipelineEnd
{
public:
    struct Outcome
    {
        bool finished = false;
        QString error = QStringLiteral("time-out");
    };

    void note(GstMessage *message)
    {
        Outcome outcome;
        outcome.finished = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        if (!outcome.finished) {
            GError *error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            outcome.error = QString::fromUtf8(error ? error->message : "an unnamed error");
            g_clear_error(&error);
        }
        QMutexLocker locker(&m_lock);
        if (m_ended)
            return;
        m_ended = true;
        m_outcome = outcome;
        m_changed.wakeAll();
    }

    Outcome wait(int boundSeconds)
    {
        QDeadlineTimer deadline(qint64(boundSeconds) * 1000);
        QMutexLocker locker(&m_lock);
        while (!m_ended && m_changed.wait(&m_lock, deadline)) {
        }
        return m_outcome;
    }

private:
    QMutex m_lock;
    QWaitCondition m_changed;
    bool m_ended = false;
    Outcome m_outcome;
};

GstBusSyncReply notePipelineEnd(GstBus *, GstMessage *message, gpointer end)
{
    if (GST_MESSAGE_TYPE(message) & (GST_MESSAGE_EOS | GST_MESSAGE_ERROR))
        static_cast<PipelineEnd *>(end)->note(message);
    return GST_BUS_DROP;
}

} // namespace

namespace TestMedia {

bool runPipeline(const QString &elements,
                 const QList<QPair<QString, QString>> &locations,
                 int boundSeconds)
{
    gst_init(nullptr, nullptr);
    const QByteArray description = elements.toUtf8();
    GError *parseError = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &parseError);
    if (parseError) {
        qWarning() << "TestMedia: cannot build" << description << parseError->message;
        g_error_free(parseError);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    for (const auto &[name, path] : locations) {
        GstElement *element = gst_bin_get_by_name(GST_BIN(pipeline), name.toUtf8().constData());
        g_object_set(element, "location", QFile::encodeName(path).constData(), nullptr);
        gst_object_unref(element);
    }
    PipelineEnd end;
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, notePipelineEnd, &end, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const PipelineEnd::Outcome outcome = end.wait(boundSeconds);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    if (!outcome.finished)
        qWarning() << "TestMedia: cannot run" << description << outcome.error;
    return outcome.finished;
}

QString writeTone(const QString &path, int durationMs, int rate)
{
    // Written here rather than by an encoder: the tone is plain samples, and
    // no encoder's threads then run in the test process (thread checks cannot
    // see GLib's own locking).
    const int samples = int(qint64(qMax(1, durationMs)) * rate / 1000);
    QByteArray pcm;
    pcm.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        const auto value = qint16(std::lround(0.8 * 32767 * std::sin(2 * M_PI * 440 * i / rate)));
        pcm.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    }
    return writeWav(path, pcm, rate);
}

QString writeColourBars(const QString &path, int durationMs)
{
    return encode(QStringLiteral("videotestsrc num-buffers=%1"
                                 " ! video/x-raw,width=160,height=120,framerate=25/1"
                                 " ! vp8enc deadline=1 ! webmmux")
                          .arg(qMax(1, durationMs / 40)),
                  path);
}

QString writeToneMp3(const QString &path, int durationMs, int sampleRate)
{
    const QString wav = writeTone(path + QStringLiteral(".wav"), durationMs, sampleRate);
    if (wav.isEmpty())
        return {};
    QProcess lame;
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, path});
    const bool encoded = lame.waitForFinished(30000) && lame.exitStatus() == QProcess::NormalExit
                         && lame.exitCode() == 0;
    QFile::remove(wav);
    if (!encoded) {
        qWarning() << "TestMedia: lame cannot encode" << path << lame.errorString();
        return {};
    }
    return path;
}

QString writePlainVideo(const QString &path, int width, int height, int seconds, QRgb colour)
{
    const double r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
    const int luma = width * height;
    const QByteArray frame
            = "FRAME\n" + QByteArray(luma, studioByte(16 + 0.257 * r + 0.504 * g + 0.098 * b))
              + QByteArray(luma / 4, studioByte(128 - 0.148 * r - 0.291 * g + 0.439 * b))
              + QByteArray(luma / 4, studioByte(128 + 0.439 * r - 0.368 * g - 0.071 * b));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "TestMedia: cannot write" << path << file.errorString();
        return {};
    }
    file.write(QStringLiteral("YUV4MPEG2 W%1 H%2 F10:1 Ip A1:1 C420jpeg\n")
                       .arg(width)
                       .arg(height)
                       .toLatin1());
    for (int i = 0; i < seconds * 10; ++i)
        file.write(frame);
    return file.flush() ? path : QString();
}

QString writePlainH264(const QString &path, int width, int height, int seconds, QRgb colour)
{
    return encode(QStringLiteral("videotestsrc pattern=solid-color foreground-color=0x%1"
                                 " num-buffers=%2 ! video/x-raw,width=%3,height=%4,framerate=10/1"
                                 " ! videoconvert ! openh264enc ! h264parse ! mp4mux")
                          .arg(colour | 0xff000000u, 8, 16, QLatin1Char('0'))
                          .arg(seconds * 10)
                          .arg(width)
                          .arg(height),
                  path);
}

} // namespace TestMedia
