#include "capture.h"

#include <QLoggingCategory>

#include <gst/gst.h>

#include <cmath>
#include <functional>
#include <mutex>

Q_LOGGING_CATEGORY(lcCapture, "classdesk.recorder.capture")

namespace {

constexpr GstClockTime StopWaitNs = 10 * GST_SECOND;

// Whether an element of the factory can open its device here.
bool canOpen(const char *factory, const std::function<void(GstElement *)> &configure)
{
    GstElement *element = gst_element_factory_make(factory, nullptr);
    if (!element)
        return false;
    configure(element);
    const bool opened = gst_element_set_state(element, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(element, GST_STATE_NULL);
    gst_object_unref(element);
    return opened;
}

int even(double value)
{
    return qMax(2, int(std::lround(value)) & ~1);
}

QString pictureSource(const CaptureSettings &settings)
{
    const int endX = settings.x + settings.width - 1;
    const int endY = settings.y + settings.height - 1;
    const bool screen
            = qEnvironmentVariableIsSet("DISPLAY") && canOpen("ximagesrc", [&](GstElement *e) {
                  g_object_set(e,
                               "startx",
                               guint(settings.x),
                               "starty",
                               guint(settings.y),
                               "endx",
                               guint(endX),
                               "endy",
                               guint(endY),
                               nullptr);
              });
    if (screen) {
        return QStringLiteral("ximagesrc use-damage=false startx=%1 starty=%2 endx=%3 endy=%4")
                .arg(settings.x)
                .arg(settings.y)
                .arg(endX)
                .arg(endY);
    }
    qCInfo(lcCapture) << "no display to capture: recording a generated picture";
    return QStringLiteral("videotestsrc is-live=true pattern=ball");
}

QString soundSource()
{
    if (canOpen("pulsesrc", [](GstElement *) {}))
        return QStringLiteral("pulsesrc");
    qCInfo(lcCapture) << "no sound server: recording a generated tone";
    return QStringLiteral("audiotestsrc is-live=true wave=sine freq=440");
}

} // namespace

Capture::~Capture()
{
    stop();
}

bool Capture::start(const CaptureSettings &settings, QString *error)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { gst_init(nullptr, nullptr); });
    stop();

    const double scale = settings.downscale > 0 ? settings.downscale : 1.0;
    // Only numbers go into the description; the file name is set as a
    // property, so no text of the client can change the pipeline.
    const QString description
            = QStringLiteral("%1 ! videoconvert ! videoscale ! videorate ! "
                             "video/x-raw,format=I420,width=%2,height=%3,framerate=%4/1 ! "
                             "vp8enc deadline=1 cpu-used=8 target-bitrate=%5 ! queue ! mux. "
                             "%6 ! audioconvert ! audioresample ! volume name=microphone ! "
                             "audio/x-raw,rate=48000,channels=2 ! opusenc ! queue ! mux. "
                             "webmmux name=mux ! filesink name=file buffer-mode=unbuffered")
                      .arg(pictureSource(settings))
                      .arg(even(settings.width / scale))
                      .arg(even(settings.height / scale))
                      .arg(qBound(1, settings.fps, 60))
                      .arg(qBound(50, settings.videoKbps, 20000) * 1000)
                      .arg(soundSource());
    GError *parseError = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &parseError);
    if (parseError) {
        *error = QString::fromUtf8(parseError->message);
        g_error_free(parseError);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    GstElement *file = gst_bin_get_by_name(GST_BIN(pipeline), "file");
    g_object_set(file, "location", settings.file.toLocal8Bit().constData(), nullptr);
    gst_object_unref(file);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        m_pipeline = pipeline;
        *error = takeError();
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        m_pipeline = nullptr;
        return false;
    }
    m_pipeline = pipeline;
    qCInfo(lcCapture).noquote() << "recording to" << settings.file;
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

QString Capture::takeError()
{
    if (!m_pipeline)
        return QString();
    GstBus *bus = gst_element_get_bus(m_pipeline);
    GstMessage *message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!message)
        return QString();
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text
            = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    if (error)
        g_error_free(error);
    gst_message_unref(message);
    return text;
}
