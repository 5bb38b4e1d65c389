#include "pulseaudioclient.h"

#include "utils/repeatedfailure.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPulseAudio, "classdesk.pulseaudio")

namespace {

class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop *loop)
        : m_loop(loop)
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock &) = delete;
    LoopLock &operator=(const LoopLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

struct Deadline
{
    pa_threaded_mainloop *loop = nullptr;
    bool expired = false;
};

PulseAudioClient::Sink toSink(const pa_sink_info &info)
{
    PulseAudioClient::Sink sink;
    sink.index = info.index;
    sink.name = info.name;
    sink.description = QString::fromUtf8(info.description ? info.description : "");
    sink.volume = double(pa_cvolume_max(&info.volume)) / PA_VOLUME_NORM;
    sink.mute = info.mute != 0;
    sink.sampleRate = info.sample_spec.rate;
    return sink;
}

void collectSink(pa_context *, const pa_sink_info *info, int eol, void *userdata)
{
    if (eol == 0 && info)
        static_cast<QVector<PulseAudioClient::Sink> *>(userdata)->append(toSink(*info));
}

void collectRawVolume(pa_context *, const pa_sink_info *info, int eol, void *userdata)
{
    if (eol == 0 && info)
        *static_cast<std::optional<pa_cvolume> *>(userdata) = info->volume;
}

// One name of the server's information: its default sink's or source's.
template<const char *pa_server_info::*field>
void collectDefaultName(pa_context *, const pa_server_info *info, void *userdata)
{
    if (info)
        *static_cast<std::optional<QByteArray> *>(userdata)
                = QByteArray(info->*field ? info->*field : "");
}

void collectSuccess(pa_context *, int success, void *userdata)
{
    *static_cast<bool *>(userdata) = success != 0;
}

// Whether a playback stream is one this process made: the sound server
// knows the process of each client that connects over its local socket.
bool isOwnStream(const pa_sink_input_info &info)
{
    const char *process = pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_PROCESS_ID);
    return process && QByteArray(process) == QByteArray::number(QCoreApplication::applicationPid());
}

void collectOwnStream(pa_context *, const pa_sink_input_info *info, int eol, void *userdata)
{
    if (eol == 0 && info && isOwnStream(*info))
        static_cast<QVector<quint32> *>(userdata)->append(info->index);
}

} // namespace

struct PulseAudioClient::Private
{
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    // The default-sink watch; touched only with the loop locked.
    bool watching = false;
    std::function<void()> onDefaultSinkChange;
    QByteArray knownDefaultSink;
    // The sink the process's playback streams are kept on; empty: none.
    QByteArray routedSink;
    RepeatedFailure noServer;

    // Runs query with the loop locked and the connection made; failure when
    // either cannot be had.
    template<class Result, class Query>
    Result connected(Result failure, Query query);
    // The one sink a request by name or index answers with.
    std::optional<Sink> oneSink(pa_operation *operation, QVector<Sink> &found);

    // Everything below runs with the loop locked.
    bool inLoopThread() const;
    bool connect();
    void dropContext();
    template<class Done>
    void waitUntil(Done done);
    bool run(pa_operation *operation);
    int errorNumber() const;
    // Asks the server for the events the watch and the routing need.
    int subscribe();

    static void onStateChange(pa_context *, void *userdata);
    static void onOperationStateChange(pa_operation *, void *userdata);
    static void
    onDeadline(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *userdata);
    static void onSubscriptionEvent(pa_context *context,
                                    pa_subscription_event_type_t type,
                                    uint32_t,
                                    void *userdata);
    static void onServerInfoForWatch(pa_context *, const pa_server_info *info, void *userdata);
    static void
    onNewStreamInfo(pa_context *context, const pa_sink_input_info *info, int eol, void *userdata);
};

PulseAudioClient &PulseAudioClient::instance()
{
    static PulseAudioClient client;
    return client;
}

PulseAudioClient::PulseAudioClient()
    : d(std::make_unique<Private>())
{
    d->loop = pa_threaded_mainloop_new();
    pa_threaded_mainloop_set_name(d->loop, "classdesk-pulse");
    if (pa_threaded_mainloop_start(d->loop) < 0)
        qCWarning(lcPulseAudio) << "cannot start the sound server connection's thread";
}

PulseAudioClient::~PulseAudioClient()
{
    {
        LoopLock lock(d->loop);
        d->watching = false;
        d->onDefaultSinkChange = nullptr;
        d->dropContext();
    }
    pa_threaded_mainloop_stop(d->loop);
    pa_threaded_mainloop_free(d->loop);
}

bool PulseAudioClient::Private::inLoopThread() const
{
    // The loop's lock must not be taken from the loop's own thread (a watch
    // callback calling back into us): such calls fail instead of hanging.
    if (!pa_threaded_mainloop_in_thread(loop))
        return false;
    qCWarning(lcPulseAudio) << "sound server queried from its own callback thread; refused";
    return true;
}

void PulseAudioClient::Private::onStateChange(pa_context *, void *userdata)
{
    pa_threaded_mainloop_signal(static_cast<Private *>(userdata)->loop, 0);
}

void PulseAudioClient::Private::onOperationStateChange(pa_operation *, void *userdata)
{
    pa_threaded_mainloop_signal(static_cast<Private *>(userdata)->loop, 0);
}

void PulseAudioClient::Private::onDeadline(pa_mainloop_api *,
                                           pa_time_event *,
                                           const struct timeval *,
                                           void *userdata)
{
    auto *deadline = static_cast<Deadline *>(userdata);
    deadline->expired = true;
    pa_threaded_mainloop_signal(deadline->loop, 0);
}

template<class Done>
void PulseAudioClient::Private::waitUntil(Done done)
{
    Deadline deadline{loop, false};
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(loop);
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(kTimeoutMs) * PA_USEC_PER_MSEC);
    pa_time_event *timer = api->time_new(api, &when, &Private::onDeadline, &deadline);
    while (!done() && !deadline.expired)
        pa_threaded_mainloop_wait(loop);
    api->time_free(timer);
}

bool PulseAudioClient::Private::connect()
{
    if (context && pa_context_get_state(context) == PA_CONTEXT_READY)
        return true;
    dropContext();
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "classdesk");
    pa_context_set_state_callback(context, &Private::onStateChange, this);
    // Never start a sound server of our own: without one every call fails.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        waitUntil([this] {
            const pa_context_state_t state = pa_context_get_state(context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
    }
    if (pa_context_get_state(context) != PA_CONTEXT_READY) {
        // Polled every few seconds (the volume watch): said when it starts.
        if (noServer.failed())
            qCDebug(lcPulseAudio) << "no sound server:" << pa_strerror(pa_context_errno(context));
        dropContext();
        return false;
    }
    if (noServer.succeeded())
        qCDebug(lcPulseAudio) << "sound server reached again";
    // A watch or a routing outlives the connection it was made on.
    if ((watching || !routedSink.isEmpty()) && subscribe() != 0)
        qCWarning(lcPulseAudio) << "cannot renew the sound server's events";
    return true;
}

void PulseAudioClient::Private::dropContext()
{
    if (!context)
        return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

bool PulseAudioClient::Private::run(pa_operation *operation)
{
    if (!operation)
        return false;
    pa_operation_set_state_callback(operation, &Private::onOperationStateChange, this);
    waitUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    if (!done) {
        // Also makes sure the callback, whose data lives on our stack, never runs.
        pa_operation_cancel(operation);
        qCWarning(lcPulseAudio) << "sound server request failed:" << pa_strerror(errorNumber());
    }
    pa_operation_unref(operation);
    return done;
}

int PulseAudioClient::Private::errorNumber() const
{
    const int error = context ? pa_context_errno(context) : 0;
    return error != 0 ? error : int(PA_ERR_CONNECTIONREFUSED);
}

template<class Result, class Query>
Result PulseAudioClient::Private::connected(Result failure, Query query)
{
    if (inLoopThread())
        return failure;
    LoopLock lock(loop);
    if (!connect())
        return failure;
    return query();
}

std::optional<PulseAudioClient::Sink> PulseAudioClient::Private::oneSink(pa_operation *operation,
                                                                         QVector<Sink> &found)
{
    // An unknown sink ends the request with an error rather than with no sink.
    if (!run(operation) || found.isEmpty())
        return std::nullopt;
    return found.first();
}

std::optional<QByteArray> PulseAudioClient::defaultSinkName()
{
    return defaultName(&collectDefaultName<&pa_server_info::default_sink_name>);
}

std::optional<QByteArray> PulseAudioClient::defaultSourceName()
{
    return defaultName(&collectDefaultName<&pa_server_info::default_source_name>);
}

std::optional<QByteArray> PulseAudioClient::defaultName(pa_server_info_cb_t collect)
{
    return d->connected(std::optional<QByteArray>(),
                        [this, collect]() -> std::optional<QByteArray> {
                            std::optional<QByteArray> name;
                            if (!d->run(pa_context_get_server_info(d->context, collect, &name)))
                                return std::nullopt;
                            return name;
                        });
}

std::optional<PulseAudioClient::Sink> PulseAudioClient::sinkByName(const QByteArray &name)
{
    return d->connected(std::optional<Sink>(), [this, &name] {
        QVector<Sink> found;
        return d->oneSink(pa_context_get_sink_info_by_name(
                                  d->context, name.constData(), &collectSink, &found),
                          found);
    });
}

std::optional<PulseAudioClient::Sink> PulseAudioClient::sinkByIndex(quint32 index)
{
    return d->connected(std::optional<Sink>(), [this, index] {
        QVector<Sink> found;
        return d->oneSink(
                pa_context_get_sink_info_by_index(d->context, index, &collectSink, &found), found);
    });
}

std::optional<QVector<PulseAudioClient::Sink>> PulseAudioClient::sinks()
{
    return d->connected(std::optional<QVector<Sink>>(), [this]() -> std::optional<QVector<Sink>> {
        QVector<Sink> found;
        if (!d->run(pa_context_get_sink_info_list(d->context, &collectSink, &found)))
            return std::nullopt;
        return found;
    });
}

bool PulseAudioClient::setSinkVolume(quint32 index, double volume)
{
    return d->connected(false, [this, index, volume] {
        std::optional<pa_cvolume> channels;
        if (!d->run(pa_context_get_sink_info_by_index(
                    d->context, index, &collectRawVolume, &channels))
            || !channels)
            return false;
        // At most the sink's normal volume (beyond it the sink amplifies),
        // rounded up, so that reading the volume back and truncating it to
        // whole percent gives the percent written.
        const double steps = std::ceil(qBound(0.0, volume, 1.0) * PA_VOLUME_NORM);
        pa_cvolume_scale(&*channels, pa_volume_t(steps));
        bool ok = false;
        return d->run(pa_context_set_sink_volume_by_index(
                       d->context, index, &*channels, &collectSuccess, &ok))
               && ok;
    });
}

bool PulseAudioClient::setSinkMute(quint32 index, bool mute)
{
    return d->connected(false, [this, index, mute] {
        bool ok = false;
        return d->run(pa_context_set_sink_mute_by_index(
                       d->context, index, mute ? 1 : 0, &collectSuccess, &ok))
               && ok;
    });
}

int PulseAudioClient::Private::subscribe()
{
    int mask = PA_SUBSCRIPTION_MASK_NULL;
    if (watching) {
        std::optional<QByteArray> current;
        if (!run(pa_context_get_server_info(
                    context, &collectDefaultName<&pa_server_info::default_sink_name>, &current))
            || !current)
            return errorNumber();
        knownDefaultSink = *current;
        mask |= PA_SUBSCRIPTION_MASK_SERVER;
    }
    if (!routedSink.isEmpty())
        mask |= PA_SUBSCRIPTION_MASK_SINK_INPUT;
    pa_context_set_subscribe_callback(context, &Private::onSubscriptionEvent, this);
    bool ok = false;
    if (!run(pa_context_subscribe(context, pa_subscription_mask_t(mask), &collectSuccess, &ok))
        || !ok)
        return errorNumber();
    return 0;
}

void PulseAudioClient::Private::onSubscriptionEvent(pa_context *context,
                                                    pa_subscription_event_type_t type,
                                                    uint32_t index,
                                                    void *userdata)
{
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    pa_operation *operation = nullptr;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        // The server says only that something of its own changed: ask what
        // the default sink is now and compare.
        operation = pa_context_get_server_info(context, &Private::onServerInfoForWatch, userdata);
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT
               && (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_NEW) {
        // A new stream names its process only in its details.
        operation = pa_context_get_sink_input_info(
                context, index, &Private::onNewStreamInfo, userdata);
    }
    if (operation)
        pa_operation_unref(operation);
}

void PulseAudioClient::Private::onNewStreamInfo(pa_context *context,
                                                const pa_sink_input_info *info,
                                                int eol,
                                                void *userdata)
{
    auto *d = static_cast<Private *>(userdata);
    if (eol != 0 || !info || d->routedSink.isEmpty() || !isOwnStream(*info))
        return;
    if (pa_operation *operation = pa_context_move_sink_input_by_name(
                context, info->index, d->routedSink.constData(), nullptr, nullptr))
        pa_operation_unref(operation);
}

bool PulseAudioClient::routeOwnPlayback(const QByteArray &sinkName)
{
    return d->connected(false, [this, &sinkName] {
        // Asked by the list, so that a name the server does not know is
        // not an error of the server's.
        QVector<Sink> sinks;
        if (!d->run(pa_context_get_sink_info_list(d->context, &collectSink, &sinks))
            || std::none_of(sinks.cbegin(), sinks.cend(), [&sinkName](const Sink &sink) {
                   return sink.name == sinkName;
               }))
            return false;
        d->routedSink = sinkName;
        if (const int error = d->subscribe()) {
            qCWarning(lcPulseAudio) << "cannot follow new playback streams:" << pa_strerror(error);
            d->routedSink.clear();
            return false;
        }
        QVector<quint32> playing;
        if (!d->run(pa_context_get_sink_input_info_list(d->context, &collectOwnStream, &playing)))
            return false;
        bool allMoved = true;
        for (quint32 stream : qAsConst(playing)) {
            bool moved = false;
            allMoved = d->run(pa_context_move_sink_input_by_name(
                               d->context, stream, sinkName.constData(), &collectSuccess, &moved))
                       && moved && allMoved;
        }
        return allMoved;
    });
}

void PulseAudioClient::Private::onServerInfoForWatch(pa_context *,
                                                     const pa_server_info *info,
                                                     void *userdata)
{
    auto *d = static_cast<Private *>(userdata);
    if (!info || !d->watching)
        return;
    const QByteArray name(info->default_sink_name ? info->default_sink_name : "");
    if (name == d->knownDefaultSink)
        return;
    d->knownDefaultSink = name;
    if (d->onDefaultSinkChange)
        d->onDefaultSinkChange();
}

int PulseAudioClient::watchDefaultSink(std::function<void()> onChange)
{
    if (d->inLoopThread())
        return PA_ERR_BADSTATE;
    LoopLock lock(d->loop);
    if (!d->connect())
        return d->errorNumber();
    d->onDefaultSinkChange = std::move(onChange);
    d->watching = true;
    const int status = d->subscribe();
    if (status != 0) {
        d->watching = false;
        d->onDefaultSinkChange = nullptr;
    }
    return status;
}

int PulseAudioClient::stopWatchingDefaultSink()
{
    if (d->inLoopThread())
        return PA_ERR_BADSTATE;
    LoopLock lock(d->loop);
    d->watching = false;
    d->onDefaultSinkChange = nullptr;
    if (!d->context || pa_context_get_state(d->context) != PA_CONTEXT_READY)
        return 0;
    // The routing's events stay asked for.
    return d->subscribe();
}
