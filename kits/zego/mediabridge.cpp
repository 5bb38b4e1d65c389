// The kit's main channel and play channels over the media core: a session
// with the media room server per channel login, the camera and microphone
// published as the main channel's stream, and played streams drawn into
// their views. The core's events are handed to the kit's thread before
// they touch the kit.

#include "kitcore.h"
#include "zegokittest.h"

#include <QHash>
#include <QUrl>

using namespace ZegoKit;

namespace {

using Lock = std::lock_guard<std::mutex>;

Kit &kit()
{
    return Kit::instance();
}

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
    if (ZEGO::AV::IZegoLiveCallback2 *callback = kit().live.load()) {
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
        Lock lock(kit().mutex);
        bool played = false;
        for (auto it = kit().played.begin(); it != kit().played.end();) {
            if (it->streamId == streamId) {
                setSurfaceRunning(kit().playViews.value(it.key()), false);
                it = kit().played.erase(it);
                played = true;
            } else {
                ++it;
            }
        }
        if (!played)
            return;
        user = kit().userId.toUtf8();
        channel = kit().channelId.toUtf8();
    }
    if (ZEGO::AV::IZegoLiveCallback2 *callback = kit().live.load())
        callback->OnPlayStateUpdate(user.constData(),
                                    channel.constData(),
                                    unsigned(ZegoKitTest::ErrorPlayStreamNotExist),
                                    streamId.toUtf8().constData());
}

MediaCore::Events mediaEvents()
{
    MediaCore::Events events;
    events.published = [](const QString &streamId, MediaCore::Code code, const QString &) {
        kit().thread.post([streamId, code] { answer(publishAnswers, streamId, kitCode(code)); });
    };
    events.playing = [](const QString &streamId, MediaCore::Code code, const QString &) {
        kit().thread.post([streamId, code] { answer(playAnswers, streamId, kitCode(code)); });
    };
    events.firstFrame = [](const QString &streamId) {
        kit().thread.post([streamId] { raiseFirstFrame(streamId); });
    };
    events.removed = [](const QString &streamId) {
        kit().thread.post([streamId] { raiseRemoved(streamId); });
    };
    return events;
}

MediaCore::PlaySettings playSettings(const PlayedStream &stream)
{
    MediaCore::PlaySettings settings;
    settings.speakerId = kit().speakerId.isEmpty() ? QString::fromLatin1(MediaCore::SilentSpeakerId)
                                                   : kit().speakerId;
    settings.volume = kit().playVolume;
    settings.audio = stream.audio;
    settings.video = stream.video;
    return settings;
}

} // namespace

namespace ZegoKit {

bool mediaInUse()
{
    Lock lock(kit().mutex);
    return kit().media != nullptr;
}

void openMedia()
{
    Kit &k = kit();
    auto session = std::make_unique<MediaCore::Session>(mediaEvents());
    Lock lock(k.mutex);
    if (k.videoServer.isEmpty() || k.media)
        return;
    session->open(QUrl(k.videoServer), k.channelId, k.videoPin, k.videoToken);
    k.media = std::move(session);
}

void closeMedia()
{
    std::unique_ptr<MediaCore::Session> session;
    {
        Lock lock(kit().mutex);
        session = std::move(kit().media);
    }
    // Outside the lock: the session's streams take it to find their views
    // until they have stopped.
    session.reset();
    for (auto *answers : {&publishAnswers, &playAnswers}) {
        const QStringList waiting = answers->keys();
        for (const QString &streamId : waiting)
            answer(*answers, streamId, ZegoKitTest::ErrorMediaServerNetwork);
    }
}

void publishMedia(const QString &streamId, std::function<void(int)> answered)
{
    Kit &k = kit();
    Lock lock(k.mutex);
    if (!k.media) {
        answered(ZegoKitTest::ErrorNotLogin);
        return;
    }
    publishAnswers.insert(streamId, std::move(answered));
    k.media->publish(streamId, k.capture, [](const QImage &frame) {
        QPointer<QWidget> view;
        {
            Lock lock(kit().mutex);
            if (kit().previewing.value(ZEGO::AV::PUBLISH_CHN_MAIN))
                view = kit().previewViews.value(ZEGO::AV::PUBLISH_CHN_MAIN);
        }
        showFrame(view, frame);
    });
}

void unpublishMedia(const QString &streamId)
{
    publishAnswers.remove(streamId);
    Lock lock(kit().mutex);
    if (kit().media)
        kit().media->unpublish(streamId);
}

void playMedia(int playChannel, const QString &streamId, std::function<void(int)> answered)
{
    Kit &k = kit();
    Lock lock(k.mutex);
    if (!k.media) {
        answered(ZegoKitTest::ErrorNotLogin);
        return;
    }
    playAnswers.insert(streamId, std::move(answered));
    k.media->play(streamId,
                  playSettings(k.played.value(playChannel)),
                  [playChannel](const QImage &frame) {
                      QPointer<QWidget> view;
                      {
                          Lock lock(kit().mutex);
                          view = kit().playViews.value(playChannel);
                      }
                      showFrame(view, frame);
                  });
}

void stopPlayMedia(const QString &streamId)
{
    kit().thread.post([streamId] { playAnswers.remove(streamId); });
    Lock lock(kit().mutex);
    if (kit().media)
        kit().media->stopPlay(streamId);
}

void captureChanged()
{
    Kit &k = kit();
    Lock lock(k.mutex);
    const auto published = k.published.constFind(ZEGO::AV::PUBLISH_CHN_MAIN);
    if (k.media && published != k.published.cend())
        k.media->updateCapture(published->streamId, k.capture);
}

void playChanged()
{
    Kit &k = kit();
    Lock lock(k.mutex);
    if (!k.media)
        return;
    for (const PlayedStream &stream : qAsConst(k.played))
        k.media->updatePlay(stream.streamId, playSettings(stream));
}

float mediaPlayedLevel(const QString &streamId)
{
    Lock lock(kit().mutex);
    return kit().media ? kit().media->playedLevel(streamId) : 0.0f;
}

float mediaCaptureLevel(const QString &streamId)
{
    Lock lock(kit().mutex);
    return kit().media ? kit().media->publishedLevel(streamId) : 0.0f;
}

} // namespace ZegoKit
