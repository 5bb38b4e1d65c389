#pragma once

#include "zegoavcallback.h"
#include "zegomediaplayer.h"
#include "zegoscreencapture.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class QWidget;

/*
 * Test controls of the media kit stand-in: its journal, scripted answers and
 * injected callbacks. Safe from any thread but the kit's own.
 *
 * The journal holds one entry per kit call, in call order, written as
 * Name(arguments): numbers in decimal, booleans as true/false, texts in double
 * quotes, null texts and pointers as null, other pointers by their role
 * (callback, view, factory, config), byte buffers as <N bytes>. For example
 *   LoginChannel("u1", "u1", "r1", 1)   SetPreviewView(view, 0)   SetLogLevel(4, "/d/", 5242880,
 * null) A mix configuration is written as MixStreamEx("task", config{inputs=["a","b"]}).
 */
namespace ZegoKitTest {

QStringList journal();
// The journal, emptied.
QStringList takeJournal();
// Only the entries of these functions, in order.
QStringList journalOf(const QStringList &functions);

// Ends a running kit (as UninitSDK does), leaves the room, and forgets the
// journal, the scripted answers, the registered callbacks and the devices
// set by tests.
void reset();

// Waits until every callback queued so far has been raised; false after the
// time-out.
bool flush(int timeoutMs = 10000);

// What a function returns from now on (bool, int or float), until reset:
// "InitSDK", "LoginChannel", "StartPublish2", "PlayStream", "SetAudioDevice",
// "EnableLoopback", "MixStreamEx", "GetMaxPlayChannelCount",
// "GetRemoteSoundLevel", "GetCaptureSoundLevel", "GetDuration".
void setReturn(const QString &function, const QVariant &value);
// The error code of the kit's later answer to a call, from now on, until
// reset: "InitSDK" (OnInitSDK), "LoginChannel" (OnLoginChannel),
// "StartPublish2" (OnPublishStateUpdate), "PlayStream" (OnPlayStateUpdate),
// "MixStreamEx" (OnMixStreamEx).
void setAnswerCode(const QString &function, int code);

// The kit's error codes, as the classifiers of ZEGO::BASE know them.
enum ErrorCode : int {
    ErrorInitSdk = 10001001,
    ErrorNotLogin = 10001105,
    ErrorMediaServerNetwork = 10008001,
    ErrorLogicServerNetwork = 10009002,
    ErrorMixStreamNotExist = 150,
    ErrorPlayStreamNotExist = 12301004,
    ErrorPublishBadName = 10005002,
    ErrorPublishStop = 10005003,
    ErrorPlayForbid = 12301011,
    ErrorDnsResolve = 10007001,
    ErrorNetworkUnreach = 10007002,
    ErrorHttpProtocol = 10007003,
    ErrorReqFrequencyLimit = 10007004,
    ErrorLiveRoom = 10002001,
    ErrorManualKickout = 63000001,
    ErrorRoomSession = 10002002,
};

// Devices the kit lists from now on, as (id, name); the first is the default.
using DeviceList = QVector<QPair<QString, QString>>;
void setVideoDevices(const DeviceList &devices);
void setAudioDevices(ZEGO::AV::AudioDeviceType type, const DeviceList &devices);

// Runs call on the kit's thread, as the kit raises its callbacks.
void raise(std::function<void()> call);
// The registered callbacks (null when none).
ZEGO::AV::IZegoLiveCallback2 *liveCallback();
ZEGO::AV::IZegoDeviceStateCallback *deviceStateCallback();
ZEGO::AV::IZegoLiveEventCallback *liveEventCallback();
ZEGO::MIXSTREAM::IZegoMixStreamExCallback *mixStreamCallback();
ZEGO::MEDIASIDEINFO::IZegoMediaSideCallback *mediaSideCallback();
// The event receiver registered for a media player (null when none).
ZEGO::MEDIAPLAYER::IZegoMediaPlayerEventWithIndexCallback *mediaPlayerEventCallback(int index);

// Typed injections of the most used callbacks, raised on the kit's thread.
void injectPublishQuality(const QString &streamId,
                          const ZEGO::AV::PublishQuality &quality,
                          int channel);
void injectPlayQuality(const QString &streamId, const ZEGO::AV::PlayQuality &quality);
// Keys and values as the kit's event info carries them (at most ten).
void injectLiveEvent(int event, const QVector<QPair<QByteArray, QByteArray>> &info);
// The packet as it arrives, header included.
void injectSideInfo(const QString &streamId, const QByteArray &packet);
void injectDeviceError(const QString &deviceName, int errorCode);
// A device plugged in or pulled out.
void injectAudioDeviceState(ZEGO::AV::AudioDeviceType type,
                            const QString &deviceId,
                            const QString &deviceName,
                            ZEGO::AV::DeviceState state);
void injectVideoDeviceState(const QString &deviceId,
                            const QString &deviceName,
                            ZEGO::AV::DeviceState state);
// A volume or mute change of an audio device, as OnAudioVolumeChanged tells it.
void injectAudioVolume(ZEGO::AV::AudioDeviceType type,
                       const QString &deviceId,
                       ZEGO::AV::VolumeType volumeType,
                       unsigned volume,
                       bool muted);
void injectScreenCaptureError(ZegoScreenCaptureCaptureError error);

// The stream ids of others that the kit knows in its room.
QStringList roomStreams();
// Frames pushed into the kit through a publish channel's external device.
int capturedFrameCount(int channel);
// Frames the screen-capture library has delivered since its last start.
int screenFrameCount();
// Whether the kit draws into the view (a preview or a played stream), and
// what it draws: "preview <channel>" or "stream <stream id>".
QString drawnInto(QWidget *view);
// The sign bytes InitSDK was given last.
QByteArray appSign();

} // namespace ZegoKitTest
