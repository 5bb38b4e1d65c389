#pragma once

#include "zegoavapi.h"
#include "zegokittest.h"
#include "zegomediaplayer.h"

#include <calljournal.h>
#include <kitthread.h>
#include <mediacore.h>
#include <roomlink.h>
#include <videosurface.h>

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class QWidget;

namespace ZegoKit {

using KitBase::Bytes;
using KitBase::journalArgument;
using KitBase::KitThread;
using KitBase::Raw;
using KitBase::Role;
using KitBase::RoomLink;

void appendJournal(const QString &entry);

template<typename... Args>
void record(const char *function, const Args &...args)
{
    appendJournal(KitBase::journalEntry(function, args...));
}

// A stream this client publishes.
struct PublishedStream
{
    QString streamId;
    QString title;
    // Its publish was answered as begun: before that there is no stream
    // whose quality could be told.
    bool begun = false;
};

// A mix's output this client publishes itself: what one of its own
// publish channels carries, under the output's stream id. Its pictures are
// those the channel's own publish captured, handed on through the feed: a
// camera opened a second time may refuse.
struct MixRelay
{
    QString streamId;
    int channel = 0;
    std::shared_ptr<MediaCore::PictureFeed> pictures;
};

// A stream this client plays on a play channel.
struct PlayedStream
{
    QString streamId;
    bool audio = true;
    bool video = true;
};

/*
 * The kit's state. Everything below the mutex is guarded by it; the
 * callbacks are atomics, read on the kit's thread when a callback is raised.
 */
struct Kit
{
    static Kit &instance();

    // Test-set answers.
    QVariant scriptedReturn(const QString &function, const QVariant &fallback);
    bool answerCode(const QString &function, int *code);

    // Raises a callback on the kit's thread with the registered object.
    template<typename Callback, typename Call>
    void raise(std::atomic<Callback *> &slot, Call call)
    {
        thread.post([&slot, call] {
            if (Callback *callback = slot.load())
                call(callback);
        });
    }

    void resetLocked();

    std::atomic<ZEGO::AV::IZegoLiveCallback2 *> live{nullptr};
    std::atomic<ZEGO::AV::IZegoDeviceStateCallback *> deviceState{nullptr};
    std::atomic<ZEGO::AV::IZegoLiveEventCallback *> liveEvent{nullptr};
    std::atomic<ZEGO::MIXSTREAM::IZegoMixStreamExCallback *> mixStream{nullptr};
    std::atomic<ZEGO::MEDIASIDEINFO::IZegoMediaSideCallback *> mediaSide{nullptr};

    KitBase::CallJournal journal;
    std::mutex mutex;
    QHash<QString, QVariant> returns;
    QHash<QString, int> answerCodes;
    bool running = false;
    QByteArray sign;
    int publishSeq = 0;
    int mixSeq = 0;

    // Room.
    QString userId;
    QString userName;
    QString channelId;
    bool loggedIn = false;
    QString roomAddress;
    QString roomUser;
    QString roomPassword;
    std::unique_ptr<RoomLink> room;
    // The media room server, the channel's room's pin and this user's token;
    // without one, pictures are generated where they are shown.
    QString videoServer;
    QString videoPin;
    QString videoToken;
    std::unique_ptr<MediaCore::Session> media;
    // What the camera and microphone capture and send, as the engine's
    // settings of the main channel give it.
    MediaCore::CaptureSettings capture;
    // The auxiliary channel's pictures (a shared screen) from its external
    // device to its stream; pushed from any thread.
    const std::shared_ptr<MediaCore::PictureFeed> auxPictures
            = std::make_shared<MediaCore::PictureFeed>();
    // Where played sound goes, and how loud.
    QString speakerId;
    int playVolume = 100;
    // How often the quality of published and played streams is told.
    int publishQualityCycleMs = 3000;
    int playQualityCycleMs = 3000;

    // Publishing, by channel.
    QMap<int, PublishedStream> published;
    QMap<int, AVE::VideoCaptureFactory *> factories;
    QMap<int, QPointer<QWidget>> previewViews;
    QMap<int, bool> previewing;
    QMap<int, int> capturedFrames;
    bool sideInfoOn = false;
    // The mixes relaying an own stream, by mix task id.
    QHash<QString, MixRelay> mixRelays;

    // Playing, by play channel.
    QMap<int, PlayedStream> played;
    QMap<int, QPointer<QWidget>> playViews;

    // Devices and their settings.
    ZegoKitTest::DeviceList videoDevices;
    ZegoKitTest::DeviceList audioInputs;
    ZegoKitTest::DeviceList audioOutputs;
    // The machine's devices coming and going, while the kit runs.
    std::unique_ptr<MediaCore::DeviceWatch> deviceWatch;
    QHash<QString, int> deviceVolumes;
    QHash<QString, bool> deviceMutes;
    QHash<QString, bool> simpleMutes;

    // Media players, by index.
    std::atomic<ZEGO::MEDIAPLAYER::IZegoMediaPlayerEventWithIndexCallback *>
            playerEvents[ZEGO::MEDIAPLAYER::ZEGO_MEDIAPLAYER_INDEX_COUNT] = {};

    // Last, so it stops before the state its tasks use goes.
    KitThread thread{"zegokit"};

private:
    Kit();
};

// Writes a text into a kit field of ZEGO_MAX_COMMON_LEN bytes, cut to fit,
// NUL-terminated.
void copyText(char *target, const QString &value);

// The default device lists of a fresh kit.
ZegoKitTest::DeviceList defaultDevices(int kind);

// The kit draws into a view: a preview ("preview <channel>") or a played
// stream ("stream <id>").
using KitBase::attachSurface;
using KitBase::showFrame;

// The media core behind the main channel and the play channels. Kit
// thread, except where said; each answer is raised on the kit's thread.
bool mediaInUse();
// Any thread: a media room server is named for the room (it may be lost).
bool mediaNamed();
void openMedia();
void closeMedia();
// The main channel's camera and microphone, or the auxiliary channel's
// pictures.
void publishMedia(int channel, const QString &streamId, std::function<void(int code)> answered);
void unpublishMedia(const QString &streamId);
// A mix's output: what the relayed channel's publish captures, under the
// relay's id, without a preview.
void publishMixMedia(const MixRelay &relay, std::function<void(int code)> answered);
void playMedia(int playChannel, const QString &streamId, std::function<void(int code)> answered);
// Any thread: settings changed, passed on to what runs.
void captureChanged();
void playChanged();
void stopPlayMedia(const QString &streamId);
float mediaPlayedLevel(const QString &streamId);
float mediaCaptureLevel(const QString &streamId);
// Kit thread: the media room server's connection is gone; the session
// closes, the room hears it (OnDisconnected) and the session is opened
// again until the room server answers.
void mediaServerLost(const QString &reason);
// Kit thread: closes the lost session and opens it again later; true for
// the first loss, false while it is being opened again.
bool loseMedia();
// Kit thread: a session opened again; what the kit published and played
// goes to the room server again and the room hears it (OnReconnected).
void mediaServerBack();

// Kit thread: the main channel's preview shows the camera itself while the
// media session does not capture it; stopped with the kit's thread.
void updatePreviewCamera();
void stopPreviewCamera();

// Player events on the kit's thread; media players are stopped by reset.
void stopAllMediaPlayers();

} // namespace ZegoKit
