// The player objects over the media core: the stream a pull address names,
// played from the media room into the view given, its sound on the
// framework's speaker, and its status, errors, statistics and level told
// to the player callback on the framework's thread.

#include "darodukit.h"

#include <videosurface.h>

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

using Lock = std::lock_guard<std::mutex>;
using DaroduKit::callbackThread;
using DaroduKit::text;
using KitBase::Role;

// The player's errors and statuses.
enum Code {
    ServerUnreachable = 1001,
    Refused = 1002,
    NoSuchStream = 1003,
    NotPlayable = 1004,
    ConnectionLost = 1007,
    EndOfStream = 2002,
    FirstFrame = 2014,
};
// How often the level and the statistics are told while playing.
constexpr int levelPeriodMs = 300;
constexpr int statisticsEvery = 3;

int codeOf(MediaCore::Code code)
{
    switch (code) {
    case MediaCore::ServerUnreachable:
        return ServerUnreachable;
    case MediaCore::Refused:
        return Refused;
    case MediaCore::NoSuchStream:
        return NoSuchStream;
    default:
        return NotPlayable;
    }
}

void fillStatistics(VekMediaSdk::PlayMediaStatistics *statistics, const MediaCore::Quality &quality)
{
    std::memset(statistics, 0, sizeof(*statistics));
    statistics->audioBitrate = float(quality.audioKbps);
    statistics->videoBitrate = float(quality.videoKbps);
    statistics->videoFrameRate = float(quality.fps);
    // The media core tells one loss rate for the stream, in percent here.
    statistics->videoLost = uint32_t(quality.packetLossRate * 100);
    statistics->audioFrameRate = quality.audioKbps > 0 ? 50.0f : 0.0f;
}

/*
 * What the framework's thread and the streaming threads reach of a player:
 * its callback, its view and the playing session. The callback is called
 * under the lock, so that once replaced or released it is called no more;
 * the session is never ended under it.
 */
struct PlayerOutlet : std::enable_shared_from_this<PlayerOutlet>
{
    std::mutex mutex;
    VekMediaSdk::IPlayerCallback *callback = nullptr;
    QPointer<QWidget> view;
    std::shared_ptr<MediaCore::Session> session;
    QString streamId;
    // Bumped by every Play and Stop: what an earlier play raises is dropped.
    unsigned generation = 0;

    // The view the pictures go to now, for the stream's thread.
    QPointer<QWidget> shownView()
    {
        Lock lock(mutex);
        return view;
    }

    template<typename Call>
    void raise(unsigned playing, Call call)
    {
        std::weak_ptr<PlayerOutlet> outlet = weak_from_this();
        callbackThread().post([outlet, playing, call] {
            std::shared_ptr<PlayerOutlet> alive = outlet.lock();
            if (!alive)
                return;
            Lock lock(alive->mutex);
            if (alive->callback && alive->generation == playing)
                call(alive->callback);
        });
    }

    void raiseError(unsigned playing, int code)
    {
        raise(playing,
              [code](VekMediaSdk::IPlayerCallback *callback) { callback->OnPlayError(code); });
    }

    void raiseStatus(unsigned playing, int status)
    {
        raise(playing, [status](VekMediaSdk::IPlayerCallback *callback) {
            callback->OnPlayStatus(status, nullptr);
        });
    }

    // Tells the level, and every few times the statistics, while the play
    // goes on.
    void tellLevels(unsigned playing, int tick)
    {
        std::weak_ptr<PlayerOutlet> outlet = weak_from_this();
        callbackThread().postAfter(levelPeriodMs, [outlet, playing, tick] {
            std::shared_ptr<PlayerOutlet> alive = outlet.lock();
            if (!alive)
                return;
            std::shared_ptr<MediaCore::Session> session;
            QString streamId;
            {
                Lock lock(alive->mutex);
                if (alive->generation != playing)
                    return;
                session = alive->session;
                streamId = alive->streamId;
            }
            if (!session)
                return;
            const int level = qBound(0, int(session->playedLevel(streamId)), 100);
            const bool withStatistics = tick % statisticsEvery == 0;
            VekMediaSdk::PlayMediaStatistics statistics;
            if (withStatistics)
                fillStatistics(&statistics, session->playQuality(streamId));
            {
                Lock lock(alive->mutex);
                if (alive->generation == playing && alive->callback) {
                    alive->callback->OnPlayerRealTimeVolumeLevelChanged(level);
                    if (withStatistics)
                        alive->callback->OnPlayerStaticInfo(&statistics);
                }
            }
            // The last reference to an ended session may be this one.
            session.reset();
            alive->tellLevels(playing, tick + 1);
        });
    }
};

class LivePlayer final : public VekMediaSdk::ILivePlayer, public DaroduKit::OutputFollower
{
public:
    explicit LivePlayer(QWidget *view)
    {
        m_outlet->view = view;
        DaroduKit::objectMade();
        DaroduKit::follow(this);
    }

    void SetPlayerCallback(VekMediaSdk::IPlayerCallback *callback) override
    {
        call("SetPlayerCallback", Role{"callback", callback});
        Lock lock(m_outlet->mutex);
        m_outlet->callback = callback;
    }

    void MuteStreamAudio(bool mute) override
    {
        call("MuteStreamAudio", mute);
        m_audioMuted = mute;
        updatePlay();
    }

    void SetPos(void *view, int x, int y, int width, int height) override
    {
        call("SetPos", Role{"view", view}, x, y, width, height);
        QWidget *widget = static_cast<QWidget *>(view);
        QPointer<QWidget> old;
        {
            Lock lock(m_outlet->mutex);
            old = std::exchange(m_outlet->view, widget);
        }
        if (m_playing || !widget)
            KitBase::attachSurface(old, widget, surfaceContent());
        updatePlay();
    }

    void SetFillMode(int mode) override
    {
        // The surface fits the picture into its view whatever the mode.
        call("SetFillMode", mode);
    }

    void SetPullUrl(const char *url) override
    {
        call("SetPullUrl", url);
        m_url = text(url);
    }

    void ConfigurePlayer(int value) override
    {
        // Nothing of the player depends on it.
        call("ConfigurePlayer", value);
    }

    void Play() override
    {
        call("Play");
        stopPlaying();
        m_playing = true;
        const QPointer<QWidget> shown = view();
        KitBase::attachSurface(shown, shown, surfaceContent());
        startPlaying();
    }

    void Stop() override
    {
        call("Stop");
        m_playing = false;
        stopPlaying();
    }

    void GetStatistics(VekMediaSdk::PlayMediaStatistics *statistics) override
    {
        if (!statistics)
            return;
        std::shared_ptr<MediaCore::Session> session;
        QString streamId;
        {
            Lock lock(m_outlet->mutex);
            session = m_outlet->session;
            streamId = m_outlet->streamId;
        }
        fillStatistics(statistics, session ? session->playQuality(streamId) : MediaCore::Quality());
    }

    void Release() override
    {
        call("Release");
        DaroduKit::unfollow(this);
        m_playing = false;
        stopPlaying();
        {
            Lock lock(m_outlet->mutex);
            m_outlet->callback = nullptr;
        }
        KitBase::attachSurface(view(), nullptr, QString());
        DaroduKit::objectReleased();
        delete this;
    }

    void SetVolume(int volume) override
    {
        call("SetVolume", volume);
        m_volume = qBound(0, volume, 100);
        updatePlay();
    }

    // The speaker or its volume changed.
    void outputChanged() override { updatePlay(); }

private:
    ~LivePlayer() = default;

    template<typename... Args>
    void call(const char *operation, const Args &...args)
    {
        DaroduKit::record((QByteArray("Player.") + operation).constData(), args...);
    }

    QPointer<QWidget> view() const
    {
        Lock lock(m_outlet->mutex);
        return m_outlet->view;
    }

    QString surfaceContent() const
    {
        return QStringLiteral("stream ") + DaroduKit::streamOfUrl(m_url);
    }

    MediaCore::PlaySettings playSettings() const
    {
        MediaCore::PlaySettings settings = DaroduKit::outputSettings(m_volume);
        settings.audio = !m_audioMuted;
        settings.video = !view().isNull();
        return settings;
    }

    void startPlaying()
    {
        const QString streamId = DaroduKit::streamOfUrl(m_url);
        const DaroduKit::MediaRoom room = DaroduKit::mediaRoom();
        unsigned playing = 0;
        {
            Lock lock(m_outlet->mutex);
            playing = ++m_outlet->generation;
        }
        if (streamId.isEmpty()) {
            m_outlet->raiseError(playing, NoSuchStream);
            return;
        }
        if (room.address.isEmpty() || room.conference.isEmpty()) {
            std::fprintf(stderr,
                         "vekmediasdk: nowhere to play from: no media room server or conference\n");
            m_outlet->raiseError(playing, ServerUnreachable);
            return;
        }
        std::weak_ptr<PlayerOutlet> outlet = m_outlet;
        MediaCore::Events events;
        events.playing = [outlet, playing](const QString &, MediaCore::Code code, const QString &) {
            if (std::shared_ptr<PlayerOutlet> alive = outlet.lock(); alive && code != MediaCore::Ok)
                alive->raiseError(playing, codeOf(code));
        };
        events.firstFrame = [outlet, playing](const QString &) {
            if (std::shared_ptr<PlayerOutlet> alive = outlet.lock())
                alive->raiseStatus(playing, FirstFrame);
        };
        events.removed = [outlet, playing](const QString &) {
            if (std::shared_ptr<PlayerOutlet> alive = outlet.lock())
                alive->raiseStatus(playing, EndOfStream);
        };
        events.lost = [outlet, playing](const QString &) {
            if (std::shared_ptr<PlayerOutlet> alive = outlet.lock())
                alive->raiseError(playing, ConnectionLost);
        };
        auto session = std::make_shared<MediaCore::Session>(std::move(events));
        session->open(QUrl(room.address), room.conference, room.pin, room.token);
        MediaCore::PlaySettings settings = playSettings();
        settings.shownSize = [outlet] {
            std::shared_ptr<PlayerOutlet> alive = outlet.lock();
            return alive ? KitBase::shownSize(alive->shownView()) : QSize();
        };
        session->play(streamId, settings, [outlet](const QImage &frame) {
            if (std::shared_ptr<PlayerOutlet> alive = outlet.lock())
                KitBase::showFrame(alive->shownView(), frame);
        });
        m_played = playSettings();
        {
            Lock lock(m_outlet->mutex);
            m_outlet->session = session;
            m_outlet->streamId = streamId;
        }
        m_outlet->tellLevels(playing, 1);
    }

    void stopPlaying()
    {
        std::shared_ptr<MediaCore::Session> ending;
        {
            Lock lock(m_outlet->mutex);
            ending = std::move(m_outlet->session);
            ++m_outlet->generation;
        }
    }

    void updatePlay()
    {
        std::shared_ptr<MediaCore::Session> session;
        QString streamId;
        {
            Lock lock(m_outlet->mutex);
            session = m_outlet->session;
            streamId = m_outlet->streamId;
        }
        if (!session)
            return;
        const MediaCore::PlaySettings settings = playSettings();
        if (settings.speakerId == m_played.speakerId && settings.volume == m_played.volume
            && settings.audio == m_played.audio && settings.video == m_played.video)
            return;
        session->updatePlay(streamId, settings);
        m_played = settings;
    }

    const std::shared_ptr<PlayerOutlet> m_outlet = std::make_shared<PlayerOutlet>();
    QString m_url;
    bool m_playing = false;
    bool m_audioMuted = false;
    int m_volume = 100;
    // What the session plays with.
    MediaCore::PlaySettings m_played;
};

} // namespace

namespace DaroduKit {

VekMediaSdk::ILivePlayer *makePlayer(void *view, int, int, int, int)
{
    return new LivePlayer(static_cast<QWidget *>(view));
}

} // namespace DaroduKit
