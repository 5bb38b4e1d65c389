// The room's other users and media: the room list on the class's broker,
// which raises the remote users' events, and one media-core session with
// the media room server, which publishes the camera and microphone as the
// user's main stream and plays the others' into their remote views, and
// whose meters and statistics give the voice levels, network grades and
// figures told while in the room. GUI thread; the broker's and the media
// core's events are handed over to it.

#include "trtckit.h"
#include "trtckitroom.h"
#include "trtckittest.h"

#include <generatedmedia.h>
#include <mediacore.h>
#include <roomlink.h>
#include <videosurface.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QSize>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>

using TRtcKit::raiseLater;

namespace {

using Lock = std::lock_guard<std::mutex>;

// What a main stream carries, as its number on the room list says.
enum Tracks { CameraTrack = 1, MicrophoneTrack = 2 };

// The stream ids the kit publishes a user's camera and microphone, and
// its shared screen, under.
QString mainStreamOf(const QString &userId)
{
    return userId + QLatin1String("_1");
}

QString subStreamOf(const QString &userId)
{
    return userId + QLatin1String("_4");
}

trtc::TRTCVideoStreamType streamTypeOf(const QString &streamId)
{
    return streamId.endsWith(QLatin1String("_4")) ? trtc::TRTCVideoStreamTypeSub
                                                  : trtc::TRTCVideoStreamTypeBig;
}

// The kit's work runs on the GUI thread.
class GuiQueue final : public KitBase::TaskQueue
{
public:
    void post(std::function<void()> task) override
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
    }
    void postAfter(int delayMs, std::function<void()> task) override
    {
        post([delayMs, task = std::move(task)] {
            QTimer::singleShot(delayMs, QCoreApplication::instance(), task);
        });
    }
};

// A server as the kit is told it, with the two texts that let one in.
struct Server
{
    QString address, first, second;
};

QString textOf(const char *characters)
{
    return characters ? QString::fromUtf8(characters) : QString();
}

struct RemoteUser
{
    int tracks = 0;
    bool sharing = false;
};

// The shared screen: grabbed on the GUI thread at the sub stream's rate and
// fed to its stream while in the room.
struct ScreenShare
{
    bool running = false;
    trtc::TRTCScreenCaptureSourceType type = trtc::TRTCScreenCaptureSourceTypeScreen;
    quint64 sourceId = 0;
    QRect area;
    QSize size{1280, 720};
    int fps = 10;
    std::shared_ptr<MediaCore::PictureFeed> feed;
    QPointer<QTimer> timer;
    bool publishing = false;
    bool published = false;
    // The pictures sent, for the generated one's changing colour.
    int frames = 0;
};

// The mix this user lets the room play: the newest pictures of its own
// streams drawn at their places, sent as the main stream of a user of its
// own, at the pace of the first part's pictures. The camera's and the
// screen's threads draw it, under the mutex.
struct Mix
{
    QString userId;
    QSize size;
    QVector<TRtcKit::MixPart> parts;
    // The stream sent for it, while asked for, and whether it is sent.
    QString sending;
    bool published = false;
    std::mutex picturesMutex;
    // Under the mutex.
    std::shared_ptr<MediaCore::PictureFeed> pictures;
    QSize canvas;
    QVector<TRtcKit::MixPart> drawn;
    QHash<int, QImage> newest;
};

struct Played
{
    MediaCore::PlaySettings settings;
};

const int kNetworkQualityIntervalMs = 2000;
// How long a played stream that ended waits before it is asked for again.
const int kPlayAgainPauseMs = 1000;

// A report raised every interval while in the room; none for 0.
struct Report
{
    int intervalMs = 0;
    QPointer<QTimer> timer;
};

struct Room
{
    // Set before the entry; the secrets are never logged.
    std::mutex serversMutex;
    Server broker; // user and password
    Server video;  // the room's pin and the user's token

    GuiQueue queue;
    QString room, userId;
    // Raised once, with the entry's result.
    std::function<void(int result)> entered;
    QElapsedTimer entering;
    std::unique_ptr<KitBase::RoomLink> link;
    bool inRoom = false;
    std::unique_ptr<MediaCore::Session> media;
    // Bumped at every entry and exit: events of an earlier session do nothing.
    unsigned generation = 0;

    QHash<QString, RemoteUser> remotes;
    QHash<QString, bool> audioMuted;
    QHash<QString, bool> videoMuted;
    QHash<QString, Played> played; // by stream id
    // Members whose sound their mix carries: it is played from the mix.
    QSet<QString> mixedMembers;

    // The main stream: asked for, answered, and its tracks on the room list.
    bool publishing = false;
    bool published = false;
    int announcedTracks = 0;

    ScreenShare screen;
    Mix mix;

    Report voiceLevels;
    Report networkQuality{kNetworkQualityIntervalMs, {}};
};

Room &room()
{
    static Room instance;
    return instance;
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// Hands a media-core event over to the GUI thread, unless its session ended.
void handOver(std::function<void()> event, unsigned generation = room().generation)
{
    room().queue.post([generation, event = std::move(event)] {
        if (room().generation == generation)
            event();
    });
}

void finishEntry(int result)
{
    if (std::function<void(int)> entered = std::exchange(room().entered, nullptr))
        entered(result);
}

int tracksOf(const MediaCore::CaptureSettings &capture)
{
    return (capture.cameraOn ? CameraTrack : 0) | (capture.microphoneOn ? MicrophoneTrack : 0);
}

// --- The remote users ---------------------------------------------------------

int remoteTracks(const QHash<QString, int> &streams, const QString &userId)
{
    return streams.value(mainStreamOf(userId), 0);
}

void updatePlays();
void playAgainLater(const QString &streamId);
void raiseFirstFrame(const QString &streamId, const QSize &size);

// The room's users: its members, and each mix a member sends, a user of
// its own whose main stream it is; the members that send one.
QHash<QString, QHash<QString, int>> roomUsers(QSet<QString> *mixedMembers)
{
    const QHash<QString, QHash<QString, int>> members = room().link->members();
    QHash<QString, QHash<QString, int>> users = members;
    mixedMembers->clear();
    for (auto member = members.cbegin(); member != members.cend(); ++member) {
        for (auto stream = member->cbegin(); stream != member->cend(); ++stream) {
            const QString &streamId = stream.key();
            if (streamId != mainStreamOf(member.key()) && streamId != subStreamOf(member.key())
                && streamId.endsWith(QLatin1String("_1"))) {
                users[streamId.chopped(2)].insert(streamId, stream.value());
                mixedMembers->insert(member.key());
            }
        }
    }
    return users;
}

// Tells the differences between the users known and the room's list.
void followRoomList()
{
    Room &r = room();
    if (!r.link || !r.inRoom)
        return;
    const QHash<QString, QHash<QString, int>> members = roomUsers(&r.mixedMembers);
    for (auto it = r.remotes.begin(); it != r.remotes.end();) {
        if (members.contains(it.key())) {
            ++it;
            continue;
        }
        const QByteArray user = utf8(it.key());
        raiseLater([user](trtc::ITRTCCloudCallback *receiver) {
            receiver->onRemoteUserLeaveRoom(user.constData(), 0);
        });
        it = r.remotes.erase(it);
    }
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        const QByteArray user = utf8(it.key());
        const auto known = r.remotes.constFind(it.key());
        if (known == r.remotes.cend())
            raiseLater([user](trtc::ITRTCCloudCallback *receiver) {
                receiver->onRemoteUserEnterRoom(user.constData());
            });
        const int before = known == r.remotes.cend() ? 0 : known->tracks;
        const int now = remoteTracks(it.value(), it.key());
        r.remotes[it.key()].tracks = now;
        const bool wasSharing = known != r.remotes.cend() && known->sharing;
        const bool sharing = it.value().contains(subStreamOf(it.key()));
        r.remotes[it.key()].sharing = sharing;
        if (sharing != wasSharing)
            raiseLater([user, sharing](trtc::ITRTCCloudCallback *receiver) {
                receiver->onUserSubStreamAvailable(user.constData(), sharing);
            });
        const int changed = before ^ now;
        if (changed & CameraTrack)
            raiseLater([user, on = bool(now & CameraTrack)](trtc::ITRTCCloudCallback *receiver) {
                receiver->onUserVideoAvailable(user.constData(), on);
            });
        if (changed & MicrophoneTrack)
            raiseLater(
                    [user, on = bool(now & MicrophoneTrack)](trtc::ITRTCCloudCallback *receiver) {
                        receiver->onUserAudioAvailable(user.constData(), on);
                    });
    }
    updatePlays();
}

// A remote user's main stream is played while its sound is heard or its
// picture has a view.
void updatePlays()
{
    Room &r = room();
    if (!r.media)
        return;
    QHash<QString, MediaCore::PlaySettings> wanted;
    for (auto it = r.remotes.cbegin(); it != r.remotes.cend(); ++it) {
        MediaCore::PlaySettings settings;
        settings.speakerId = TRtcKit::speakerForRoom();
        settings.audio = (it->tracks & MicrophoneTrack) && !r.audioMuted.value(it.key())
                         && !r.mixedMembers.contains(it.key());
        settings.video = (it->tracks & CameraTrack) && !r.videoMuted.value(it.key())
                         && TRtcKit::remoteView(it.key(), trtc::TRTCVideoStreamTypeBig);
        if (it->tracks != 0 && (settings.audio || settings.video))
            wanted.insert(mainStreamOf(it.key()), settings);
        MediaCore::PlaySettings screen = settings;
        screen.audio = false;
        screen.video = it->sharing && !r.videoMuted.value(it.key())
                       && TRtcKit::remoteView(it.key(), trtc::TRTCVideoStreamTypeSub);
        if (screen.video)
            wanted.insert(subStreamOf(it.key()), screen);
    }
    for (auto it = r.played.begin(); it != r.played.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        r.media->stopPlay(it.key());
        it = r.played.erase(it);
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const auto played = r.played.find(it.key());
        if (played == r.played.end()) {
            const QString streamId = it.key();
            const QString userId = streamId.chopped(2);
            const trtc::TRTCVideoStreamType type = streamTypeOf(streamId);
            // The first picture's size is told as it arrives, on the
            // stream's thread.
            auto shown = std::make_shared<std::atomic<bool>>(false);
            const unsigned generation = r.generation;
            MediaCore::PlaySettings settings = it.value();
            settings.shownSize = [userId, type] {
                return KitBase::shownSize(TRtcKit::remoteView(userId, type));
            };
            r.media->play(streamId,
                          settings,
                          [streamId, userId, type, shown, generation](const QImage &frame) {
                              if (!shown->exchange(true)) {
                                  const QSize size = MediaCore::streamSizeOf(frame);
                                  handOver([streamId, size] { raiseFirstFrame(streamId, size); },
                                           generation);
                              }
                              KitBase::showFrame(TRtcKit::remoteView(userId, type), frame);
                          });
            r.played.insert(it.key(), {it.value()});
        } else if (played->settings.audio != it->audio || played->settings.video != it->video
                   || played->settings.speakerId != it->speakerId) {
            r.media->updatePlay(it.key(), it.value());
            played->settings = it.value();
        }
    }
}

void playAgainLater(const QString &streamId)
{
    Room &r = room();
    r.played.remove(streamId);
    const unsigned generation = r.generation;
    r.queue.postAfter(kPlayAgainPauseMs, [generation] {
        if (room().generation == generation)
            updatePlays();
    });
}

void raiseFirstFrame(const QString &streamId, const QSize &size)
{
    const QByteArray user = utf8(streamId.chopped(2));
    const trtc::TRTCVideoStreamType type = streamTypeOf(streamId);
    raiseLater([user, type, size](trtc::ITRTCCloudCallback *receiver) {
        receiver->onFirstVideoFrame(user.constData(), type, size.width(), size.height());
    });
}

// --- The room's reports ---------------------------------------------------------

uint32_t voiceLevel(float level)
{
    return uint32_t(qBound(0, qRound(level), 100));
}

// The local user's level (an empty user id) as the room gets it, and the
// level of every remote user whose sound is played.
void reportVoiceLevels()
{
    Room &r = room();
    if (!r.media)
        return;
    const bool speaking = r.published && TRtcKit::captureForRoom().microphoneOn;
    const float local = speaking ? r.media->publishedLevel(mainStreamOf(r.userId))
                                           * float(TRtcKit::captureVolume()) / 100.0f
                                 : 0.0f;
    QVector<QPair<QByteArray, uint32_t>> levels{{QByteArray(""), voiceLevel(local)}};
    uint32_t loudest = 0;
    for (auto it = r.played.cbegin(); it != r.played.cend(); ++it) {
        if (!it->settings.audio)
            continue;
        const uint32_t level = voiceLevel(r.media->playedLevel(it.key()));
        levels.append({utf8(it.key().chopped(2)), level});
        loudest = qMax(loudest, level);
    }
    raiseLater([levels, loudest](trtc::ITRTCCloudCallback *receiver) {
        QVector<trtc::TRTCVolumeInfo> volumes;
        for (const auto &level : levels)
            volumes.append({level.first.constData(), level.second});
        receiver->onUserVoiceVolume(volumes.data(), uint32_t(volumes.size()), loudest);
    });
}

trtc::TRTCQuality kitQuality(const MediaCore::Quality &quality)
{
    return trtc::TRTCQuality(trtc::TRTCQuality_Excellent + MediaCore::grade(quality));
}

// The grade of the own main stream (unknown while none is sent) and of
// every remote user with a stream played, its main one where both are.
void reportNetworkQuality()
{
    Room &r = room();
    if (!r.media)
        return;
    const trtc::TRTCQuality local
            = r.published ? kitQuality(r.media->publishQuality(mainStreamOf(r.userId)))
                          : trtc::TRTCQuality_Unknown;
    QVector<QPair<QByteArray, trtc::TRTCQuality>> remotes;
    for (auto it = r.remotes.cbegin(); it != r.remotes.cend(); ++it) {
        QString streamId = mainStreamOf(it.key());
        if (!r.played.contains(streamId))
            streamId = subStreamOf(it.key());
        if (r.played.contains(streamId))
            remotes.append({utf8(it.key()), kitQuality(r.media->playQuality(streamId))});
    }
    raiseLater([local, remotes](trtc::ITRTCCloudCallback *receiver) {
        trtc::TRTCQualityInfo own;
        own.quality = local;
        QVector<trtc::TRTCQualityInfo> others;
        for (const auto &remote : remotes)
            others.append({remote.first.constData(), remote.second});
        receiver->onNetworkQuality(own, others.data(), uint32_t(others.size()));
    });
}

uint32_t percentOf(double rate)
{
    return uint32_t(qBound(0, qRound(rate * 100), 100));
}

const uint32_t kSoundSampleRate = 48000;

// One stream's figures as the kit's statistics carry them.
struct StreamFigures
{
    QByteArray userId; // empty for the own streams
    trtc::TRTCVideoStreamType type = trtc::TRTCVideoStreamTypeBig;
    bool sound = false;
    MediaCore::Quality quality;
};

template<typename Statistics>
Statistics statisticsOf(const StreamFigures &figures)
{
    Statistics statistics;
    statistics.streamType = figures.type;
    statistics.width = uint32_t(qMax(0, figures.quality.width));
    statistics.height = uint32_t(qMax(0, figures.quality.height));
    statistics.frameRate = uint32_t(qMax(0, qRound(figures.quality.fps)));
    statistics.videoBitrate = uint32_t(qMax(0, qRound(figures.quality.videoKbps)));
    statistics.audioSampleRate = figures.sound ? kSoundSampleRate : 0;
    statistics.audioBitrate = uint32_t(qMax(0, qRound(figures.quality.audioKbps)));
    return statistics;
}

// The figures of the streams sent and played, the losses and round trip of
// the own main stream and the worst loss of those played.
void reportStatistics()
{
    Room &r = room();
    if (!r.media)
        return;
    QVector<StreamFigures> sent;
    if (r.published)
        sent.append({{},
                     trtc::TRTCVideoStreamTypeBig,
                     TRtcKit::captureForRoom().microphoneOn,
                     r.media->publishQuality(mainStreamOf(r.userId))});
    if (r.screen.published)
        sent.append({{},
                     trtc::TRTCVideoStreamTypeSub,
                     false,
                     r.media->publishQuality(subStreamOf(r.userId))});
    QVector<StreamFigures> played;
    for (auto it = r.played.cbegin(); it != r.played.cend(); ++it)
        played.append({utf8(it.key().chopped(2)),
                       streamTypeOf(it.key()),
                       it->settings.audio,
                       r.media->playQuality(it.key())});
    raiseLater([sent, played](trtc::ITRTCCloudCallback *receiver) {
        trtc::TRTCStatistics statistics;
        QVector<trtc::TRTCLocalStatistics> locals;
        for (const StreamFigures &figures : sent)
            locals.append(statisticsOf<trtc::TRTCLocalStatistics>(figures));
        if (!sent.isEmpty() && sent.first().type == trtc::TRTCVideoStreamTypeBig) {
            statistics.upLoss = percentOf(sent.first().quality.packetLossRate);
            statistics.rtt = uint32_t(qMax(0, sent.first().quality.rttMs));
        }
        QVector<trtc::TRTCRemoteStatistics> remotes;
        for (const StreamFigures &figures : played) {
            trtc::TRTCRemoteStatistics remote = statisticsOf<trtc::TRTCRemoteStatistics>(figures);
            remote.userId = figures.userId.constData();
            remote.finalLoss = percentOf(figures.quality.packetLossRate);
            statistics.downLoss = qMax(statistics.downLoss, remote.finalLoss);
            remotes.append(remote);
        }
        statistics.localStatisticsArray = locals.data();
        statistics.localStatisticsArraySize = uint32_t(locals.size());
        statistics.remoteStatisticsArray = remotes.data();
        statistics.remoteStatisticsArraySize = uint32_t(remotes.size());
        receiver->onStatistics(statistics);
    });
}

// The grades, then the figures they go with.
void reportNetwork()
{
    reportNetworkQuality();
    reportStatistics();
}

void keepReport(Report &report, void (*raise)())
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!room().inRoom || report.intervalMs <= 0 || !app) {
        if (report.timer)
            report.timer->stop();
        return;
    }
    if (!report.timer) {
        report.timer = new QTimer(app);
        QObject::connect(report.timer, &QTimer::timeout, raise);
    }
    if (!report.timer->isActive() || report.timer->interval() != report.intervalMs)
        report.timer->start(report.intervalMs);
}

void updateReports()
{
    keepReport(room().voiceLevels, reportVoiceLevels);
    keepReport(room().networkQuality, reportNetwork);
}

// --- The local media ------------------------------------------------------------

void announceTracks(int tracks)
{
    Room &r = room();
    if (!r.link || tracks == r.announcedTracks)
        return;
    r.announcedTracks = tracks;
    if (tracks)
        r.link->publishStream(mainStreamOf(r.userId), tracks);
    else
        r.link->unpublishStream(mainStreamOf(r.userId));
}

// --- The mix ------------------------------------------------------------------

void feedMix(trtc::TRTCVideoStreamType source, const QImage &picture)
{
    Mix &mix = room().mix;
    Lock lock(mix.picturesMutex);
    if (!mix.pictures || mix.drawn.isEmpty())
        return;
    mix.newest.insert(int(source), picture);
    if (mix.drawn.first().source != source)
        return;
    QImage canvas(mix.canvas, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    for (const TRtcKit::MixPart &part : qAsConst(mix.drawn)) {
        const QImage shown = mix.newest.value(int(part.source));
        if (!shown.isNull())
            painter.drawImage(part.place, shown);
    }
    painter.end();
    mix.pictures->push(canvas);
}

// The camera's pictures as the room gets them: the preview shows them, and
// a mix of the main stream sends them again.
void roomPicture(const QImage &picture)
{
    TRtcKit::showRoomPicture(picture);
    feedMix(trtc::TRTCVideoStreamTypeBig, picture);
}

void forgetMixSending()
{
    Mix &mix = room().mix;
    {
        Lock lock(mix.picturesMutex);
        mix.pictures.reset();
        mix.newest.clear();
    }
    mix.sending.clear();
    mix.published = false;
}

void stopMix()
{
    Room &r = room();
    const QString sending = r.mix.sending;
    if (sending.isEmpty())
        return;
    forgetMixSending();
    if (r.link)
        r.link->unpublishStream(sending);
    if (r.media)
        r.media->unpublish(sending);
}

// Pictures always; the sound while the microphone is on.
int mixTracks()
{
    return CameraTrack | (TRtcKit::captureForRoom().microphoneOn ? MicrophoneTrack : 0);
}

bool pacingSourceSent()
{
    const Room &r = room();
    if (r.mix.parts.isEmpty())
        return false;
    return r.mix.parts.first().source == trtc::TRTCVideoStreamTypeSub ? r.screen.published
                                                                      : r.published;
}

// The mix is sent while it is wanted and the stream that paces it is sent;
// a new layout of the same size is drawn from the next picture on.
void mixChanged()
{
    Room &r = room();
    Mix &mix = r.mix;
    const bool wanted
            = r.media && !mix.userId.isEmpty() && !mix.size.isEmpty() && pacingSourceSent();
    const QString streamId = wanted ? mainStreamOf(mix.userId) : QString();
    bool sameSize = false;
    {
        Lock lock(mix.picturesMutex);
        sameSize = mix.canvas == mix.size;
        mix.drawn = mix.parts;
    }
    if (mix.sending != streamId || !sameSize)
        stopMix();
    if (!wanted || !mix.sending.isEmpty())
        return;
    MediaCore::CaptureSettings settings = TRtcKit::captureForRoom();
    settings.width = mix.size.width();
    settings.height = mix.size.height();
    if (mix.parts.first().source == trtc::TRTCVideoStreamTypeSub)
        settings.fps = r.screen.fps;
    settings.cameraOn = true;
    settings.pictures = std::make_shared<MediaCore::PictureFeed>();
    {
        Lock lock(mix.picturesMutex);
        mix.pictures = settings.pictures;
        mix.canvas = mix.size;
        mix.drawn = mix.parts;
    }
    mix.sending = streamId;
    r.media->publish(streamId, settings, [](const QImage &) {});
}

void mixPublished(MediaCore::Code code, const QString &reason)
{
    Room &r = room();
    if (code != MediaCore::Ok) {
        forgetMixSending();
        const QByteArray message = ("the mix is not sent: " + reason).toUtf8();
        raiseLater([message](trtc::ITRTCCloudCallback *receiver) {
            receiver->onError(TXLiteAVError::ERR_ROOM_ENTER_FAIL, message.constData(), nullptr);
        });
        return;
    }
    r.mix.published = true;
    if (r.link)
        r.link->publishStream(r.mix.sending, mixTracks());
}

void screenPublished(MediaCore::Code code, const QString &reason)
{
    ScreenShare &screen = room().screen;
    if (!screen.publishing)
        return;
    if (code != MediaCore::Ok) {
        screen.publishing = false;
        const QByteArray message = ("the shared screen is not sent: " + reason).toUtf8();
        raiseLater([message](trtc::ITRTCCloudCallback *receiver) {
            receiver->onError(TXLiteAVError::ERR_ROOM_ENTER_FAIL, message.constData(), nullptr);
        });
        return;
    }
    screen.published = true;
    room().link->publishStream(subStreamOf(room().userId), CameraTrack);
    raiseLater([](trtc::ITRTCCloudCallback *receiver) {
        receiver->onSendFirstLocalVideoFrame(trtc::TRTCVideoStreamTypeSub);
    });
    mixChanged();
}

void published(const QString &streamId, MediaCore::Code code, const QString &reason)
{
    Room &r = room();
    if (streamId == subStreamOf(r.userId)) {
        screenPublished(code, reason);
        return;
    }
    if (!streamId.isEmpty() && streamId == r.mix.sending) {
        mixPublished(code, reason);
        return;
    }
    if (streamId != mainStreamOf(r.userId) || !r.publishing)
        return;
    if (code != MediaCore::Ok) {
        r.publishing = false;
        const QByteArray message = ("the camera and microphone are not sent: " + reason).toUtf8();
        raiseLater([message](trtc::ITRTCCloudCallback *receiver) {
            receiver->onError(TXLiteAVError::ERR_ROOM_ENTER_FAIL, message.constData(), nullptr);
        });
        // The preview goes back to the local camera; the next change of
        // the local media tries the room again.
        TRtcKit::localCaptureChanged();
        return;
    }
    r.published = true;
    announceTracks(tracksOf(TRtcKit::captureForRoom()));
    raiseLater([](trtc::ITRTCCloudCallback *receiver) {
        receiver->onSendFirstLocalVideoFrame(trtc::TRTCVideoStreamTypeBig);
        receiver->onSendFirstLocalAudioFrame();
    });
    mixChanged();
}

MediaCore::Events mediaEvents()
{
    MediaCore::Events events;
    events.published = [](const QString &streamId, MediaCore::Code code, const QString &reason) {
        handOver([streamId, code, reason] { published(streamId, code, reason); });
    };
    // A played stream that ends while its user still sends it (a publisher
    // that changed its microphone or camera sends it anew) or that is not
    // there yet is asked for again a moment later, as long as it is wanted.
    events.removed = [](const QString &streamId) {
        handOver([streamId] { playAgainLater(streamId); });
    };
    events.playing = [](const QString &streamId, MediaCore::Code code, const QString &) {
        if (code != MediaCore::Ok)
            handOver([streamId] { playAgainLater(streamId); });
    };
    events.lost = [](const QString &) {
        handOver([] {
            raiseLater([](trtc::ITRTCCloudCallback *receiver) { receiver->onConnectionLost(); });
        });
    };
    return events;
}

Server server(Server Room::*which)
{
    Lock lock(room().serversMutex);
    return room().*which;
}

void setServer(Server Room::*which, const char *address, const char *first, const char *second)
{
    Lock lock(room().serversMutex);
    room().*which = {textOf(address), textOf(first), textOf(second)};
}

void openMedia()
{
    Room &r = room();
    const Server video = server(&Room::video);
    if (video.address.isEmpty())
        return;
    r.media = std::make_unique<MediaCore::Session>(mediaEvents());
    r.media->open(QUrl(video.address), r.room, video.first, video.second);
}

void roomLoggedIn(KitBase::RoomLink::LoginResult result)
{
    Room &r = room();
    if (result != KitBase::RoomLink::Ok) {
        finishEntry(TXLiteAVError::ERR_ROOM_ENTER_FAIL);
        // Not from within the link's own event.
        r.queue.post(TRtcKit::leaveRoomMedia);
        return;
    }
    r.inRoom = true;
    openMedia();
    updateReports();
    finishEntry(int(qMax<qint64>(1, r.entering.elapsed())));
    TRtcKit::roomCaptureChanged();
    TRtcKit::screenShareChanged();
    followRoomList();
}

} // namespace

namespace TRtcKitRoom {

void setRoomServer(const char *address, const char *user, const char *password)
{
    setServer(&Room::broker, address, user, password);
}

void setVideoServer(const char *address, const char *pin, const char *token)
{
    setServer(&Room::video, address, pin, token);
}

} // namespace TRtcKitRoom

namespace TRtcKit {

bool joinRoomMedia(const QString &roomId, const QString &userId, std::function<void(int)> entered)
{
    Room &r = room();
    const Server broker = server(&Room::broker);
    if (broker.address.isEmpty())
        return false;
    leaveRoomMedia();
    r.room = roomId;
    r.userId = userId;
    r.entered = std::move(entered);
    r.entering.start();
    KitBase::RoomLink::Events events;
    events.loginResult = roomLoggedIn;
    events.disconnected = [] {
        raiseLater([](trtc::ITRTCCloudCallback *receiver) { receiver->onConnectionLost(); });
    };
    events.reconnected = [] {
        raiseLater([](trtc::ITRTCCloudCallback *receiver) { receiver->onConnectionRecovery(); });
    };
    events.sideInfo = [](const QString &, const QByteArray &) {
    };
    events.changed = followRoomList;
    r.link = std::make_unique<KitBase::RoomLink>(r.queue, "trtckit", std::move(events));
    r.link->login(broker.address, broker.first, broker.second, roomId, userId, userId);
    return true;
}

void leaveRoomMedia()
{
    Room &r = room();
    ++r.generation;
    r.entered = nullptr;
    r.inRoom = false;
    r.media.reset();
    r.link.reset();
    r.remotes.clear();
    r.audioMuted.clear();
    r.videoMuted.clear();
    r.played.clear();
    r.publishing = r.published = false;
    r.announcedTracks = 0;
    r.screen.publishing = r.screen.published = false;
    forgetMixSending();
    updateReports();
    roomCaptureChanged();
}

void resetRoomMedia()
{
    leaveRoomMedia();
    room().mix.userId.clear();
    room().voiceLevels.intervalMs = 0;
    room().networkQuality.intervalMs = kNetworkQualityIntervalMs;
}

void setVoiceLevelInterval(int intervalMs)
{
    room().voiceLevels.intervalMs = intervalMs;
    updateReports();
}

bool roomCaptures()
{
    return room().publishing;
}

void roomCaptureChanged()
{
    Room &r = room();
    const MediaCore::CaptureSettings capture = captureForRoom();
    const bool wanted = r.media && (capture.cameraOn || capture.microphoneOn);
    const QString streamId = mainStreamOf(r.userId);
    if (wanted && !r.publishing) {
        r.publishing = true;
        r.media->publish(streamId, capture, roomPicture);
    } else if (wanted) {
        r.media->updateCapture(streamId, capture);
        if (r.published)
            announceTracks(tracksOf(capture));
        if (r.mix.published && r.link)
            r.link->publishStream(r.mix.sending, mixTracks());
    } else if (r.publishing) {
        r.publishing = r.published = false;
        announceTracks(0);
        r.media->unpublish(streamId);
        mixChanged();
    }
    localCaptureChanged();
}

// The screen's pictures, at the area chosen; null where it cannot be
// captured.
QImage grabScreen(const ScreenShare &share)
{
    if (share.type == trtc::TRTCScreenCaptureSourceTypeWindow) {
        QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->grabWindow(WId(share.sourceId)).toImage() : QImage();
    }
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *screen = screens.value(int(share.sourceId), QGuiApplication::primaryScreen());
    if (!screen)
        return QImage();
    const QRect area = share.area.isEmpty() ? screen->geometry() : share.area;
    const QPoint origin = area.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, origin.x(), origin.y(), area.width(), area.height()).toImage();
}

void setScreenTarget(trtc::TRTCScreenCaptureSourceType type, quint64 sourceId, const QRect &area)
{
    ScreenShare &share = room().screen;
    share.type = type;
    share.sourceId = sourceId;
    share.area = area;
}

void setScreenFormat(int width, int height, int fps)
{
    ScreenShare &share = room().screen;
    if (width > 0 && height > 0)
        share.size = QSize(width, height);
    if (fps > 0)
        share.fps = fps;
}

void startScreenShare()
{
    ScreenShare &share = room().screen;
    share.running = true;
    if (!share.feed)
        share.feed = std::make_shared<MediaCore::PictureFeed>();
    if (!share.timer && QCoreApplication::instance()) {
        share.timer = new QTimer(QCoreApplication::instance());
        QObject::connect(share.timer, &QTimer::timeout, share.timer, [] {
            ScreenShare &running = room().screen;
            if (!running.publishing)
                return;
            const QImage screen = grabScreen(running);
            const QImage picture = screen.isNull() ? GeneratedMedia::noScreenPicture(running.size,
                                                                                     running.frames)
                                                   : screen;
            running.feed->push(picture);
            feedMix(trtc::TRTCVideoStreamTypeSub, picture);
            ++running.frames;
        });
    }
    if (share.timer)
        share.timer->start(1000 / share.fps);
    screenShareChanged();
}

void stopScreenShare()
{
    ScreenShare &share = room().screen;
    share.running = false;
    if (share.timer)
        share.timer->stop();
    screenShareChanged();
}

// The shared screen is the sub stream while it runs in the room.
void screenShareChanged()
{
    Room &r = room();
    ScreenShare &share = r.screen;
    const QString streamId = subStreamOf(r.userId);
    const bool wanted = r.media && share.running;
    if (wanted && !share.publishing) {
        MediaCore::CaptureSettings settings;
        settings.pictures = share.feed;
        settings.microphoneOn = false;
        settings.width = share.size.width();
        settings.height = share.size.height();
        settings.fps = share.fps;
        share.publishing = true;
        r.media->publish(streamId, settings, [](const QImage &) {});
    } else if (!wanted && share.publishing) {
        share.publishing = share.published = false;
        if (r.link)
            r.link->unpublishStream(streamId);
        if (r.media)
            r.media->unpublish(streamId);
        mixChanged();
    }
}

void setRoomMix(const QString &mixUserId, const QSize &size, const QVector<MixPart> &parts)
{
    Mix &mix = room().mix;
    mix.userId = parts.isEmpty() ? QString() : mixUserId;
    mix.size = size;
    mix.parts = parts;
    mixChanged();
}

void remoteViewsChanged()
{
    updatePlays();
}

void muteRemoteAudio(const QString &userId, bool mute)
{
    room().audioMuted.insert(userId, mute);
    updatePlays();
}

void muteRemoteVideo(const QString &userId, bool mute)
{
    room().videoMuted.insert(userId, mute);
    updatePlays();
}

} // namespace TRtcKit

namespace TRtcKitTest {

double heardFrequency(const QString &userId)
{
    Room &r = room();
    return r.media ? r.media->playedFrequency(mainStreamOf(userId)) : 0.0;
}

void setNetworkQualityInterval(int intervalMs)
{
    room().networkQuality.intervalMs = intervalMs;
    updateReports();
}

float heardLevel(const QString &userId)
{
    Room &r = room();
    return r.media ? r.media->playedLevel(mainStreamOf(userId)) : 0.0f;
}

} // namespace TRtcKitTest
