#include "recordedmedia.h"

#include <QFile>

#include <gst/gst.h>

#include <cmath>
#include <utility>

namespace RecordedMedia {

QImage firstPicture(const QString &file, const QString &png)
{
    gst_init(nullptr, nullptr);
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(
            "filesrc name=file ! matroskademux ! vp8dec ! videoconvert ! pngenc snapshot=true ! "
            "filesink name=png",
            &error);
    if (error) {
        g_error_free(error);
        return QImage();
    }
    GstElement *source = gst_bin_get_by_name(GST_BIN(pipeline), "file");
    g_object_set(source, "location", QFile::encodeName(file).constData(), nullptr);
    gst_object_unref(source);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "png");
    g_object_set(sink, "location", QFile::encodeName(png).constData(), nullptr);
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    if (GstMessage *end = gst_bus_timed_pop_filtered(
                bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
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
    gst_init(nullptr, nullptr);
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(
            "filesrc name=file ! matroskademux ! opusdec ! audioconvert ! audioresample ! "
            "audio/x-raw,format=S16LE,channels=1,rate=48000 ! filesink name=raw",
            &error);
    if (error) {
        g_error_free(error);
        return QByteArray();
    }
    for (const auto &[name, path] : {std::pair{"file", file}, std::pair{"raw", raw}}) {
        GstElement *element = gst_bin_get_by_name(GST_BIN(pipeline), name);
        g_object_set(element, "location", QFile::encodeName(path).constData(), nullptr);
        gst_object_unref(element);
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    if (GstMessage *end = gst_bus_timed_pop_filtered(
                bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    QFile samples(raw);
    return samples.open(QIODevice::ReadOnly) ? samples.readAll() : QByteArray();
}

} // namespace RecordedMedia
