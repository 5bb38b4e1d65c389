// A user's session in a room: the signalling with the room server on the
// core's thread, one WebRTC peer per published and per played stream.

#include "janusclient.h"
#include "mediacore.h"
#include "webrtcpeer.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gst/gst.h>

#include <memory>
#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcSession, "mediacore.session")

namespace MediaCore {

namespace {

const int kQualityPeriodMs = 1000;
// The VideoRoom's codes for what the room refuses.
const int kNoSuchRoom = 426;
const int kNoSuchFeed = 428;
const int kUnauthorized = 433;

Code codeOf(const QJsonObject &data)
{
    switch (data.value("error_code").toInt()) {
    case kNoSuchRoom:
    case kUnauthorized:
        return Refused;
    case kNoSuchFeed:
        return NoSuchStream;
    default:
        return NegotiationFailed;
    }
}

QJsonObject pluginData(const QJsonObject &message)
{
    return message.value("plugindata").toObject().value("data").toObject();
}

// The failure a message of the room server tells, or an empty text.
QString failureOf(const QJsonObject &message)
{
    if (message.value("janus").toString() == QLatin1String("error"))
        return message.value("error").toObject().value("reason").toString();
    const QJsonObject data = pluginData(message);
    if (data.contains("error_code"))
        return data.value("error").toString();
    return QString();
}

} // namespace

class Worker : public QObject
{
public:
    struct Stream
    {
        qint64 handle = 0;
        std::unique_ptr<WebRtcPeer> peer;
        CaptureSettings capture;
        PlaySettings play;
        FrameSink frames;
    };

    explicit Worker(Events events)
        : m_events(std::move(events))
    {
        Parts::initGStreamer();
        m_thread.setObjectName(QStringLiteral("mediacore"));
        moveToThread(&m_thread);
        m_thread.start();
        run([this] {
            m_client = std::make_unique<JanusClient>();
            connect(m_client.get(), &JanusClient::lost, this, [this](const QString &reason) {
                if (m_events.lost)
                    m_events.lost(reason);
            });
            m_qualityTimer = std::make_unique<QTimer>();
            connect(m_qualityTimer.get(), &QTimer::timeout, this, &Worker::refreshQuality);
            m_qualityTimer->start(kQualityPeriodMs);
        });
    }

    void shutDown()
    {
        QMetaObject::invokeMethod(
                this,
                [this] {
                    std::map<QString, std::unique_ptr<WebRtcPeer>> ending;
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        for (auto &entry : m_published)
                            ending.emplace("p" + entry.first, std::move(entry.second.peer));
                        for (auto &entry : m_played)
                            ending.emplace("s" + entry.first, std::move(entry.second.peer));
                        m_published.clear();
                        m_played.clear();
                    }
                    ending.clear();
                    // On this thread, theirs, before the worker leaves it.
                    m_client.reset();
                    m_qualityTimer.reset();
                    moveToThread(nullptr);
                },
                Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // Runs on the core's thread, once the room is open when it needs it.
    template<typename Task>
    void run(Task task)
    {
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
    }
    void whenOpen(std::function<void()> task)
    {
        run([this, task = std::move(task)] {
            if (m_client && m_client->isOpen())
                task();
            else
                m_waiting.push_back(task);
        });
    }

    void open(const QUrl &server, const QString &room, const QString &pin, const QString &token)
    {
        m_room = room;
        m_pin = pin;
        m_token = token;
        const QHostAddress host(server.host());
        m_loopbackOnly = host.isLoopback() || server.host() == QLatin1String("localhost");
        m_client->open(server, [this](bool ok) {
            if (!ok)
                qCWarning(lcSession) << "the room server does not answer";
            std::vector<std::function<void()>> waiting;
            waiting.swap(m_waiting);
            if (ok) {
                for (const auto &task : waiting)
                    task();
            }
            if (m_events.opened)
                m_events.opened(ok ? Ok : ServerUnreachable);
        });
    }

    // --- Publishing ---

    void publish(const QString &streamId, const CaptureSettings &settings, FrameSink preview)
    {
        unpublish(streamId);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Stream &stream = m_published[streamId];
            stream.capture = settings;
            stream.frames = std::move(preview);
        }
        m_client->attach(
                [this, streamId](const QJsonObject &event) { publisherEvent(streamId, event); },
                [this, streamId](qint64 handle) { startPublisher(streamId, handle); });
    }

    void startPublisher(const QString &streamId, qint64 handle)
    {
        auto found = m_published.find(streamId);
        if (handle == 0 || found == m_published.end()) {
            m_client->detach(handle);
            if (found != m_published.end())
                publishResult(streamId, NegotiationFailed, QStringLiteral("no handle"));
            return;
        }
        QPointer<Worker> self(this);
        WebRtcPeer::Hooks hooks;
        hooks.localDescription = [self, streamId, handle](const QString &sdp) {
            if (self)
                self->run(
                        [self, streamId, handle, sdp] { self->sendOffer(streamId, handle, sdp); });
        };
        hooks.candidate = [self, handle](int mline, const QString &candidate) {
            if (self)
                self->run([self, handle, mline, candidate] {
                    if (self->m_client)
                        self->m_client->trickle(handle, mline, candidate);
                });
        };
        hooks.failed = [self, streamId](const QString &error) {
            if (self)
                self->run([self, streamId, error] {
                    self->publishResult(streamId, PipelineFailed, error);
                });
        };
        QString error;
        std::unique_ptr<WebRtcPeer> peer = WebRtcPeer::publisher(
                found->second.capture, found->second.frames, hooks, m_loopbackOnly, &error);
        if (!peer) {
            m_client->detach(handle);
            publishResult(streamId, PipelineFailed, error);
            return;
        }
        WebRtcPeer *started = peer.get();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            found->second.handle = handle;
            found->second.peer = std::move(peer);
        }
        if (!started->start())
            publishResult(streamId, PipelineFailed, QStringLiteral("the capture does not start"));
    }

    void sendOffer(const QString &streamId, qint64 handle, const QString &sdp)
    {
        auto found = m_published.find(streamId);
        if (found == m_published.end() || found->second.handle != handle)
            return;
        const QJsonObject body{{"request", "joinandconfigure"},
                               {"room", m_room},
                               {"ptype", "publisher"},
                               {"id", streamId},
                               {"display", streamId},
                               {"pin", m_pin},
                               {"token", m_token},
                               {"audio", true},
                               {"video", true},
                               {"bitrate", found->second.capture.videoBitrateBps}};
        const QJsonObject offer{{"type", "offer"}, {"sdp", sdp}, {"trickle", true}};
        m_client->message(handle, body, offer, [this, streamId, handle](const QJsonObject &answer) {
            auto found = m_published.find(streamId);
            if (found == m_published.end() || found->second.handle != handle)
                return;
            const QString failure = failureOf(answer);
            if (!failure.isEmpty()) {
                publishResult(streamId, codeOf(pluginData(answer)), failure);
                return;
            }
            // Published once the room server says the connection is up
            // ("webrtcup"): before, others cannot play the stream yet.
            found->second.peer->setRemoteDescription(
                    answer.value("jsep").toObject().value("sdp").toString());
        });
    }

    void publisherEvent(const QString &streamId, const QJsonObject &event)
    {
        if (event.value("janus").toString() == QLatin1String("webrtcup")) {
            if (m_events.published)
                m_events.published(streamId, Ok, QString());
            return;
        }
        // Others who stop publishing are told to every publisher of the
        // room; the players of their streams end there.
        const QJsonObject data = pluginData(event);
        for (const char *key : {"unpublished", "leaving"}) {
            const QString gone = data.value(key).toVariant().toString();
            if (!gone.isEmpty() && gone != streamId && m_played.count(gone))
                streamRemoved(gone);
        }
    }

    void publishResult(const QString &streamId, Code code, const QString &reason)
    {
        if (code != Ok)
            dropStream(m_published, streamId);
        if (m_events.published)
            m_events.published(streamId, code, reason);
    }

    void updateCapture(const QString &streamId, const CaptureSettings &settings)
    {
        auto found = m_published.find(streamId);
        if (found == m_published.end())
            return;
        // The preview's size is asked as the stream was published.
        const std::function<QSize()> previewShownSize = found->second.capture.previewShownSize;
        found->second.capture = settings;
        found->second.capture.previewShownSize = previewShownSize;
        if (found->second.peer && !found->second.peer->updateCapture(settings)) {
            // Copies: publishing anew drops the stream's entry first.
            const CaptureSettings capture = found->second.capture;
            const FrameSink preview = found->second.frames;
            publish(streamId, capture, preview);
        }
    }

    void unpublish(const QString &streamId) { dropStream(m_published, streamId); }

    // --- Playing ---

    void play(const QString &streamId, const PlaySettings &settings, FrameSink sink)
    {
        stopPlay(streamId);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Stream &stream = m_played[streamId];
            stream.play = settings;
            stream.frames = std::move(sink);
        }
        m_client->attach(
                [this, streamId](const QJsonObject &event) { playerEvent(streamId, event); },
                [this, streamId](qint64 handle) { subscribe(streamId, handle); });
    }

    void subscribe(const QString &streamId, qint64 handle)
    {
        auto found = m_played.find(streamId);
        if (handle == 0 || found == m_played.end()) {
            m_client->detach(handle);
            if (found != m_played.end())
                playResult(streamId, NegotiationFailed, QStringLiteral("no handle"));
            return;
        }
        found->second.handle = handle;
        const QJsonObject body{{"request", "join"},
                               {"room", m_room},
                               {"ptype", "subscriber"},
                               {"pin", m_pin},
                               {"token", m_token},
                               {"streams", QJsonArray{QJsonObject{{"feed", streamId}}}}};
        m_client->message(handle, body, {}, [this, streamId, handle](const QJsonObject &answer) {
            auto found = m_played.find(streamId);
            if (found == m_played.end() || found->second.handle != handle)
                return;
            const QString failure = failureOf(answer);
            if (!failure.isEmpty()) {
                playResult(streamId, codeOf(pluginData(answer)), failure);
                return;
            }
            startPlayer(streamId, handle, answer.value("jsep").toObject().value("sdp").toString());
        });
    }

    void startPlayer(const QString &streamId, qint64 handle, const QString &offer)
    {
        auto found = m_played.find(streamId);
        QPointer<Worker> self(this);
        WebRtcPeer::Hooks hooks;
        hooks.localDescription = [self, streamId, handle](const QString &sdp) {
            if (self)
                self->run(
                        [self, streamId, handle, sdp] { self->sendAnswer(streamId, handle, sdp); });
        };
        hooks.candidate = [self, handle](int mline, const QString &candidate) {
            if (self)
                self->run([self, handle, mline, candidate] {
                    if (self->m_client)
                        self->m_client->trickle(handle, mline, candidate);
                });
        };
        hooks.firstFrame = [self, streamId] {
            if (self)
                self->run([self, streamId] {
                    if (self->m_events.firstFrame)
                        self->m_events.firstFrame(streamId);
                });
        };
        hooks.failed = [self, streamId](const QString &error) {
            if (self)
                self->run([self, streamId, error] {
                    self->playResult(streamId, PipelineFailed, error);
                });
        };
        QString error;
        std::unique_ptr<WebRtcPeer> peer = WebRtcPeer::player(
                found->second.play, found->second.frames, hooks, m_loopbackOnly, &error);
        if (!peer) {
            playResult(streamId, PipelineFailed, error);
            return;
        }
        WebRtcPeer *started = peer.get();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            found->second.peer = std::move(peer);
        }
        if (!started->start()) {
            playResult(streamId, PipelineFailed, QStringLiteral("the player does not start"));
            return;
        }
        started->setRemoteDescription(offer);
    }

    void sendAnswer(const QString &streamId, qint64 handle, const QString &sdp)
    {
        auto found = m_played.find(streamId);
        if (found == m_played.end() || found->second.handle != handle)
            return;
        const QJsonObject answerJsep{{"type", "answer"}, {"sdp", sdp}, {"trickle", true}};
        m_client->message(
                handle,
                {{"request", "start"}},
                answerJsep,
                [this, streamId](const QJsonObject &answer) {
                    const QString failure = failureOf(answer);
                    playResult(streamId, failure.isEmpty() ? Ok : NegotiationFailed, failure);
                });
    }

    void playerEvent(const QString &streamId, const QJsonObject &event)
    {
        const QString kind = event.value("janus").toString();
        if (kind == QLatin1String("hangup")) {
            streamRemoved(streamId);
            return;
        }
        if (kind == QLatin1String("trickle")) {
            const QJsonObject candidate = event.value("candidate").toObject();
            auto found = m_played.find(streamId);
            if (found != m_played.end() && found->second.peer
                && !candidate.value("completed").toBool())
                found->second.peer->addCandidate(candidate.value("sdpMLineIndex").toInt(),
                                                 candidate.value("candidate").toString());
            return;
        }
        // When the publisher goes, the room server offers the subscription
        // anew with none of its streams active.
        const QJsonObject data = pluginData(event);
        bool active = false;
        for (const QJsonValue &stream : data.value("streams").toArray())
            active = active || stream.toObject().value("active").toBool(true);
        const bool publisherLeft
                = data.value("left").toBool() || data.contains("unpublished")
                  || (data.value("videoroom").toString() == QLatin1String("updated") && !active);
        if (publisherLeft)
            streamRemoved(streamId);
    }

    void streamRemoved(const QString &streamId)
    {
        if (!dropStream(m_played, streamId))
            return;
        if (m_events.removed)
            m_events.removed(streamId);
    }

    void playResult(const QString &streamId, Code code, const QString &reason)
    {
        if (code != Ok)
            dropStream(m_played, streamId);
        if (m_events.playing)
            m_events.playing(streamId, code, reason);
    }

    void updatePlay(const QString &streamId, const PlaySettings &settings)
    {
        auto found = m_played.find(streamId);
        if (found == m_played.end())
            return;
        // The view's size is asked as the stream began to play.
        const std::function<QSize()> shownSize = found->second.play.shownSize;
        found->second.play = settings;
        found->second.play.shownSize = shownSize;
        if (found->second.peer)
            found->second.peer->updatePlay(settings);
    }

    void stopPlay(const QString &streamId) { dropStream(m_played, streamId); }

    // --- Shared ---

    bool dropStream(std::map<QString, Stream> &streams, const QString &streamId)
    {
        std::unique_ptr<WebRtcPeer> peer;
        qint64 handle = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto found = streams.find(streamId);
            if (found == streams.end())
                return false;
            peer = std::move(found->second.peer);
            handle = found->second.handle;
            streams.erase(found);
        }
        peer.reset();
        if (handle != 0 && m_client)
            m_client->detach(handle);
        return true;
    }

    void refreshQuality()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto *streams : {&m_published, &m_played}) {
            for (auto &entry : *streams) {
                if (entry.second.peer)
                    entry.second.peer->refreshQuality();
            }
        }
    }

    // Any thread.
    template<typename Read, typename Value>
    Value read(const std::map<QString, Stream> &streams,
               const QString &streamId,
               Read reader,
               Value fallback) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = streams.find(streamId);
        return found != streams.end() && found->second.peer ? reader(*found->second.peer)
                                                            : fallback;
    }

    Events m_events;
    QThread m_thread;
    std::unique_ptr<JanusClient> m_client;
    std::unique_ptr<QTimer> m_qualityTimer;
    QString m_room;
    QString m_pin;
    QString m_token;
    bool m_loopbackOnly = true;
    std::vector<std::function<void()>> m_waiting;
    // The maps change on the core's thread only; the lock is for readers of
    // levels and statistics on other threads.
    mutable std::mutex m_mutex;
    std::map<QString, Stream> m_published;
    std::map<QString, Stream> m_played;
};

Session::Session(Events events)
    : d(std::make_unique<Worker>(std::move(events)))
{}

Session::~Session()
{
    d->shutDown();
}

void Session::open(const QUrl &server,
                   const QString &room,
                   const QString &pin,
                   const QString &token)
{
    Worker *worker = d.get();
    worker->run([worker, server, room, pin, token] { worker->open(server, room, pin, token); });
}

void Session::publish(const QString &streamId, const CaptureSettings &settings, FrameSink preview)
{
    Worker *worker = d.get();
    worker->whenOpen([worker, streamId, settings, preview] {
        worker->publish(streamId, settings, preview);
    });
}

void Session::updateCapture(const QString &streamId, const CaptureSettings &settings)
{
    Worker *worker = d.get();
    worker->whenOpen([worker, streamId, settings] { worker->updateCapture(streamId, settings); });
}

void Session::unpublish(const QString &streamId)
{
    Worker *worker = d.get();
    worker->whenOpen([worker, streamId] { worker->unpublish(streamId); });
}

void Session::play(const QString &streamId, const PlaySettings &settings, FrameSink sink)
{
    Worker *worker = d.get();
    worker->whenOpen(
            [worker, streamId, settings, sink] { worker->play(streamId, settings, sink); });
}

void Session::updatePlay(const QString &streamId, const PlaySettings &settings)
{
    Worker *worker = d.get();
    worker->whenOpen([worker, streamId, settings] { worker->updatePlay(streamId, settings); });
}

void Session::stopPlay(const QString &streamId)
{
    Worker *worker = d.get();
    worker->whenOpen([worker, streamId] { worker->stopPlay(streamId); });
}

float Session::publishedLevel(const QString &streamId) const
{
    return d->read(
            d->m_published,
            streamId,
            [](const WebRtcPeer &peer) { return peer.sound().level(); },
            0.0f);
}

float Session::playedLevel(const QString &streamId) const
{
    return d->read(
            d->m_played,
            streamId,
            [](const WebRtcPeer &peer) { return peer.sound().level(); },
            0.0f);
}

double Session::playedFrequency(const QString &streamId) const
{
    return d->read(
            d->m_played,
            streamId,
            [](const WebRtcPeer &peer) { return peer.sound().frequency(); },
            0.0);
}

int grade(const Quality &quality)
{
    if (quality.lost)
        return 3;
    if (quality.packetLossRate < 0.01 && quality.rttMs < 100)
        return 0;
    if (quality.packetLossRate < 0.03 && quality.rttMs < 200)
        return 1;
    return quality.packetLossRate < 0.1 ? 2 : 3;
}

namespace {

Quality lostQuality()
{
    Quality quality;
    quality.lost = true;
    return quality;
}

} // namespace

Quality Session::publishQuality(const QString &streamId) const
{
    return d->read(
            d->m_published,
            streamId,
            [](const WebRtcPeer &peer) { return peer.quality(); },
            lostQuality());
}

Quality Session::playQuality(const QString &streamId) const
{
    return d->read(
            d->m_played,
            streamId,
            [](const WebRtcPeer &peer) { return peer.quality(); },
            lostQuality());
}

} // namespace MediaCore
