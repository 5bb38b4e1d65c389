// The pieces the core's pipelines are made of.

#include "pipelineparts.h"

#include <QLoggingCategory>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cmath>
#include <cstring>
#include <future>
#include <mutex>

Q_LOGGING_CATEGORY(lcParts, "mediacore.pipeline")

namespace MediaCore {

void SoundMeter::measure(const qint16 *samples, int count, int rate)
{
    if (count <= 1)
        return;
    double energy = 0;
    int crossings = 0;
    for (int i = 0; i < count; ++i) {
        energy += double(samples[i]) * samples[i];
        if (i > 0 && (samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    }
    const double rms = std::sqrt(energy / count) / 32768.0;
    // 0-100 over the 60 dB above the quietest sound worth showing.
    const double decibels = rms > 0 ? 20 * std::log10(rms) : -100;
    m_level = float(qBound(0.0, (decibels + 60) * 100 / 60, 100.0));
    m_frequency = rms > 0.001 ? crossings * double(rate) / (2.0 * count) : 0.0;
}

void PictureFeed::Private::attach(GstElement *source)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (this->source)
        gst_object_unref(this->source);
    this->source = GST_ELEMENT(gst_object_ref(source));
    size = QSize();
}

PictureFeed::PictureFeed()
    : d(std::make_unique<Private>())
{}

PictureFeed::~PictureFeed()
{
    if (d->source)
        gst_object_unref(d->source);
}

void PictureFeed::push(const QImage &picture)
{
    if (picture.isNull())
        return;
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->source)
        return;
    if (pixels.size() != d->size) {
        d->size = pixels.size();
        // The pictures are whatever size their owner grabs; the stream
        // scales them to its own.
        gst_app_src_set_caps(GST_APP_SRC(d->source),
                             gst_caps_new_simple("video/x-raw",
                                                 "format",
                                                 G_TYPE_STRING,
                                                 "BGRx",
                                                 "width",
                                                 G_TYPE_INT,
                                                 pixels.width(),
                                                 "height",
                                                 G_TYPE_INT,
                                                 pixels.height(),
                                                 "framerate",
                                                 GST_TYPE_FRACTION,
                                                 0,
                                                 1,
                                                 nullptr));
    }
    const gsize bytes = gsize(pixels.width()) * 4;
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, bytes * pixels.height(), nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    for (int row = 0; row < pixels.height(); ++row)
        memcpy(map.data + bytes * row, pixels.constScanLine(row), bytes);
    gst_buffer_unmap(buffer, &map);
    gst_app_src_push_buffer(GST_APP_SRC(d->source), buffer);
}

void prepareInBackground()
{
    // Held until the program ends: an exit while the registry is built
    // waits for it instead of unloading the library under it.
    static std::once_flag started;
    static std::future<void> preparing;
    std::call_once(started,
                   [] { preparing = std::async(std::launch::async, Parts::initGStreamer); });
}

namespace Parts {

void initGStreamer()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

GstElement *make(const char *factory, const char *name)
{
    GstElement *element = gst_element_factory_make(factory, name);
    if (!element)
        qCWarning(lcParts) << "no GStreamer element" << factory;
    return element;
}

GstCaps *rawVideoCaps(const CaptureSettings &settings)
{
    return gst_caps_new_simple("video/x-raw",
                               "format",
                               G_TYPE_STRING,
                               "I420",
                               "width",
                               G_TYPE_INT,
                               settings.width,
                               "height",
                               G_TYPE_INT,
                               settings.height,
                               "framerate",
                               GST_TYPE_FRACTION,
                               settings.fps,
                               1,
                               nullptr);
}

GstCaps *rawSoundCaps()
{
    return gst_caps_new_simple("audio/x-raw",
                               "format",
                               G_TYPE_STRING,
                               "S16LE",
                               "channels",
                               G_TYPE_INT,
                               1,
                               "rate",
                               G_TYPE_INT,
                               SampleRate,
                               "layout",
                               G_TYPE_STRING,
                               "interleaved",
                               nullptr);
}

GstElement *capsFilter(GstCaps *caps, const char *name)
{
    GstElement *filter = make("capsfilter", name);
    if (filter)
        g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    return filter;
}

bool chain(GstElement *bin, std::initializer_list<GstElement *> elements)
{
    GstElement *previous = nullptr;
    for (GstElement *element : elements) {
        if (!element)
            return false;
        gst_bin_add(GST_BIN(bin), element);
        if (previous && !gst_element_link(previous, element)) {
            qCWarning(lcParts) << "cannot link" << GST_ELEMENT_NAME(previous) << "to"
                               << GST_ELEMENT_NAME(element);
            return false;
        }
        previous = element;
    }
    return true;
}

GstElement *rateCap(const CaptureSettings &settings)
{
    GstElement *rate = make("videorate");
    // Left to itself the element holds each picture until the next has
    // come, to choose the nearer of the two for its slot: a whole frame
    // interval of delay at the source's rate. A camera runs at a rate of its
    // own, at or above the one asked, and only its extra pictures go. A
    // feed's pictures come when their owner grabs them, at no rate (a still
    // screen brings none): the stream keeps its rate by repeating the last.
    if (rate && !settings.pictures)
        g_object_set(rate, "drop-only", TRUE, nullptr);
    return rate;
}

GstElement *appSink(const char *name)
{
    GstElement *sink = make("appsink", name);
    if (!sink)
        return nullptr;
    g_object_set(sink, "sync", FALSE, "max-buffers", 1, "drop", TRUE, nullptr);
    gst_app_sink_set_caps(
            GST_APP_SINK(sink),
            gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr));
    return sink;
}

GstElement *cameraSource(const CaptureSettings &settings)
{
    if (settings.pictures) {
        GstElement *feed = make("appsrc", "camera");
        if (!feed)
            return nullptr;
        g_object_set(feed,
                     "is-live",
                     TRUE,
                     "do-timestamp",
                     TRUE,
                     "format",
                     GST_FORMAT_TIME,
                     "max-bytes",
                     guint64(8 * 1024 * 1024),
                     "block",
                     FALSE,
                     nullptr);
        settings.pictures->d->attach(feed);
        return feed;
    }
    const bool generated = settings.cameraId == QLatin1String(GeneratedCameraId);
    GstElement *camera = make(generated ? "videotestsrc" : "v4l2src", "camera");
    if (!camera)
        return nullptr;
    if (generated) {
        g_object_set(camera, "is-live", TRUE, nullptr);
        if (settings.generatedColour != 0) {
            gst_util_set_object_arg(G_OBJECT(camera), "pattern", "solid-color");
            g_object_set(camera, "foreground-color", guint(settings.generatedColour), nullptr);
        } else {
            gst_util_set_object_arg(G_OBJECT(camera), "pattern", "ball");
        }
    } else {
        g_object_set(camera, "device", settings.cameraId.toUtf8().constData(), nullptr);
    }
    return camera;
}

// Each buffer wakes every element after it, so a source hands on one sent
// frame at a time.
GstElement *microphoneSource(const CaptureSettings &settings)
{
    if (settings.microphoneId != QLatin1String(GeneratedMicrophoneId))
        return soundServerSource(settings.microphoneId, "microphone");
    GstElement *microphone = make("audiotestsrc", "microphone");
    if (microphone)
        g_object_set(microphone,
                     "is-live",
                     TRUE,
                     "freq",
                     double(settings.generatedToneHz),
                     "volume",
                     0.5,
                     "samplesperbuffer",
                     SampleRate / 1000 * SoundFrameMs,
                     nullptr);
    return microphone;
}

GstElement *soundServerSource(const QString &device, const char *name)
{
    GstElement *source = make("pulsesrc", name);
    if (source)
        g_object_set(source,
                     "device",
                     device.toUtf8().constData(),
                     "latency-time",
                     gint64(SoundFrameMs) * 1000,
                     nullptr);
    return source;
}

GstElement *speakerSink(const QString &speakerId)
{
    const bool silent = speakerId == QLatin1String(SilentSpeakerId);
    GstElement *speaker = make(silent ? "fakesink" : "pulsesink", "speaker");
    if (!speaker)
        return nullptr;
    if (silent)
        g_object_set(speaker, "sync", TRUE, nullptr);
    else
        g_object_set(speaker, "device", speakerId.toUtf8().constData(), nullptr);
    return speaker;
}

void meterSound(GstElement *element, SoundMeter *meter)
{
    GstPad *src = gst_element_get_static_pad(element, "src");
    gst_pad_add_probe(
            src,
            GST_PAD_PROBE_TYPE_BUFFER,
            +[](GstPad *, GstPadProbeInfo *info, gpointer data) -> GstPadProbeReturn {
                GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
                GstMapInfo map;
                if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                    static_cast<SoundMeter *>(data)->measure(
                            reinterpret_cast<const qint16 *>(map.data),
                            int(map.size / 2),
                            SampleRate);
                    gst_buffer_unmap(buffer, &map);
                }
                return GST_PAD_PROBE_OK;
            },
            meter,
            nullptr);
    gst_object_unref(src);
}

QImage sampleImage(GstSample *sample)
{
    GstCaps *caps = gst_sample_get_caps(sample);
    if (!caps)
        return QImage();
    const GstStructure *structure = gst_caps_get_structure(caps, 0);
    int width = 0;
    int height = 0;
    gst_structure_get_int(structure, "width", &width);
    gst_structure_get_int(structure, "height", &height);
    // The picture is the sample's own memory, held mapped for as long as
    // the picture or a copy of it lives: at the stream's rate, copying each
    // picture whole cost more than any other step between it and the
    // screen. Nothing writes to it (a writer gets a copy of its own).
    struct MappedSample
    {
        GstSample *sample;
        GstMapInfo map;
    };
    auto *mapped = new MappedSample{gst_sample_ref(sample), {}};
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    const auto release = [](void *held) {
        auto *mapped = static_cast<MappedSample *>(held);
        gst_buffer_unmap(gst_sample_get_buffer(mapped->sample), &mapped->map);
        gst_sample_unref(mapped->sample);
        delete mapped;
    };
    if (width <= 0 || height <= 0 || !buffer
        || !gst_buffer_map(buffer, &mapped->map, GST_MAP_READ)) {
        gst_sample_unref(mapped->sample);
        delete mapped;
        return QImage();
    }
    const int stride = int(mapped->map.size) / height;
    const QImage picture(static_cast<const uchar *>(mapped->map.data),
                         width,
                         height,
                         stride,
                         QImage::Format_RGB32,
                         release,
                         mapped);
    if (picture.isNull())
        release(mapped);
    return picture;
}

} // namespace Parts
} // namespace MediaCore
