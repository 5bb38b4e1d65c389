// The pipelines: what is captured, encoded and sent, and what is received,
// decoded, drawn and heard. Everything the room server may not see (device
// names, tokens) stays out of the pipeline descriptions: elements are made
// one by one and given their properties, never parsed from text.

#include "webrtcpeer.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>
// The ICE agent inside webrtcbin, told where to gather. Its GIO headers
// name a member "signals", which Qt's keyword would turn into "public".
#pragma push_macro("signals")
#undef signals
#include <agent.h>
#pragma pop_macro("signals")

#include <cstdio>
#include <cstring>
#include <mutex>

Q_LOGGING_CATEGORY(lcPeer, "mediacore.peer")

namespace MediaCore {

using namespace Parts;

namespace {

const int kVideoPayload = 96;
const int kAudioPayload = 111;
// The jitter buffer's wait: loopback has no jitter worth waiting for.
const unsigned kPlayLatencyMs = 40;
const int kKeyFrameEveryFrames = 30;
// The capture time drawn into stamped pictures: one block per bit along the
// top, a fortieth of the width wide (16 pixels of 640), large enough to come
// through the encoder unharmed.
const int kStampBits = 32;
const int kStampBlocksPerWidth = 40;
const guint8 kLumaWhite = 235;
const guint8 kLumaBlack = 16;

// The size of the stream whose frame a sink is being handed on this thread.
thread_local QSize arrivingStreamSize;

GstCaps *rtpCaps(const char *media, const char *encoding, int payload)
{
    return gst_caps_new_simple("application/x-rtp",
                               "media",
                               G_TYPE_STRING,
                               media,
                               "encoding-name",
                               G_TYPE_STRING,
                               encoding,
                               "payload",
                               G_TYPE_INT,
                               payload,
                               nullptr);
}

// Draws the time into the luma plane of an I420 picture.
GstPadProbeReturn stampPicture(GstPad *pad, GstPadProbeInfo *info, gpointer)
{
    GstCaps *caps = gst_pad_get_current_caps(pad);
    int width = 0;
    if (caps) {
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "width", &width);
        gst_caps_unref(caps);
    }
    const int block = width / kStampBlocksPerWidth;
    if (block < 2)
        return GST_PAD_PROBE_OK;
    GstBuffer *buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    const int stride = GST_ROUND_UP_4(width);
    const quint32 now = monotonicMilliseconds();
    for (int row = 0; row < block && gsize((row + 1) * stride) <= map.size; ++row) {
        for (int bit = 0; bit < kStampBits; ++bit) {
            const guint8 luma = (now >> (kStampBits - 1 - bit)) & 1 ? kLumaWhite : kLumaBlack;
            memset(map.data + row * stride + bit * block, luma, size_t(block));
        }
    }
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

// The time a stamped picture carries, read from the middle of each block of
// its top whatever its scale; gray gives a point's brightness (0-255).
template<typename Gray>
bool readStamp(int width, int height, Gray gray, quint32 *milliseconds)
{
    const double block = double(width) / kStampBlocksPerWidth;
    if (block < 2 || height < block)
        return false;
    quint32 value = 0;
    for (int bit = 0; bit < kStampBits; ++bit) {
        const int x = int((bit + 0.5) * block);
        if (x >= width)
            return false;
        value = (value << 1) | (gray(x, int(block / 2)) > 128 ? 1u : 0u);
    }
    *milliseconds = value;
    return true;
}

// For measuring what a stream sends: with CLASSDESK_SENT_TIMES naming a
// file, the capture time of each stamped picture handed to the encoder is
// added there, one a line; a benchmark counts the pictures sent from it.
GstPadProbeReturn noteSent(GstPad *pad, GstPadProbeInfo *info, gpointer)
{
    static std::mutex writing;
    static FILE *const times = [] {
        const QByteArray path = qgetenv("CLASSDESK_SENT_TIMES");
        FILE *file = path.isEmpty() ? nullptr : std::fopen(path.constData(), "a");
        if (!path.isEmpty() && !file)
            qCWarning(lcPeer) << "cannot write the sent times to" << path;
        // Never closed: a picture may still be sent while the process exits.
        return file;
    }();
    GstCaps *caps = times ? gst_pad_get_current_caps(pad) : nullptr;
    if (!caps)
        return GST_PAD_PROBE_OK;
    int width = 0;
    int height = 0;
    gst_structure_get_int(gst_caps_get_structure(caps, 0), "width", &width);
    gst_structure_get_int(gst_caps_get_structure(caps, 0), "height", &height);
    gst_caps_unref(caps);
    GstMapInfo map;
    if (!gst_buffer_map(GST_PAD_PROBE_INFO_BUFFER(info), &map, GST_MAP_READ))
        return GST_PAD_PROBE_OK;
    const int stride = GST_ROUND_UP_4(width);
    quint32 captured = 0;
    const bool stamped = gsize(stride) * gsize(height) <= map.size
                         && readStamp(
                                 width,
                                 height,
                                 [&](int x, int y) { return map.data[y * stride + x]; },
                                 &captured);
    gst_buffer_unmap(GST_PAD_PROBE_INFO_BUFFER(info), &map);
    if (stamped) {
        std::lock_guard<std::mutex> lock(writing);
        std::fprintf(times, "%u\n", captured);
        std::fflush(times);
    }
    return GST_PAD_PROBE_OK;
}

QString sdpText(GstWebRTCSessionDescription *description)
{
    gchar *text = gst_sdp_message_as_text(description->sdp);
    const QString sdp = QString::fromUtf8(text);
    g_free(text);
    return sdp;
}

// Unless told its addresses, webrtcbin's ICE agent gathers on every
// interface but loopback; told 127.0.0.1, it gathers there alone. Nor does
// it ask the network's router for a port (UPnP's search goes out on every
// interface).
bool gatherOnLoopbackOnly(GstElement *webrtc)
{
    GObject *ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    NiceAgent *agent = nullptr;
    if (ice && g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        g_object_get(ice, "agent", &agent, nullptr);
    bool told = false;
    if (agent) {
        NiceAddress loopback;
        nice_address_init(&loopback);
        g_object_set(agent, "upnp", FALSE, nullptr);
        told = nice_address_set_from_string(&loopback, "127.0.0.1")
               && nice_agent_add_local_address(agent, &loopback);
        g_object_unref(agent);
    }
    if (ice)
        g_object_unref(ice);
    return told;
}

// Sets a description ("set-local-description", "set-remote-description")
// with a promise nobody waits for: the element, once closed, replies its
// error to the promise it was given, and to none the reply is never freed.
void setWebRtcDescription(GstElement *webrtc,
                          const char *signal,
                          GstWebRTCSessionDescription *description)
{
    GstPromise *unanswered = gst_promise_new();
    g_signal_emit_by_name(webrtc, signal, description, unanswered);
    gst_promise_unref(unanswered);
}

} // namespace

struct WebRtcPeer::Private
{
    WebRtcPeer *q = nullptr;
    Hooks hooks;
    FrameSink frames;
    GstElement *pipeline = nullptr;
    GstElement *webrtc = nullptr;
    bool publishing = false;
    // While the room server is on loopback, no other address is offered or
    // taken.
    bool loopbackOnlyAsked = true;
    bool allowed(const QString &candidate) const
    {
        return !loopbackOnlyAsked || isLoopbackCandidate(candidate);
    }
    CaptureSettings capture;
    PlaySettings play;
    std::atomic<bool> sawFrame{false};
    std::atomic<bool> stopping{false};
    // The element's own thread calls in (candidates, descriptions,
    // statistics) until the pipeline stops, and the stop waits for that
    // thread inside GLib, out of the thread checker's sight. Those calls hold
    // this lock; the peer takes it once more when stopped, which orders them
    // before it goes.
    std::mutex elementCalls;
    // Set as the pipeline starts: the streaming threads' first calls (a pad
    // of received media) read it, which orders what was built before them.
    std::atomic<bool> started{false};
    mutable std::mutex qualityMutex;
    Quality quality;
    // Frames counted by the sink, for the frame rate between two reads.
    std::atomic<int> framesDrawn{0};
    // The stream's own size, before any scaling for its view.
    std::atomic<int> frameWidth{0};
    std::atomic<int> frameHeight{0};
    // The picture's size for its view (a played one's or the preview's),
    // fixed when the peer is made, and the size its pictures are scaled to
    // now (the stream's own when empty), which only the picture's streaming
    // thread reads and changes.
    std::function<QSize()> shownSize;
    QSize scaledTo;
    qint64 lastBytes = 0;
    qint64 lastFrames = 0;
    gint64 lastStatsAt = 0;

    GstElement *byName(const char *name) const
    {
        return gst_bin_get_by_name(GST_BIN(pipeline), name);
    }
    template<typename Value>
    void setOn(const char *element, const char *property, Value value)
    {
        if (GstElement *found = byName(element)) {
            g_object_set(found, property, value, nullptr);
            gst_object_unref(found);
        }
    }

    bool buildPublisher();
    bool buildPlayerBase();
    void linkReceived(GstPad *pad);
    void linkDecoded(GstPad *pad);
    void attachFrames(GstElement *sink);
    GstElement *shownScaler();
    void noteStreamSize(GstElement *scaler);
    void followShownSize();
    void attachSoundMeter(GstElement *element);
    void watchBus();
    void connectWebRtc();
    void applyCapture();
    void applyPlay();
    void createAnswer();
    void descriptionMade(GstPromise *promise, bool offer);
    void statsArrived(const GstStructure *stats);
};

// --- Building -----------------------------------------------------------

bool WebRtcPeer::Private::buildPublisher()
{
    GstElement *camera = cameraSource(capture);
    if (!camera)
        return false;
    GstElement *encoder = make("vp8enc", "encoder");
    if (encoder) {
        // Real time, the fastest setting, no frames held back: a live
        // class wants the picture now more than a sharper one later.
        g_object_set(encoder, "deadline", G_GINT64_CONSTANT(1), nullptr);
        g_object_set(encoder, "cpu-used", 16, nullptr);
        g_object_set(encoder, "lag-in-frames", 0, nullptr);
        g_object_set(encoder, "keyframe-max-dist", kKeyFrameEveryFrames, nullptr);
        g_object_set(encoder, "threads", 1, nullptr);
        gst_util_set_object_arg(G_OBJECT(encoder), "end-usage", "cbr");
        gst_util_set_object_arg(G_OBJECT(encoder), "error-resilient", "default");
    }
    GstElement *tee = make("tee", "videotee");
    GstElement *encodeQueue = make("queue");
    GstElement *videoRtp = capsFilter(rtpCaps("video", "VP8", kVideoPayload));
    // A stamped picture carries the time it left the source, before any
    // scaling or rate element, and is stamped in the one layout the stamp
    // knows.
    GstElement *sourced = capsFilter(
            capture.stampTime
                    ? gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", nullptr)
                    : gst_caps_new_any());
    const bool video = chain(pipeline,
                             {camera,
                              sourced,
                              make("videoconvert"),
                              make("videoscale"),
                              rateCap(capture),
                              capsFilter(rawVideoCaps(capture), "videocaps"),
                              make("valve", "cameraswitch"),
                              tee})
                       && chain(pipeline, {encodeQueue, encoder, make("rtpvp8pay"), videoRtp})
                       && gst_element_link(tee, encodeQueue);
    if (!video)
        return false;
    if (capture.stampTime) {
        GstPad *stamped = gst_element_get_static_pad(sourced, "src");
        gst_pad_add_probe(stamped, GST_PAD_PROBE_TYPE_BUFFER, stampPicture, nullptr, nullptr);
        gst_object_unref(stamped);
        GstPad *encoded = gst_element_get_static_pad(encoder, "sink");
        gst_pad_add_probe(encoded, GST_PAD_PROBE_TYPE_BUFFER, noteSent, nullptr, nullptr);
        gst_object_unref(encoded);
    }

    // The preview drops what it cannot draw in time rather than hold up
    // what is sent.
    GstElement *previewQueue = make("queue");
    g_object_set(previewQueue, "max-size-buffers", 1, nullptr);
    gst_util_set_object_arg(G_OBJECT(previewQueue), "leaky", "downstream");
    GstElement *preview = appSink("preview");
    GstElement *scaler = shownScaler();
    if (!chain(pipeline,
               {previewQueue,
                scaler,
                capsFilter(gst_caps_new_any(), "shownsize"),
                make("videoconvert"),
                preview})
        || !gst_element_link(tee, previewQueue))
        return false;
    noteStreamSize(scaler);
    attachFrames(preview);

    GstElement *microphone = microphoneSource(capture);
    if (!microphone)
        return false;
    GstElement *volume = make("volume", "microphonevolume");
    GstElement *audioRtp = capsFilter(rtpCaps("audio", "OPUS", kAudioPayload));
    if (!chain(pipeline,
               {microphone,
                make("audioconvert"),
                make("audioresample"),
                capsFilter(rawSoundCaps()),
                volume}))
        return false;
    attachSoundMeter(volume);
    GstElement *soundHead = volume;
    // A generated microphone stands for a machine without a sound server:
    // there is no computer's sound to take either.
    if (!capture.systemSound.isEmpty()
        && capture.microphoneId != QLatin1String(GeneratedMicrophoneId)) {
        // The computer's sound joins the microphone's after its volume, so
        // that a muted microphone leaves it on.
        GstElement *system = soundServerSource(capture.systemSound, "systemsound");
        if (!system)
            return false;
        GstElement *mixer = make("audiomixer", "soundmix");
        if (mixer)
            g_object_set(
                    mixer, "output-buffer-duration", guint64(SoundFrameMs) * GST_MSECOND, nullptr);
        GstElement *systemCaps = capsFilter(rawSoundCaps());
        if (!chain(pipeline,
                   {system, make("audioconvert"), make("audioresample"), systemCaps, mixer})
            || !gst_element_link(volume, mixer))
            return false;
        soundHead = mixer;
    }
    GstElement *soundEncoder = make("opusenc", "audioencoder");
    if (soundEncoder)
        gst_util_set_object_arg(
                G_OBJECT(soundEncoder), "frame-size", QByteArray::number(SoundFrameMs).constData());
    if (!chain(pipeline, {soundEncoder, make("rtpopuspay"), audioRtp})
        || !gst_element_link(soundHead, soundEncoder))
        return false;
    gst_bin_add(GST_BIN(pipeline), webrtc);
    return gst_element_link(videoRtp, webrtc) && gst_element_link(audioRtp, webrtc);
}

bool WebRtcPeer::Private::buildPlayerBase()
{
    g_object_set(webrtc, "latency", kPlayLatencyMs, nullptr);
    gst_bin_add(GST_BIN(pipeline), webrtc);
    g_signal_connect(
            webrtc,
            "pad-added",
            G_CALLBACK(+[](GstElement *, GstPad *pad, Private *self) { self->linkReceived(pad); }),
            this);
    return true;
}

void WebRtcPeer::Private::linkReceived(GstPad *pad)
{
    if (!started || GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    GstElement *decoder = make("decodebin");
    g_signal_connect(decoder,
                     "pad-added",
                     G_CALLBACK(+[](GstElement *, GstPad *decoded, Private *self) {
                         self->linkDecoded(decoded);
                     }),
                     this);
    gst_bin_add(GST_BIN(pipeline), decoder);
    gst_element_sync_state_with_parent(decoder);
    GstPad *sink = gst_element_get_static_pad(decoder, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
}

void WebRtcPeer::Private::linkDecoded(GstPad *pad)
{
    if (!started)
        return;
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const QString kind = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
    gst_caps_unref(caps);
    GstElement *head = nullptr;
    if (kind.startsWith(QLatin1String("video/"))) {
        GstElement *sink = appSink("picture");
        // The decoder's thread scales and converts the picture it decoded:
        // a queue between would wake one more thread for each picture, and
        // the sink never holds a picture back.
        GstElement *scaler = shownScaler();
        head = scaler;
        if (!chain(pipeline,
                   {scaler,
                    capsFilter(gst_caps_new_any(), "shownsize"),
                    make("videoconvert"),
                    make("valve", "pictureswitch"),
                    sink}))
            return;
        noteStreamSize(scaler);
        attachFrames(sink);
    } else if (kind.startsWith(QLatin1String("audio/"))) {
        GstElement *speaker = speakerSink(play.speakerId);
        if (!speaker)
            return;
        GstElement *volume = make("volume", "playvolume");
        // The jitter buffer's own thread takes the sound to the speaker:
        // one more thread would wake for each packet.
        head = make("audioconvert");
        if (!chain(pipeline,
                   {head, make("audioresample"), capsFilter(rawSoundCaps()), volume, speaker}))
            return;
        attachSoundMeter(volume);
    } else {
        return;
    }
    applyPlay();
    // Every element of the branch runs before data reaches it.
    for (GstElement *element = head; element;) {
        gst_element_sync_state_with_parent(element);
        GstPad *src = gst_element_get_static_pad(element, "src");
        GstPad *peer = src ? gst_pad_get_peer(src) : nullptr;
        element = peer ? gst_pad_get_parent_element(peer) : nullptr;
        if (peer)
            gst_object_unref(peer);
        if (src)
            gst_object_unref(src);
        if (element)
            gst_object_unref(element); // the bin keeps it
    }
    GstPad *sink = gst_element_get_static_pad(head, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
}

void WebRtcPeer::Private::attachFrames(GstElement *sink)
{
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = +[](GstAppSink *appSink, gpointer data) -> GstFlowReturn {
        auto *self = static_cast<Private *>(data);
        GstSample *sample = gst_app_sink_pull_sample(appSink);
        if (!sample)
            return GST_FLOW_OK;
        const QImage frame = sampleImage(sample);
        if (!frame.isNull()) {
            ++self->framesDrawn;
            if (self->frames && !self->stopping) {
                arrivingStreamSize = QSize(self->frameWidth, self->frameHeight);
                self->frames(frame);
                arrivingStreamSize = QSize();
            }
            if (!self->publishing && !self->sawFrame.exchange(true) && self->hooks.firstFrame)
                self->hooks.firstFrame();
        }
        gst_sample_unref(sample);
        if (!self->stopping)
            self->followShownSize();
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
}

// Scales the pictures for their view before they are converted for the
// screen: a seat's picture is a small share of the stream's.
GstElement *WebRtcPeer::Private::shownScaler()
{
    GstElement *scaler = make("videoscale");
    if (scaler)
        g_object_set(scaler, "add-borders", FALSE, nullptr);
    return scaler;
}

// The stream's own size, as its pictures reach the scaler.
void WebRtcPeer::Private::noteStreamSize(GstElement *scaler)
{
    GstPad *pad = gst_element_get_static_pad(scaler, "sink");
    gst_pad_add_probe(
            pad,
            GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
            +[](GstPad *, GstPadProbeInfo *info, gpointer data) -> GstPadProbeReturn {
                GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
                if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
                    return GST_PAD_PROBE_OK;
                GstCaps *caps = nullptr;
                gst_event_parse_caps(event, &caps);
                const GstStructure *structure = gst_caps_get_structure(caps, 0);
                int width = 0;
                int height = 0;
                if (gst_structure_get_int(structure, "width", &width)
                    && gst_structure_get_int(structure, "height", &height)) {
                    auto *self = static_cast<Private *>(data);
                    self->frameWidth = width;
                    self->frameHeight = height;
                }
                return GST_PAD_PROBE_OK;
            },
            this,
            nullptr);
    gst_object_unref(pad);
}

// Scales the next pictures to cover the size the view shows them at, once
// that changed; never above the stream's own size, which the painter
// scales up as before.
void WebRtcPeer::Private::followShownSize()
{
    const QSize stream(frameWidth, frameHeight);
    const QSize shown = shownSize ? shownSize() : QSize();
    QSize wanted;
    if (!stream.isEmpty() && !shown.isEmpty()) {
        const QSize covering = stream.scaled(shown, Qt::KeepAspectRatioByExpanding);
        if (covering.width() < stream.width())
            wanted = covering;
    }
    if (wanted == scaledTo)
        return;
    scaledTo = wanted;
    // Square pixels: the picture is painted by its size in pixels.
    GstCaps *caps = wanted.isEmpty() ? gst_caps_new_any()
                                     : gst_caps_new_simple("video/x-raw",
                                                           "width",
                                                           G_TYPE_INT,
                                                           wanted.width(),
                                                           "height",
                                                           G_TYPE_INT,
                                                           wanted.height(),
                                                           "pixel-aspect-ratio",
                                                           GST_TYPE_FRACTION,
                                                           1,
                                                           1,
                                                           nullptr);
    setOn("shownsize", "caps", caps);
    gst_caps_unref(caps);
}

void WebRtcPeer::Private::attachSoundMeter(GstElement *element)
{
    meterSound(element, &q->m_sound);
}

void WebRtcPeer::Private::watchBus()
{
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(
            bus,
            +[](GstBus *, GstMessage *message, gpointer data) -> GstBusSyncReply {
                auto *self = static_cast<Private *>(data);
                if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && !self->stopping) {
                    GError *error = nullptr;
                    gst_message_parse_error(message, &error, nullptr);
                    const QString text = QString::fromUtf8(error ? error->message : "unknown");
                    g_clear_error(&error);
                    qCWarning(lcPeer).noquote() << "pipeline error:" << text;
                    if (self->hooks.failed)
                        self->hooks.failed(text);
                }
                return GST_BUS_DROP;
            },
            this,
            nullptr);
    gst_object_unref(bus);
}

void WebRtcPeer::Private::connectWebRtc()
{
    gst_util_set_object_arg(G_OBJECT(webrtc), "bundle-policy", "max-bundle");
    g_signal_connect(webrtc,
                     "on-ice-candidate",
                     G_CALLBACK(+[](GstElement *, guint mline, gchar *candidate, Private *self) {
                         std::lock_guard<std::mutex> calling(self->elementCalls);
                         const QString text = QString::fromUtf8(candidate);
                         if (!self->stopping && self->hooks.candidate && self->allowed(text))
                             self->hooks.candidate(int(mline), text);
                     }),
                     this);
    if (!publishing)
        return;
    g_signal_connect(webrtc,
                     "on-negotiation-needed",
                     G_CALLBACK(+[](GstElement *webrtc, Private *self) {
                         GstPromise *promise = gst_promise_new_with_change_func(
                                 +[](GstPromise *promise, gpointer data) {
                                     static_cast<Private *>(data)->descriptionMade(promise, true);
                                 },
                                 self,
                                 nullptr);
                         g_signal_emit_by_name(webrtc, "create-offer", nullptr, promise);
                     }),
                     this);
}

void WebRtcPeer::Private::descriptionMade(GstPromise *promise, bool offer)
{
    std::lock_guard<std::mutex> calling(elementCalls);
    const GstStructure *reply = gst_promise_get_reply(promise);
    GstWebRTCSessionDescription *description = nullptr;
    if (reply)
        gst_structure_get(reply,
                          offer ? "offer" : "answer",
                          GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                          &description,
                          nullptr);
    gst_promise_unref(promise);
    if (!description) {
        if (hooks.failed)
            hooks.failed(QStringLiteral("no session description"));
        return;
    }
    setWebRtcDescription(webrtc, "set-local-description", description);
    if (hooks.localDescription && !stopping)
        hooks.localDescription(loopbackOnlyAsked ? loopbackOnly(sdpText(description))
                                                 : sdpText(description));
    gst_webrtc_session_description_free(description);
}

void WebRtcPeer::Private::createAnswer()
{
    GstPromise *promise = gst_promise_new_with_change_func(
            +[](GstPromise *promise, gpointer data) {
                static_cast<Private *>(data)->descriptionMade(promise, false);
            },
            this,
            nullptr);
    g_signal_emit_by_name(webrtc, "create-answer", nullptr, promise);
}

// --- Settings while running ------------------------------------------------

void WebRtcPeer::Private::applyCapture()
{
    setOn("cameraswitch", "drop", gboolean(!capture.cameraOn));
    setOn("microphonevolume", "mute", gboolean(!capture.microphoneOn));
    setOn("encoder", "target-bitrate", capture.videoBitrateBps);
    setOn("audioencoder", "bitrate", capture.audioBitrateBps);
    if (GstElement *filter = byName("videocaps")) {
        GstCaps *caps = rawVideoCaps(capture);
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
        gst_object_unref(filter);
    }
}

void WebRtcPeer::Private::applyPlay()
{
    setOn("playvolume", "volume", qBound(0, play.volume, 100) / 100.0);
    setOn("playvolume", "mute", gboolean(!play.audio));
    setOn("pictureswitch", "drop", gboolean(!play.video));
}

// --- Statistics ----------------------------------------------------------

void WebRtcPeer::Private::statsArrived(const GstStructure *stats)
{
    Quality measured;
    qint64 bytes = 0;
    std::pair<Quality *, qint64 *> out(&measured, &bytes);
    gst_structure_foreach(
            stats,
            +[](GQuark, const GValue *value, gpointer data) -> gboolean {
                if (!GST_VALUE_HOLDS_STRUCTURE(value))
                    return TRUE;
                auto *out = static_cast<std::pair<Quality *, qint64 *> *>(data);
                const GstStructure *entry = gst_value_get_structure(value);
                GstWebRTCStatsType type;
                if (!gst_structure_get(entry, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr))
                    return TRUE;
                guint64 count = 0;
                if ((type == GST_WEBRTC_STATS_OUTBOUND_RTP
                     && gst_structure_get_uint64(entry, "bytes-sent", &count))
                    || (type == GST_WEBRTC_STATS_INBOUND_RTP
                        && gst_structure_get_uint64(entry, "bytes-received", &count)))
                    *out->second += qint64(count);
                double rtt = 0;
                if (type == GST_WEBRTC_STATS_REMOTE_INBOUND_RTP
                    && gst_structure_get_double(entry, "round-trip-time", &rtt))
                    out->first->rttMs = int(rtt * 1000);
                gint lost = 0;
                guint received = 0;
                if (type == GST_WEBRTC_STATS_INBOUND_RTP
                    && gst_structure_get_int(entry, "packets-lost", &lost)
                    && gst_structure_get_uint(entry, "packets-received", &received)
                    && received + lost > 0)
                    out->first->packetLossRate = double(qMax(0, lost)) / (received + qMax(0, lost));
                return TRUE;
            },
            &out);
    const gint64 now = g_get_monotonic_time();
    const int frames = framesDrawn;
    std::lock_guard<std::mutex> lock(qualityMutex);
    if (lastStatsAt != 0 && now > lastStatsAt) {
        const double seconds = (now - lastStatsAt) / 1e6;
        measured.videoKbps = (bytes - lastBytes) * 8 / 1000.0 / seconds;
        measured.fps = (frames - lastFrames) / seconds;
    }
    measured.width = frameWidth;
    measured.height = frameHeight;
    lastBytes = bytes;
    lastFrames = frames;
    lastStatsAt = now;
    quality = measured;
}

// --- The peer --------------------------------------------------------------

WebRtcPeer::WebRtcPeer()
    : d(std::make_unique<Private>())
{
    d->q = this;
}

WebRtcPeer::~WebRtcPeer()
{
    d->stopping = true;
    if (d->pipeline) {
        gst_element_set_state(d->pipeline, GST_STATE_NULL);
        gst_object_unref(d->pipeline);
    }
    std::lock_guard<std::mutex> stopped(d->elementCalls);
}

std::unique_ptr<WebRtcPeer> WebRtcPeer::publisher(const CaptureSettings &settings,
                                                  FrameSink preview,
                                                  Hooks hooks,
                                                  bool loopbackOnly,
                                                  QString *error)
{
    std::unique_ptr<WebRtcPeer> peer
            = create("publisher", std::move(preview), std::move(hooks), loopbackOnly);
    Private &d = *peer->d;
    d.publishing = true;
    d.capture = settings;
    d.shownSize = settings.previewShownSize;
    const bool built = d.webrtc && d.buildPublisher();
    return ready(std::move(peer), built, error);
}

std::unique_ptr<WebRtcPeer> WebRtcPeer::player(const PlaySettings &settings,
                                               FrameSink sink,
                                               Hooks hooks,
                                               bool loopbackOnly,
                                               QString *error)
{
    std::unique_ptr<WebRtcPeer> peer
            = create("player", std::move(sink), std::move(hooks), loopbackOnly);
    Private &d = *peer->d;
    d.play = settings;
    d.shownSize = settings.shownSize;
    const bool built = d.webrtc && d.buildPlayerBase();
    return ready(std::move(peer), built, error);
}

std::unique_ptr<WebRtcPeer>
WebRtcPeer::create(const char *name, FrameSink frames, Hooks hooks, bool loopbackOnly)
{
    std::unique_ptr<WebRtcPeer> peer(new WebRtcPeer);
    Private &d = *peer->d;
    d.loopbackOnlyAsked = loopbackOnly;
    d.hooks = std::move(hooks);
    d.frames = std::move(frames);
    d.pipeline = gst_pipeline_new(name);
    d.webrtc = make("webrtcbin", "webrtc");
    if (loopbackOnly && d.webrtc && !gatherOnLoopbackOnly(d.webrtc))
        qCWarning(lcPeer) << "the ICE agent cannot be kept to the loopback interface";
    return peer;
}

std::unique_ptr<WebRtcPeer>
WebRtcPeer::ready(std::unique_ptr<WebRtcPeer> peer, bool built, QString *error)
{
    if (!built) {
        *error = QStringLiteral("cannot build the %1 pipeline")
                         .arg(QString::fromUtf8(GST_ELEMENT_NAME(peer->d->pipeline)));
        return nullptr;
    }
    peer->d->connectWebRtc();
    if (peer->d->publishing)
        peer->d->applyCapture();
    peer->d->watchBus();
    return peer;
}

bool WebRtcPeer::start()
{
    d->started = true;
    return gst_element_set_state(d->pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void WebRtcPeer::setRemoteDescription(const QString &sdp)
{
    GstSDPMessage *message = nullptr;
    gst_sdp_message_new(&message);
    // The room server's own candidates are taken as its trickled ones are.
    const QByteArray text = (d->loopbackOnlyAsked ? loopbackOnly(sdp) : sdp).toUtf8();
    if (gst_sdp_message_parse_buffer(
                reinterpret_cast<const guint8 *>(text.constData()), guint(text.size()), message)
        != GST_SDP_OK) {
        gst_sdp_message_free(message);
        if (d->hooks.failed)
            d->hooks.failed(QStringLiteral("unreadable session description"));
        return;
    }
    GstWebRTCSessionDescription *description = gst_webrtc_session_description_new(
            d->publishing ? GST_WEBRTC_SDP_TYPE_ANSWER : GST_WEBRTC_SDP_TYPE_OFFER, message);
    if (d->publishing) {
        setWebRtcDescription(d->webrtc, "set-remote-description", description);
    } else {
        GstPromise *promise = gst_promise_new_with_change_func(
                +[](GstPromise *promise, gpointer data) {
                    gst_promise_unref(promise);
                    static_cast<Private *>(data)->createAnswer();
                },
                d.get(),
                nullptr);
        g_signal_emit_by_name(d->webrtc, "set-remote-description", description, promise);
    }
    gst_webrtc_session_description_free(description);
}

void WebRtcPeer::addCandidate(int mlineIndex, const QString &candidate)
{
    if (!d->allowed(candidate))
        return;
    g_signal_emit_by_name(
            d->webrtc, "add-ice-candidate", guint(mlineIndex), candidate.toUtf8().constData());
}

bool WebRtcPeer::updateCapture(const CaptureSettings &settings)
{
    const bool sameDevices = settings.cameraId == d->capture.cameraId
                             && settings.microphoneId == d->capture.microphoneId
                             && settings.generatedColour == d->capture.generatedColour
                             && settings.generatedToneHz == d->capture.generatedToneHz
                             && settings.pictures == d->capture.pictures
                             && settings.systemSound == d->capture.systemSound;
    d->capture = settings;
    if (sameDevices)
        d->applyCapture();
    return sameDevices;
}

void WebRtcPeer::updatePlay(const PlaySettings &settings)
{
    d->play = settings;
    d->applyPlay();
}

Quality WebRtcPeer::quality() const
{
    std::lock_guard<std::mutex> lock(d->qualityMutex);
    return d->quality;
}

void WebRtcPeer::refreshQuality()
{
    GstPromise *promise = gst_promise_new_with_change_func(
            +[](GstPromise *promise, gpointer data) {
                auto *self = static_cast<Private *>(data);
                std::lock_guard<std::mutex> calling(self->elementCalls);
                if (const GstStructure *stats = gst_promise_get_reply(promise))
                    self->statsArrived(stats);
            },
            d.get(),
            nullptr);
    // The element keeps the promise as long as it needs it and may drop a
    // request it never answers (a closing element): ours goes at once.
    g_signal_emit_by_name(d->webrtc, "get-stats", nullptr, promise);
    gst_promise_unref(promise);
}

bool WebRtcPeer::isLoopbackCandidate(const QString &candidate)
{
    // "candidate:<foundation> <component> <transport> <priority> <address> ..."
    const QStringList fields = candidate.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return fields.size() > 4 && fields.at(4).startsWith(QLatin1String("127."));
}

QString WebRtcPeer::loopbackOnly(const QString &sdp)
{
    QStringList kept;
    for (const QString &line : sdp.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("a=candidate:")) && !isLoopbackCandidate(line.mid(2)))
            continue;
        kept.append(line);
    }
    return kept.join(QStringLiteral("\r\n"));
}

// --- Time stamps ------------------------------------------------------------

QSize streamSizeOf(const QImage &frame)
{
    return arrivingStreamSize.isEmpty() ? frame.size() : arrivingStreamSize;
}

quint32 monotonicMilliseconds()
{
    return quint32(g_get_monotonic_time() / 1000);
}

bool stampedTime(const QImage &picture, quint32 *milliseconds)
{
    return !picture.isNull()
           && readStamp(
                   picture.width(),
                   picture.height(),
                   [&](int x, int y) { return qGray(picture.pixel(x, y)); },
                   milliseconds);
}

} // namespace MediaCore
