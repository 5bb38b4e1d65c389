// Capture and playback on this machine alone: a camera preview, a
// microphone's level and a sound file on a speaker.

#include "mediacore.h"
#include "pipelineparts.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <mutex>
#include <utility>

Q_LOGGING_CATEGORY(lcLocal, "mediacore.local")

namespace MediaCore {

using namespace Parts;

namespace {

// What a pipeline's bus told: its first error and whether it has ended.
// Messages are read as they are posted and dropped, so none pile up.
struct BusWatch
{
    std::mutex mutex;
    QString error;
    std::atomic<bool> ended{false};

    void attach(GstElement *pipeline)
    {
        GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
        gst_bus_set_sync_handler(
                bus,
                +[](GstBus *, GstMessage *message, gpointer data) -> GstBusSyncReply {
                    auto *self = static_cast<BusWatch *>(data);
                    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                        GError *failure = nullptr;
                        gst_message_parse_error(message, &failure, nullptr);
                        const QString text
                                = QString::fromUtf8(failure ? failure->message : "unknown");
                        g_clear_error(&failure);
                        qCWarning(lcLocal).noquote()
                                << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << "fails:" << text;
                        std::lock_guard<std::mutex> lock(self->mutex);
                        if (self->error.isEmpty())
                            self->error = text;
                        self->ended = true;
                    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
                        self->ended = true;
                    }
                    return GST_BUS_DROP;
                },
                this,
                nullptr);
        gst_object_unref(bus);
    }

    QString firstError()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return error;
    }
};

// Runs the pipeline and waits for the change, which opens its devices and
// files; false, with the reason, when one cannot be opened.
bool play(GstElement *pipeline, BusWatch &watch, QString *error)
{
    watch.attach(pipeline);
    const bool started
            = gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE
              && gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND)
                         != GST_STATE_CHANGE_FAILURE;
    if (started)
        return true;
    *error = watch.firstError();
    if (error->isEmpty())
        *error = QStringLiteral("the pipeline does not start");
    return false;
}

void stop(GstElement *pipeline)
{
    if (!pipeline)
        return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

} // namespace

// --- Local capture -----------------------------------------------------------

struct LocalCapture::Private
{
    CaptureSettings settings;
    FrameSink pictures;
    GstElement *pipeline = nullptr;
    SoundMeter meter;
    BusWatch bus;
    std::atomic<bool> stopping{false};

    bool build();
};

bool LocalCapture::Private::build()
{
    if (settings.cameraOn) {
        GstElement *sink = appSink("pictures");
        if (!chain(pipeline,
                   {cameraSource(settings),
                    make("videoconvert"),
                    make("videoscale"),
                    rateCap(settings),
                    capsFilter(rawVideoCaps(settings)),
                    make("videoconvert"),
                    sink}))
            return false;
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = +[](GstAppSink *appSink, gpointer data) -> GstFlowReturn {
            auto *self = static_cast<Private *>(data);
            if (GstSample *sample = gst_app_sink_pull_sample(appSink)) {
                const QImage picture = sampleImage(sample);
                gst_sample_unref(sample);
                if (!picture.isNull() && !self->stopping && self->pictures)
                    self->pictures(picture);
            }
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    }
    if (settings.microphoneOn) {
        GstElement *volume = make("volume");
        if (!chain(pipeline,
                   {microphoneSource(settings),
                    make("audioconvert"),
                    make("audioresample"),
                    capsFilter(rawSoundCaps()),
                    volume,
                    make("fakesink")}))
            return false;
        meterSound(volume, &meter);
    }
    return true;
}

LocalCapture::LocalCapture(const CaptureSettings &settings, FrameSink pictures)
    : d(std::make_unique<Private>())
{
    d->settings = settings;
    d->pictures = std::move(pictures);
}

LocalCapture::~LocalCapture()
{
    d->stopping = true;
    stop(d->pipeline);
}

bool LocalCapture::start(QString *error)
{
    initGStreamer();
    if (d->pipeline)
        return true;
    d->pipeline = gst_pipeline_new("localcapture");
    if (d->build() && play(d->pipeline, d->bus, error))
        return true;
    if (error->isEmpty())
        *error = QStringLiteral("cannot build the capture pipeline");
    stop(std::exchange(d->pipeline, nullptr));
    return false;
}

float LocalCapture::microphoneLevel() const
{
    return d->meter.level();
}

// --- Sound file --------------------------------------------------------------

struct SoundFilePlayer::Private
{
    QString path;
    PlaySettings settings;
    GstElement *pipeline = nullptr;
    // The head of the sound branch, linked once the file's sound is decoded.
    GstElement *convert = nullptr;
    SoundMeter meter;
    BusWatch bus;
    // Failed before its pipeline ran.
    bool failed = false;

    bool build();
};

bool SoundFilePlayer::Private::build()
{
    GstElement *file = make("filesrc");
    GstElement *decoder = make("decodebin");
    convert = make("audioconvert");
    GstElement *volume = make("volume", "playvolume");
    if (!file || !decoder || !volume)
        return false;
    g_object_set(
            file, "location", QFileInfo(path).absoluteFilePath().toUtf8().constData(), nullptr);
    g_object_set(volume, "volume", qBound(0, settings.volume, 100) / 100.0, nullptr);
    if (!chain(pipeline, {file, decoder})
        || !chain(pipeline,
                  {convert,
                   make("audioresample"),
                   capsFilter(rawSoundCaps()),
                   volume,
                   speakerSink(settings.speakerId)}))
        return false;
    meterSound(volume, &meter);
    g_signal_connect(decoder,
                     "pad-added",
                     G_CALLBACK(+[](GstElement *, GstPad *pad, Private *self) {
                         GstCaps *caps = gst_pad_query_caps(pad, nullptr);
                         const bool sound = g_str_has_prefix(
                                 gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
                         gst_caps_unref(caps);
                         GstPad *sink = gst_element_get_static_pad(self->convert, "sink");
                         if (sound && !gst_pad_is_linked(sink))
                             gst_pad_link(pad, sink);
                         gst_object_unref(sink);
                     }),
                     this);
    return true;
}

SoundFilePlayer::SoundFilePlayer(const QString &path, const PlaySettings &settings)
    : d(std::make_unique<Private>())
{
    d->path = path;
    d->settings = settings;
}

SoundFilePlayer::~SoundFilePlayer()
{
    stop(d->pipeline);
}

bool SoundFilePlayer::start(QString *error)
{
    initGStreamer();
    if (d->pipeline)
        return true;
    if (!QFileInfo(d->path).isFile()) {
        *error = QStringLiteral("no such sound file");
        d->failed = true;
        return false;
    }
    d->pipeline = gst_pipeline_new("soundfile");
    if (!d->build()) {
        *error = QStringLiteral("cannot build the sound file pipeline");
        d->failed = true;
        return false;
    }
    return play(d->pipeline, d->bus, error);
}

float SoundFilePlayer::level() const
{
    return finished() ? 0.0f : d->meter.level();
}

bool SoundFilePlayer::finished() const
{
    return d->failed || d->bus.ended;
}

} // namespace MediaCore
