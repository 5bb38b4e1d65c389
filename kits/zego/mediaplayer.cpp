// The kit's media players: a file that exists plays for its duration (10 s
// unless a test says otherwise), with generated frames for the video
// receiver; the events and frames come from the kit's thread.

#include "kitcore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

using namespace ZegoKit;
using namespace ZEGO::MEDIAPLAYER;

namespace {

constexpr long long defaultDurationMs = 10000;
constexpr int frameIntervalMs = 66;

using Lock = std::lock_guard<std::mutex>;

struct Player
{
    QString path;
    bool repeat = false;
    bool playing = false;
    bool paused = false;
    long long durationMs = 0;
    long long positionMs = 0; // at sinceMs
    qint64 sinceMs = 0;       // wall time of positionMs while playing
    unsigned generation = 0;  // of the run the frame ticks belong to
    int pixelFormat = AVE::PIXEL_FORMAT_BGRA32;
    QPointer<QWidget> view;

    long long position() const
    {
        if (!playing || paused)
            return positionMs;
        return qMin(durationMs, positionMs + (QDateTime::currentMSecsSinceEpoch() - sinceMs));
    }
};

Player players[ZEGO_MEDIAPLAYER_INDEX_COUNT];
std::atomic<IZegoMediaPlayerVideoDataWithIndexCallback *>
        videoReceivers[ZEGO_MEDIAPLAYER_INDEX_COUNT] = {};
// Held by the kit's thread while it calls a player's receivers, so that a
// receiver replaced from another thread is no longer called once the
// replacing call returns (its owner may delete it right after).
std::recursive_mutex deliveries[ZEGO_MEDIAPLAYER_INDEX_COUNT];

// After a receiver of the player was replaced: waits out a call into the old
// one that the kit's thread may be making.
void awaitDeliveries(int index)
{
    std::lock_guard<std::recursive_mutex> barrier(deliveries[index]);
}

bool valid(int index)
{
    return index >= 0 && index < ZEGO_MEDIAPLAYER_INDEX_COUNT;
}

void raiseEvent(int index, std::function<void(IZegoMediaPlayerEventWithIndexCallback *)> call)
{
    Kit::instance().thread.post([index, call = std::move(call)] {
        std::lock_guard<std::recursive_mutex> delivering(deliveries[index]);
        if (auto *events = Kit::instance().playerEvents[index].load())
            call(events);
    });
}

// Kit thread: one frame of a run, then the next, until the run ends.
void tick(int index, unsigned generation)
{
    Kit &k = Kit::instance();
    bool ended = false;
    bool sendFrame = false;
    {
        Lock lock(k.mutex);
        Player &player = players[index];
        if (player.generation != generation || !player.playing)
            return;
        if (player.position() >= player.durationMs) {
            if (player.repeat) {
                player.positionMs = 0;
                player.sinceMs = QDateTime::currentMSecsSinceEpoch();
            } else {
                player.playing = false;
                player.positionMs = player.durationMs;
                ended = true;
            }
        }
        sendFrame = !ended && !player.paused;
    }
    std::lock_guard<std::recursive_mutex> delivering(deliveries[index]);
    if (ended) {
        if (auto *events = k.playerEvents[index].load())
            events->OnPlayEnd(index);
        return;
    }
    IZegoMediaPlayerVideoDataWithIndexCallback *receiver = videoReceivers[index].load();
    if (sendFrame && receiver) {
        QImage frame(320, 180, QImage::Format_ARGB32); // BGRA bytes in memory
        frame.fill(QColor::fromHsv(int(QDateTime::currentMSecsSinceEpoch() / 20 % 360), 200, 200));
        ZegoMediaPlayerVideoDataFormat format;
        format.width = frame.width();
        format.height = frame.height();
        format.strides[0] = frame.bytesPerLine();
        format.pixelFormat = AVE::PIXEL_FORMAT_BGRA32;
        receiver->OnPlayVideoData(reinterpret_cast<const char *>(frame.constBits()),
                                  int(frame.sizeInBytes()),
                                  format,
                                  index);
    }
    k.thread.postAfter(frameIntervalMs, [index, generation] { tick(index, generation); });
}

} // namespace

namespace ZegoKit {

void stopAllMediaPlayers()
{
    Lock lock(Kit::instance().mutex);
    for (Player &player : players) {
        player.playing = false;
        ++player.generation;
    }
}

} // namespace ZegoKit

namespace ZEGO {
namespace MEDIAPLAYER {

void InitWithType(ZegoMediaPlayerType type, int index)
{
    record("InitWithType", int(type), index);
}

void SetEventWithIndexCallback(IZegoMediaPlayerEventWithIndexCallback *callback, int index)
{
    record("SetEventWithIndexCallback", Role{"callback", callback}, index);
    if (!valid(index))
        return;
    Kit::instance().playerEvents[index] = callback;
    awaitDeliveries(index);
}

void SetVideoDataWithIndexCallback(IZegoMediaPlayerVideoDataWithIndexCallback *callback,
                                   int format,
                                   int index)
{
    record("SetVideoDataWithIndexCallback", Role{"callback", callback}, format, index);
    if (!valid(index))
        return;
    videoReceivers[index] = callback;
    awaitDeliveries(index);
    Lock lock(Kit::instance().mutex);
    players[index].pixelFormat = format;
}

void Start(const char *path, bool repeat, int index)
{
    record("Start", path, repeat, index);
    if (!valid(index))
        return;
    Kit &k = Kit::instance();
    const QString file = path ? QString::fromUtf8(path) : QString();
    const long long duration
            = k.scriptedReturn(QStringLiteral("GetDuration"), defaultDurationMs).toLongLong();
    unsigned generation = 0;
    const bool exists = QFileInfo(file).isFile();
    {
        Lock lock(k.mutex);
        Player &player = players[index];
        player.path = file;
        player.repeat = repeat;
        player.playing = exists;
        player.paused = false;
        player.durationMs = exists ? duration : 0;
        player.positionMs = 0;
        player.sinceMs = QDateTime::currentMSecsSinceEpoch();
        generation = ++player.generation;
    }
    if (!exists) {
        raiseEvent(index, [index](IZegoMediaPlayerEventWithIndexCallback *cb) {
            cb->OnPlayError(-1, index);
        });
        return;
    }
    raiseEvent(index, [index](IZegoMediaPlayerEventWithIndexCallback *cb) {
        cb->OnPlayStart(index);
        cb->OnAudioBegin(index);
        cb->OnVideoBegin(index);
    });
    k.thread.post([index, generation] { tick(index, generation); });
}

void Stop(int index)
{
    record("Stop", index);
    if (!valid(index))
        return;
    bool wasPlaying = false;
    {
        Lock lock(Kit::instance().mutex);
        wasPlaying = std::exchange(players[index].playing, false);
        players[index].positionMs = 0;
        ++players[index].generation;
    }
    if (wasPlaying)
        raiseEvent(index,
                   [index](IZegoMediaPlayerEventWithIndexCallback *cb) { cb->OnPlayStop(index); });
}

void Pause(int index)
{
    record("Pause", index);
    if (!valid(index))
        return;
    {
        Lock lock(Kit::instance().mutex);
        Player &player = players[index];
        if (!player.playing || player.paused)
            return;
        player.positionMs = player.position();
        player.paused = true;
    }
    raiseEvent(index,
               [index](IZegoMediaPlayerEventWithIndexCallback *cb) { cb->OnPlayPause(index); });
}

void Resume(int index)
{
    record("Resume", index);
    if (!valid(index))
        return;
    {
        Lock lock(Kit::instance().mutex);
        Player &player = players[index];
        if (!player.playing || !player.paused)
            return;
        player.paused = false;
        player.sinceMs = QDateTime::currentMSecsSinceEpoch();
    }
    raiseEvent(index,
               [index](IZegoMediaPlayerEventWithIndexCallback *cb) { cb->OnPlayResume(index); });
}

void SeekTo(long long timestamp, int index)
{
    record("SeekTo", timestamp, index);
    if (!valid(index))
        return;
    int code = 0;
    {
        Lock lock(Kit::instance().mutex);
        Player &player = players[index];
        if (!player.playing || timestamp < 0 || timestamp > player.durationMs) {
            code = -1;
        } else {
            player.positionMs = timestamp;
            player.sinceMs = QDateTime::currentMSecsSinceEpoch();
        }
    }
    raiseEvent(index, [code, timestamp, index](IZegoMediaPlayerEventWithIndexCallback *cb) {
        cb->OnSeekComplete(code, long(timestamp), index);
    });
}

void SetVolume(int volume, int index)
{
    record("SetVolume", volume, index);
}

void SetView(void *view, int index)
{
    record("SetView", Role{"view", view}, index);
    if (!valid(index))
        return;
    auto *widget = static_cast<QWidget *>(view);
    Lock lock(Kit::instance().mutex);
    attachSurface(players[index].view, widget, QStringLiteral("media player %1").arg(index));
    players[index].view = widget;
}

long long GetDuration(int index)
{
    record("GetDuration", index);
    if (!valid(index))
        return 0;
    Lock lock(Kit::instance().mutex);
    return players[index].durationMs;
}

long long GetCurrentDuration(int index)
{
    record("GetCurrentDuration", index);
    if (!valid(index))
        return 0;
    Lock lock(Kit::instance().mutex);
    return players[index].position();
}

} // namespace MEDIAPLAYER
} // namespace ZEGO
