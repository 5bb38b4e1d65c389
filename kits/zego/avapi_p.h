#pragma once

// Shared by the sources of the kit's functions (avapi*.cpp) only.

#include "kitcore.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>

namespace ZegoKit {
namespace Api {

constexpr int defaultMaxPlayChannels = 100;

using Lock = std::lock_guard<std::mutex>;

inline Kit &kit()
{
    return Kit::instance();
}

inline QString text(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

inline bool isPublishChannel(int channel)
{
    return channel == ZEGO::AV::PUBLISH_CHN_MAIN || channel == ZEGO::AV::PUBLISH_CHN_AUX;
}

template<typename Call>
void raiseWithRoom(Call call)
{
    QByteArray user;
    QByteArray channel;
    {
        Lock lock(kit().mutex);
        user = kit().userId.toUtf8();
        channel = kit().channelId.toUtf8();
    }
    if (ZEGO::AV::IZegoLiveCallback2 *callback = kit().live.load())
        call(callback, user.constData(), channel.constData());
}

// Settings of the main channel reach its capture; the auxiliary channel's
// picture comes from its capture factory and takes none of them.
template<typename Change>
void changeCapture(int channel, Change change)
{
    if (channel != ZEGO::AV::PUBLISH_CHN_MAIN)
        return;
    {
        Lock lock(kit().mutex);
        change(kit().capture);
    }
    captureChanged();
}

// A sound level that moves like speech, for streams that carry sound.
float generatedSoundLevel(int seed);

// Publishing (avapi_publish.cpp). Kit thread: the channel's external device
// stops with its publish; a publish is answered with code.
void stopExternalCapture(int channel, AVE::VideoCaptureFactory *factory);
void finishPublish(int channel, const QString &streamId, int seq, int code);
bool stillPublished(int channel, const QString &streamId);

// Playing (avapi_play.cpp). Kit thread: a play is answered with code.
void finishPlay(int playChannel, const QString &streamId, int code);
bool stillPlayed(int playChannel, const QString &streamId);

// Devices (avapi_devices.cpp): the kit's lists follow the devices that come
// and go.
void watchDevices();

// Kit thread (avapi.cpp): runs start, whose answer goes to told, again
// after a pause while the room server refuses and the stream is still
// wanted: right after the room server came back, its rooms may still be
// being made.
void askAgainWhileRefused(std::function<void(std::function<void(int)>)> start,
                          std::function<bool()> wanted,
                          std::function<void(int)> told,
                          int attempt = 1);

// Side information and mixes (avapi_streams.cpp). Kit thread: a packet
// from the room reaches the program when it plays the stream.
void deliverSideInfo(const QString &streamId, const QByteArray &packet);
// Kit thread: the mixes' outputs go to the room server again once it is
// back.
void relayMixesAgain();

} // namespace Api
} // namespace ZegoKit
