// The kit's main channel and play channels over the media core: a session
// with the media room server per channel login, the camera and microphone
// published as the main channel's stream, and played streams drawn into
// their views. The core's events are handed to the kit's thread before
// they touch the kit.

#include "kitcore.h"
#include "zegokittest.h"

#include <localcamera.h>

#include <QHash>
#include <QUrl>
#include <QVector>

#include <atomic>
#include <memory>

using namespace ZegoKit;

namespace {

using Lock = std::lock_guard<std::mutex>;

// Which session the quality reports belong to: kit thread only.
unsigned sessionGeneration = 0;

// A lost session is opened again after a pause that grows with each
// attempt the room server does not answer: kit thread only.
const int kFirstReopenPauseMs = 1000;
const int kLongestReopenPauseMs = 4000;
bool reopening = false;
int reopenPauseMs = kFirstReopenPauseMs;

// Answers waited for, by stream id: kit thread only.
QHash<QString, std::function<void(int)>> publishAnswers;
QHash<QString, std::function<void(int)>> playAnswers;

int kitCode(MediaCore::Code code)
{
    switch (code) {
    case MediaCore::Ok:
        return 0;
    case MediaCore::Refused:
        return ZegoKitTest::ErrorPlayForbid;
    case MediaCore::NoSuchStream:
        return ZegoKitTest::ErrorPlayStreamNotExist;
    case MediaCore::ServerUnreachable:
    case MediaCore::NegotiationFailed:
    case MediaCore::PipelineFailed:
        break;
    }
    return ZegoKitTest::ErrorMediaServerNetwork;
}

void answer(QHash<QString, std::function<void(int)>> &answers, const QString &streamId, int code)
{
    if (std::function<void(int)> answered = answers.take(streamId))
        answered(code);
}

// A played stream's first picture, as the kit tells it.
void raiseFirstFrame(const QString &streamId)
{
    const QByteArray id = streamId.toUtf8();
    if (ZEGO::AV::IZegoLiveCallback2 *callback = Kit::instance().live.load()) {
        callback->OnRecvRemoteVideoFirstFrame(id.constData());
        callback->OnRenderRemoteVideoFirstFrame(id.constData());
    }
}

// A played stream ended by its publisher: playing it fails from now on.
void raiseRemoved(const QString &streamId)
{
    QByteArray user;
    QByteArray channel;
    {
        Lock lock(Kit::instance().mutex);
        bool played = false;
        for (auto it = Kit::instance().played.begin(); it != Kit::instance().played.end();) {
            if (it->streamId == streamId) {
                it = Kit::instance().played.erase(it);
                played = true;
            } else {
                ++it;
            }
        }
        if (!played)
            return;
        user = Kit::instance().userId.toUtf8();
        channel = Kit::instance().channelId.toUtf8();
    }
    if (ZEGO::AV::IZegoLiveCallback2 *callback = Kit::instance().live.load())
        callback->OnPlayStateUpdate(user.constData(),
                                    channel.constData(),
                                    unsigned(ZegoKitTest::ErrorPlayStreamNotExist),
                                    streamId.toUtf8().constData());
}

MediaCore::Events mediaEvents(bool reopened)
{
    MediaCore::Events events;
    events.published = [](const QString &streamId, MediaCore::Code code, const QString &) {
        Kit::instance().thread.post(
                [streamId, code] { answer(publishAnswers, streamId, kitCode(code)); });
    };
    events.playing = [](const QString &streamId, MediaCore::Code code, const QString &) {
        Kit::instance().thread.post(
                [streamId, code] { answer(playAnswers, streamId, kitCode(code)); });
    };
    events.firstFrame = [](const QString &streamId) {
        Kit::instance().thread.post([streamId] { raiseFirstFrame(streamId); });
    };
    events.removed = [](const QString &streamId) {
        Kit::instance().thread.post([streamId] { raiseRemoved(streamId); });
    };
    // A room server that never answered is as lost as one that went.
    events.opened = [reopened](MediaCore::Code code) {
        if (code != MediaCore::Ok)
            Kit::instance().thread.post(
                    [] { mediaServerLost(QStringLiteral("it does not answer")); });
        else if (reopened)
            Kit::instance().thread.post([] {
                reopening = false;
                reopenPauseMs = kFirstReopenPauseMs;
                mediaServerBack();
            });
    };
    events.lost = [](const QString &reason) {
        Kit::instance().thread.post([reason] { mediaServerLost(reason); });
    };
    return events;
}

int lostOf255(const MediaCore::Quality &quality)
{
    return qBound(0, int(quality.packetLossRate * 255), 255);
}

// Tells the quality of the main channel's stream, once its publish has
// begun: a stream without a session (the room server's connection is lost)
// is told lost. One still on its way to the room server is not told: it is
// not lost, there is just nothing to measure yet.
void tellPublishQuality()
{
    QString streamId;
    MediaCore::Quality quality;
    quality.lost = true;
    {
        Lock lock(Kit::instance().mutex);
        const PublishedStream main = Kit::instance().published.value(ZEGO::AV::PUBLISH_CHN_MAIN);
        if (main.begun)
            streamId = main.streamId;
        if (!streamId.isEmpty() && Kit::instance().media)
            quality = Kit::instance().media->publishQuality(streamId);
    }
    ZEGO::AV::IZegoLiveCallback2 *callback = Kit::instance().live.load();
    if (streamId.isEmpty() || !callback)
        return;
    ZEGO::AV::PublishQuality told{};
    told.cfps = told.vencFps = told.fps = quality.fps;
    told.kbps = quality.videoKbps;
    told.rtt = quality.rttMs;
    told.pktLostRate = lostOf255(quality);
    told.quality = MediaCore::grade(quality);
    told.width = quality.width;
    told.height = quality.height;
    callback->OnPublishQualityUpdate(
            streamId.toUtf8().constData(), told, 0, ZEGO::AV::PUBLISH_CHN_MAIN);
}

// The main stream's quality at its cycle, while the session lasts.
void reportPublishQuality(unsigned generation)
{
    if (generation != sessionGeneration)
        return;
    int cycleMs = 0;
    {
        Lock lock(Kit::instance().mutex);
        if (!Kit::instance().media)
            return;
        cycleMs = Kit::instance().publishQualityCycleMs;
    }
    tellPublishQuality();
    Kit::instance().thread.postAfter(cycleMs, [generation] { reportPublishQuality(generation); });
}

void reportPlayQuality(unsigned generation)
{
    if (generation != sessionGeneration)
        return;
    QList<QPair<QString, MediaCore::Quality>> qualities;
    int cycleMs = 0;
    {
        Lock lock(Kit::instance().mutex);
        if (!Kit::instance().media)
            return;
        cycleMs = Kit::instance().playQualityCycleMs;
        for (const PlayedStream &stream : qAsConst(Kit::instance().played))
            qualities.append(
                    {stream.streamId, Kit::instance().media->playQuality(stream.streamId)});
    }
    if (ZEGO::AV::IZegoLiveCallback2 *callback = Kit::instance().live.load()) {
        for (const auto &played : qAsConst(qualities)) {
            const MediaCore::Quality &quality = played.second;
            ZEGO::AV::PlayQuality told{};
            told.fps = told.vrndFps = quality.fps;
            told.kbps = quality.videoKbps;
            told.rtt = quality.rttMs;
            told.pktLostRate = lostOf255(quality);
            told.quality = MediaCore::grade(quality);
            told.width = quality.width;
            told.height = quality.height;
            callback->OnPlayQulityUpdate(played.first.toUtf8().constData(), told);
        }
    }
    Kit::instance().thread.postAfter(cycleMs, [generation] { reportPlayQuality(generation); });
}

MediaCore::PlaySettings playSettings(const PlayedStream &stream)
{
    MediaCore::PlaySettings settings;
    settings.speakerId = Kit::instance().speakerId.isEmpty()
                                 ? QString::fromLatin1(MediaCore::SilentSpeakerId)
                                 : Kit::instance().speakerId;
    settings.volume = Kit::instance().playVolume;
    settings.audio = stream.audio;
    settings.video = stream.video;
    return settings;
}

} // namespace

namespace ZegoKit {

bool mediaInUse()
{
    Lock lock(Kit::instance().mutex);
    return Kit::instance().media != nullptr;
}

bool mediaNamed()
{
    Lock lock(Kit::instance().mutex);
    return !Kit::instance().videoServer.isEmpty();
}

} // namespace ZegoKit

namespace {

void openSession(bool reopened)
{
    Kit &k = Kit::instance();
    auto session = std::make_unique<MediaCore::Session>(mediaEvents(reopened));
    Lock lock(k.mutex);
    if (k.videoServer.isEmpty() || k.media)
        return;
    session->open(QUrl(k.videoServer), k.channelId, k.videoPin, k.videoToken);
    k.media = std::move(session);
    const unsigned generation = ++sessionGeneration;
    k.thread.postAfter(k.publishQualityCycleMs, [generation] { reportPublishQuality(generation); });
    k.thread.postAfter(k.playQualityCycleMs, [generation] { reportPlayQuality(generation); });
}

void endSession()
{
    std::unique_ptr<MediaCore::Session> session;
    {
        Lock lock(Kit::instance().mutex);
        session = std::move(Kit::instance().media);
    }
    // Outside the lock: the session's streams take it to find their views
    // until they have stopped.
    session.reset();
    ++sessionGeneration;
    for (auto *answers : {&publishAnswers, &playAnswers}) {
        const QStringList waiting = answers->keys();
        for (const QString &streamId : waiting)
            answer(*answers, streamId, ZegoKitTest::ErrorMediaServerNetwork);
    }
}

// While the room is not left and no new session was opened meanwhile.
void reopenMedia()
{
    {
        Lock lock(Kit::instance().mutex);
        if (!reopening || Kit::instance().media || Kit::instance().channelId.isEmpty()) {
            reopening = false;
            return;
        }
    }
    openSession(true);
}

} // namespace

namespace ZegoKit {

void openMedia()
{
    reopening = false;
    openSession(false);
}

void closeMedia()
{
    reopening = false;
    endSession();
    updatePreviewCamera();
}

bool loseMedia()
{
    endSession();
    updatePreviewCamera();
    const bool first = !reopening;
    if (first)
        reopenPauseMs = kFirstReopenPauseMs;
    reopening = true;
    // Said at once: the next report comes only from a session that opens.
    if (first)
        tellPublishQuality();
    Kit::instance().thread.postAfter(reopenPauseMs, reopenMedia);
    reopenPauseMs = qMin(reopenPauseMs * 2, kLongestReopenPauseMs);
    return first;
}

// The session's pictures for the view the kit keeps for them now.
template<typename View>
MediaCore::FrameSink drawingInto(View currentView)
{
    return [currentView](const QImage &frame) {
        QPointer<QWidget> view;
        {
            Lock lock(Kit::instance().mutex);
            view = currentView();
        }
        showFrame(view, frame);
    };
}

// Runs start with the session under the kit's lock, the answer kept for
// the session's reply; without a session, answers at once (outside the
// lock, since answers take it).
template<typename Start>
void startWithSession(QHash<QString, std::function<void(int)>> &answers,
                      const QString &streamId,
                      std::function<void(int)> answered,
                      Start start)
{
    {
        Lock lock(Kit::instance().mutex);
        if (Kit::instance().media) {
            answers.insert(streamId, std::move(answered));
            start(*Kit::instance().media);
            return;
        }
    }
    answered(ZegoKitTest::ErrorNotLogin);
}

// The main channel's preview while it is shown: under the kit's lock.
QPointer<QWidget> mainPreview()
{
    return Kit::instance().previewing.value(ZEGO::AV::PUBLISH_CHN_MAIN)
                   ? Kit::instance().previewViews.value(ZEGO::AV::PUBLISH_CHN_MAIN)
                   : QPointer<QWidget>();
}

// A shared screen's stream: its pictures scaled to 720p.
MediaCore::CaptureSettings auxSettings()
{
    MediaCore::CaptureSettings settings;
    settings.pictures = Kit::instance().auxPictures;
    settings.microphoneOn = false;
    settings.width = 1280;
    settings.height = 720;
    settings.fps = 15;
    settings.videoBitrateBps = 1500000;
    return settings;
}

// What a channel's publish captures: shown by its preview, and handed on to
// the mixes that relay the channel.
MediaCore::FrameSink capturedBy(int channel, MediaCore::FrameSink preview)
{
    return [channel, preview](const QImage &frame) {
        if (preview)
            preview(frame);
        QVector<std::shared_ptr<MediaCore::PictureFeed>> relays;
        {
            Lock lock(Kit::instance().mutex);
            for (const MixRelay &relay : qAsConst(Kit::instance().mixRelays)) {
                if (relay.channel == channel)
                    relays.append(relay.pictures);
            }
        }
        for (const std::shared_ptr<MediaCore::PictureFeed> &pictures : qAsConst(relays))
            pictures->push(frame);
    };
}

// The main capture, its preview's pictures at the preview's size while no
// mix relays the channel (a mix sends the channel's pictures on at the
// stream's own size). Under the kit's lock.
MediaCore::CaptureSettings previewedCapture(int channel)
{
    MediaCore::CaptureSettings settings = Kit::instance().capture;
    settings.previewShownSize = [channel] {
        QPointer<QWidget> view;
        {
            Lock lock(Kit::instance().mutex);
            for (const MixRelay &relay : qAsConst(Kit::instance().mixRelays)) {
                if (relay.channel == channel)
                    return QSize();
            }
            view = mainPreview();
        }
        return KitBase::shownSize(view);
    };
    return settings;
}

// A mix's stream, under the kit's lock: the relayed channel's settings, its
// pictures the channel's own capture, which carry their capture time
// already. Its sound is the microphone's again: a sound server records one
// source for any number of streams, unlike a camera.
MediaCore::CaptureSettings mixSettings(const MixRelay &relay)
{
    MediaCore::CaptureSettings settings
            = relay.channel == ZEGO::AV::PUBLISH_CHN_MAIN ? Kit::instance().capture : auxSettings();
    settings.pictures = relay.pictures;
    settings.stampTime = false;
    return settings;
}

void publishMedia(int channel, const QString &streamId, std::function<void(int)> answered)
{
    const bool main = channel == ZEGO::AV::PUBLISH_CHN_MAIN;
    // The camera goes over to the session.
    if (main)
        updatePreviewCamera();
    startWithSession(publishAnswers, streamId, std::move(answered), [&](MediaCore::Session &media) {
        if (main)
            media.publish(streamId,
                          previewedCapture(channel),
                          capturedBy(channel, drawingInto(mainPreview)));
        else
            media.publish(streamId, auxSettings(), capturedBy(channel, {}));
    });
}

void publishMixMedia(const MixRelay &relay, std::function<void(int)> answered)
{
    startWithSession(
            publishAnswers, relay.streamId, std::move(answered), [&](MediaCore::Session &media) {
                media.publish(relay.streamId, mixSettings(relay), {});
            });
}

void unpublishMedia(const QString &streamId)
{
    publishAnswers.remove(streamId);
    {
        Lock lock(Kit::instance().mutex);
        if (Kit::instance().media)
            Kit::instance().media->unpublish(streamId);
    }
    updatePreviewCamera();
}

QPointer<QWidget> playView(int playChannel)
{
    return Kit::instance().playViews.value(playChannel);
}

// A played stream's pictures for its view; its size is told when the first
// picture comes and whenever it changes.
MediaCore::FrameSink playedInto(int playChannel, const QString &streamId)
{
    MediaCore::FrameSink draw = drawingInto([playChannel] { return playView(playChannel); });
    auto size = std::make_shared<std::atomic<quint64>>(0);
    return [draw, size, streamId](const QImage &frame) {
        const QSize streamSize = MediaCore::streamSizeOf(frame);
        const int width = streamSize.width();
        const int height = streamSize.height();
        const quint64 now = quint64(quint32(width)) << 32 | quint32(height);
        if (size->exchange(now) != now)
            Kit::instance().thread.post([streamId, width, height] {
                if (ZEGO::AV::IZegoLiveCallback2 *callback = Kit::instance().live.load())
                    callback->OnVideoSizeChanged(streamId.toUtf8().constData(), width, height);
            });
        draw(frame);
    };
}

void playMedia(int playChannel, const QString &streamId, std::function<void(int)> answered)
{
    startWithSession(playAnswers, streamId, std::move(answered), [&](MediaCore::Session &media) {
        MediaCore::PlaySettings settings = playSettings(Kit::instance().played.value(playChannel));
        settings.shownSize = [playChannel] {
            QPointer<QWidget> view;
            {
                Lock lock(Kit::instance().mutex);
                view = playView(playChannel);
            }
            return KitBase::shownSize(view);
        };
        media.play(streamId, settings, playedInto(playChannel, streamId));
    });
}

void stopPlayMedia(const QString &streamId)
{
    Kit::instance().thread.post([streamId] { playAnswers.remove(streamId); });
    Lock lock(Kit::instance().mutex);
    if (Kit::instance().media)
        Kit::instance().media->stopPlay(streamId);
}

void captureChanged()
{
    Kit &k = Kit::instance();
    k.thread.post(updatePreviewCamera);
    Lock lock(k.mutex);
    const auto published = k.published.constFind(ZEGO::AV::PUBLISH_CHN_MAIN);
    if (!k.media || published == k.published.cend())
        return;
    k.media->updateCapture(published->streamId, k.capture);
    for (const MixRelay &relay : qAsConst(k.mixRelays)) {
        if (relay.channel == ZEGO::AV::PUBLISH_CHN_MAIN)
            k.media->updateCapture(relay.streamId, mixSettings(relay));
    }
}

namespace {

// The camera the preview shows while the session does not capture it, and
// the settings it was started with: kit thread only.
std::unique_ptr<MediaCore::LocalCapture> previewCamera;
MediaCore::CaptureSettings previewSettings;

bool sameCamera(const MediaCore::CaptureSettings &a, const MediaCore::CaptureSettings &b)
{
    return a.cameraId == b.cameraId && a.width == b.width && a.height == b.height && a.fps == b.fps
           && a.generatedColour == b.generatedColour;
}

} // namespace

void updatePreviewCamera()
{
    Kit &k = Kit::instance();
    MediaCore::CaptureSettings settings;
    bool needed = false;
    {
        Lock lock(k.mutex);
        settings = k.capture;
        // The session's publication shows its own capture in the preview;
        // an external device of the channel gives the pictures itself.
        const bool sessionCaptures = k.media && k.published.contains(ZEGO::AV::PUBLISH_CHN_MAIN);
        needed = k.running && k.previewing.value(ZEGO::AV::PUBLISH_CHN_MAIN) && settings.cameraOn
                 && !sessionCaptures && !k.factories.value(ZEGO::AV::PUBLISH_CHN_MAIN);
    }
    if (previewCamera && (!needed || !sameCamera(settings, previewSettings)))
        previewCamera.reset(); // outside the lock: its last picture may wait for it
    if (!needed || previewCamera)
        return;
    QString error;
    previewCamera = KitBase::startCamera(settings, drawingInto(mainPreview), &error);
    if (!previewCamera)
        qWarning("the preview's camera does not start: %s", qPrintable(error));
    previewSettings = settings;
}

void stopPreviewCamera()
{
    previewCamera.reset();
}

void playChanged()
{
    Kit &k = Kit::instance();
    Lock lock(k.mutex);
    if (!k.media)
        return;
    for (const PlayedStream &stream : qAsConst(k.played))
        k.media->updatePlay(stream.streamId, playSettings(stream));
}

float mediaPlayedLevel(const QString &streamId)
{
    Lock lock(Kit::instance().mutex);
    return Kit::instance().media ? Kit::instance().media->playedLevel(streamId) : 0.0f;
}

float mediaCaptureLevel(const QString &streamId)
{
    Lock lock(Kit::instance().mutex);
    return Kit::instance().media ? Kit::instance().media->publishedLevel(streamId) : 0.0f;
}

} // namespace ZegoKit
