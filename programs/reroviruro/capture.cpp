#include "capture.h"

#include <QLoggingCategory>

#include <gst/gst.h>

#include <cmath>
#include <mutex>

Q_LOGGING_CATEGORY(lcCapture, "classdesk.recorder.capture")

namespace {

constexpr GstClockTime StopWaitNs = 10 * GST_SECOND;
constexpr const char *PictureSource = "picturesource";
constexpr const char *SoundSource = "soundsource";

// The client's stand-in microphone where a machine has none: its id and
// the name it shows.
constexpr const char *GeneratedMicrophoneId = "generated-microphone";
constexpr const char *GeneratedMicrophoneName = "Generated tone (no microphone)";

void discard(GstElement *element)
{
    gst_object_ref_sink(element);
    gst_object_unref(element);
}

// Whether the element can open its device here.
bool canOpen(GstElement *element)
{
    const bool opened = gst_element_set_state(element, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(element, GST_STATE_NULL);
    return opened;
}

int even(double value)
{
    return qMax(2, int(std::lround(value)) & ~1);
}

GstElement *makePictureSource(const CaptureSettings &settings)
{
    GstElement *screen = qEnvironmentVariableIsSet("DISPLAY")
                                 ? gst_element_factory_make("ximagesrc", nullptr)
                                 : nullptr;
    if (screen) {
        g_object_set(screen, "use-damage", FALSE, nullptr);
        // The whole screen while the teacher shares it.
        if (settings.recordType != 0) {
            g_object_set(screen,
                         "startx",
                         guint(settings.x),
                         "starty",
                         guint(settings.y),
                         "endx",
                         guint(settings.x + settings.width - 1),
                         "endy",
                         guint(settings.y + settings.height - 1),
                         nullptr);
        }
        if (canOpen(screen))
            return screen;
        discard(screen);
    }
    qCInfo(lcCapture) << "no display to capture: recording a generated picture";
    GstElement *picture = gst_element_factory_make("videotestsrc", nullptr);
    g_object_set(picture, "is-live", TRUE, nullptr);
    gst_util_set_object_arg(G_OBJECT(picture), "pattern", "ball");
    return picture;
}

GstElement *makeTone()
{
    GstElement *tone = gst_element_factory_make("audiotestsrc", nullptr);
    g_object_set(tone, "is-live", TRUE, "freq", 440.0, nullptr);
    gst_util_set_object_arg(G_OBJECT(tone), "wave", "sine");
    return tone;
}

// The sound server's name of the source the microphone names, by its name
// or by the description the client shows; empty when none matches.
QString pulseSourceNamed(const QString &microphone)
{
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    QString found;
    if (gst_device_monitor_start(monitor)) {
        GList *devices = gst_device_monitor_get_devices(monitor);
        for (GList *item = devices; item && found.isEmpty(); item = item->next) {
            GstDevice *device = GST_DEVICE(item->data);
            GstElement *element = gst_device_create_element(device, nullptr);
            if (!element)
                continue;
            gchar *name = nullptr;
            if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "device"))
                g_object_get(element, "device", &name, nullptr);
            gchar *description = gst_device_get_display_name(device);
            const QString pulseName = QString::fromUtf8(name);
            if (!pulseName.isEmpty()
                && (pulseName == microphone || QString::fromUtf8(description) == microphone))
                found = pulseName;
            g_free(description);
            g_free(name);
            discard(element);
        }
        g_list_free_full(devices, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return found;
}

GstElement *makeSoundSource(const QString &microphone, CaptureFailure *failure)
{
    if (microphone.isEmpty() || microphone == QLatin1String("Default")) {
        GstElement *server = gst_element_factory_make("pulsesrc", nullptr);
        if (server && canOpen(server))
            return server;
        if (server)
            discard(server);
        qCInfo(lcCapture) << "no sound server: recording a generated tone";
        return makeTone();
    }
    if (microphone == QLatin1String(GeneratedMicrophoneId)
        || microphone == QLatin1String(GeneratedMicrophoneName))
        return makeTone();
    const QString source = pulseSourceNamed(microphone);
    if (source.isEmpty()) {
        *failure = {QStringLiteral("no microphone named ") + microphone, true};
        return nullptr;
    }
    qCInfo(lcCapture).noquote() << "microphone" << microphone << "is source" << source;
    GstElement *server = gst_element_factory_make("pulsesrc", nullptr);
    g_object_set(server, "device", source.toUtf8().constData(), nullptr);
    return server;
}

// The device's element with what brings its output to the mixer's form:
// whatever the device gives, the mixer and all after it see one steady
// stream, so a device can change under a running file.
GstElement *sourceBin(GstElement *device, const QString &conversion)
{
    GError *error = nullptr;
    GstElement *converter
            = gst_parse_bin_from_description(conversion.toUtf8().constData(), TRUE, &error);
    if (error) {
        g_error_free(error);
        if (converter)
            discard(converter);
        discard(device);
        return nullptr;
    }
    GstElement *bin = gst_bin_new(nullptr);
    gst_bin_add_many(GST_BIN(bin), device, converter, nullptr);
    gst_element_link(device, converter);
    GstPad *out = gst_element_get_static_pad(converter, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("src", out));
    gst_object_unref(out);
    return bin;
}

GstElement *soundBin(GstElement *device)
{
    return device ? sourceBin(
                   device,
                   QStringLiteral(
                           "audioconvert ! audioresample ! "
                           "capsfilter caps=\"audio/x-raw,format=S16LE,rate=48000,channels=2\""))
                  : nullptr;
}

// Adds the source to the bin and links it to the inlet.
bool attach(GstBin *bin, const char *name, const char *inlet, GstElement *source)
{
    if (!source)
        return false;
    gst_object_set_name(GST_OBJECT(source), name);
    gst_bin_add(bin, source);
    GstElement *in = gst_bin_get_by_name(bin, inlet);
    const bool linked = in && gst_element_link(source, in);
    if (in)
        gst_object_unref(in);
    return linked;
}

} // namespace

Capture::~Capture()
{
    stop();
}

bool Capture::start(const CaptureSettings &settings, CaptureFailure *failure)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { gst_init(nullptr, nullptr); });
    stop();

    GstElement *sound = soundBin(makeSoundSource(settings.microphone, failure));
    if (!sound)
        return false;
    const double scale = settings.downscale > 0 ? settings.downscale : 1.0;
    // Only numbers go into the description (the picture's form fixed in
    // full: the file cannot take a change of it once written); the file name and the devices
    // are set as properties, so no text of the client can change the
    // pipeline. The sources are added by name, to be replaced while it runs.
    const QString description
            = QStringLiteral("videoconvert name=picturein ! videoscale ! videorate ! "
                             "video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1,"
                             "pixel-aspect-ratio=1/1,interlace-mode=progressive,"
                             "colorimetry=bt601,chroma-site=jpeg ! "
                             "vp8enc deadline=1 cpu-used=8 target-bitrate=%4 ! queue ! mux. "
                             "audiomixer name=soundin ! volume name=microphone ! "
                             "audio/x-raw,rate=48000,channels=2 ! opusenc ! queue ! mux. "
                             "webmmux name=mux ! filesink name=file buffer-mode=unbuffered")
                      .arg(even(settings.width / scale))
                      .arg(even(settings.height / scale))
                      .arg(qBound(1, settings.fps, 60))
                      .arg(qBound(50, settings.videoKbps, 20000) * 1000);
    GError *parseError = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &parseError);
    if (parseError) {
        *failure = {QString::fromUtf8(parseError->message), false};
        g_error_free(parseError);
        if (pipeline)
            gst_object_unref(pipeline);
        discard(sound);
        return false;
    }
    GstBin *bin = GST_BIN(pipeline);
    if (!attach(bin, SoundSource, "soundin", sound)
        || !attach(bin, PictureSource, "picturein", makePictureSource(settings))) {
        *failure = {QStringLiteral("cannot link the sources"), false};
        gst_object_unref(pipeline);
        return false;
    }
    GstElement *file = gst_bin_get_by_name(bin, "file");
    g_object_set(file, "location", settings.file.toLocal8Bit().constData(), nullptr);
    gst_object_unref(file);
    // The system's clock, not one of a sound source's: a microphone
    // replaced while recording would take the pipeline's clock with it.
    GstClock *clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(pipeline), clock);
    gst_object_unref(clock);
    m_pipeline = pipeline;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        *failure = takeError();
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        m_pipeline = nullptr;
        return false;
    }
    qCInfo(lcCapture).noquote() << "recording to" << settings.file;
    return true;
}

bool Capture::replaceSource(const char *name, const char *inlet, GstElement *source)
{
    if (!source)
        return false;
    GstBin *bin = GST_BIN(m_pipeline);
    // The old source stops and leaves the mixer; the new one takes the
    // pipeline's clock and base time, so the mixer places its stream where
    // the file is, and what follows the mixer sees no change.
    if (GstElement *old = gst_bin_get_by_name(bin, name)) {
        GstElement *mixer = gst_bin_get_by_name(bin, inlet);
        GstPad *out = gst_element_get_static_pad(old, "src");
        GstPad *mixerPad = out ? gst_pad_get_peer(out) : nullptr;
        gst_element_set_state(old, GST_STATE_NULL);
        gst_bin_remove(bin, old);
        if (mixerPad) {
            gst_element_release_request_pad(mixer, mixerPad);
            gst_object_unref(mixerPad);
        }
        if (out)
            gst_object_unref(out);
        gst_object_unref(mixer);
        gst_object_unref(old);
    }
    return attach(bin, name, inlet, source) && gst_element_sync_state_with_parent(source);
}

bool Capture::switchMicrophone(const QString &microphone, CaptureFailure *failure)
{
    if (!m_pipeline)
        return true;
    GstElement *sound = soundBin(makeSoundSource(microphone, failure));
    if (!sound)
        return false;
    if (!replaceSource(SoundSource, "soundin", sound)) {
        *failure = {QStringLiteral("cannot open the microphone ") + microphone, true};
        return false;
    }
    qCInfo(lcCapture).noquote() << "recording the microphone" << microphone;
    return true;
}

void Capture::stop()
{
    if (!m_pipeline)
        return;
    gst_element_send_event(m_pipeline, gst_event_new_eos());
    GstBus *bus = gst_element_get_bus(m_pipeline);
    GstMessage *message = gst_bus_timed_pop_filtered(
            bus, StopWaitNs, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (!message || GST_MESSAGE_TYPE(message) != GST_MESSAGE_EOS)
        qCWarning(lcCapture) << "the recording did not end cleanly";
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    qCInfo(lcCapture) << "recording stopped";
}

void Capture::setMicrophoneOn(bool on)
{
    if (!m_pipeline)
        return;
    GstElement *volume = gst_bin_get_by_name(GST_BIN(m_pipeline), "microphone");
    g_object_set(volume, "mute", gboolean(!on), nullptr);
    gst_object_unref(volume);
}

CaptureFailure Capture::takeError()
{
    if (!m_pipeline)
        return {};
    GstBus *bus = gst_element_get_bus(m_pipeline);
    GstMessage *message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!message)
        return {};
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    CaptureFailure failure;
    failure.text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    failure.microphone = QLatin1String(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)))
                         == QLatin1String(SoundSource);
    if (error)
        g_error_free(error);
    gst_message_unref(message);
    return failure;
}
