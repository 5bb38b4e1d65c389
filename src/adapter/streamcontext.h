#pragma once

#include <QObject>
#include <QString>

// The stream vocabulary shared by the engines, the seats and the class data.

// Bit flags of what a stream carries.
enum StreamType {
    StreamType_None = 0,
    StreamType_Video = 1,
    StreamType_Audio = 2,
    StreamType_Screen = 4,
};

// A user's camera or microphone as the seats show it.
enum StreamDeviceStatus {
    StreamDeviceStatus_None = 0,
    StreamDeviceStatus_Normal = 1,
    StreamDeviceStatus_Muted = 2,
    StreamDeviceStatus_NoDevice = 3,
    StreamDeviceStatus_Failed = 4,
    StreamDeviceStatus_NotAuthorized = 5,
    StreamDeviceStatus_Background = 6,
};

// Sampled sound level of a stream, 0 (silent) to 8.
enum StreamVolumeLevel {
    StreamVolumeLevel_0 = 0,
    StreamVolumeLevel_1,
    StreamVolumeLevel_2,
    StreamVolumeLevel_3,
    StreamVolumeLevel_4,
    StreamVolumeLevel_5,
    StreamVolumeLevel_6,
    StreamVolumeLevel_7,
    StreamVolumeLevel_8,
};

/*
 * The engine-neutral signal object: engines publish through it, views and
 * reporters listen. Delivered on the GUI thread.
 */
class StreamContextSignal : public QObject
{
    Q_OBJECT

signals:
    // A quality record of a stream as compact JSON ("upFps", "upLostRate" ...).
    void signal_streamQosUpdated(const QString &streamId, const QString &qosJson);
};

// The engine-neutral media interface; only its shared static values so far.
class StreamContext
{
public:
    static inline QString userId;
    static inline int maxStreamNum = 0;
    // Created by its first user when null; never owned by a parent.
    static inline StreamContextSignal *streamContextSignal = nullptr;

    // The configured up-stream frame rate of the stream; 0 while no engine runs.
    static int getStreamRefUpFps(const QString &) { return 0; }
};
