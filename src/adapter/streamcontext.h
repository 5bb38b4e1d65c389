#pragma once

#include <QMetaType>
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

// Quality grade of a stream, lower is better: remote play grades run 1 to 4,
// publish grades 2 to 5.
enum StreamQuality {
    StreamQuality_Unknown = 0,
    StreamQuality_Excellent = 1,
    StreamQuality_Good = 2,
    StreamQuality_Medium = 3,
    StreamQuality_Poor = 4,
    StreamQuality_Bad = 5,
};

// The device an engine event concerns; None stands for all devices together.
enum StreamDeviceType {
    StreamDeviceType_None = 0,
    StreamDeviceType_Camera = 1,
    StreamDeviceType_Microphone = 2,
    StreamDeviceType_Speaker = 3,
};

enum StreamDeviceWorkingState {
    StreamDeviceWorkingState_Unknown = 0,
    StreamDeviceWorkingState_Added = 1, // added, or works again
    StreamDeviceWorkingState_Removed = 2,
    StreamDeviceWorkingState_Failed = 3,
    StreamDeviceWorkingState_OpenFailed = 4,
    StreamDeviceWorkingState_ListChanged = 5,
};

// Which volume an engine volume event concerns.
enum StreamVolumeType {
    StreamVolumeType_None = 0,
    StreamVolumeType_Capture = 1,
    StreamVolumeType_Playback = 2,
};

Q_DECLARE_METATYPE(StreamVolumeLevel)
Q_DECLARE_METATYPE(StreamQuality)
Q_DECLARE_METATYPE(StreamDeviceType)
Q_DECLARE_METATYPE(StreamDeviceWorkingState)
Q_DECLARE_METATYPE(StreamVolumeType)

/*
 * The engine-neutral signal object: engines publish through it, views and
 * reporters listen. Engines may emit from their own threads; receivers on the
 * GUI thread get queued calls, for which the stream vocabulary is registered
 * by StreamContextManager::initializeStreamContext().
 */
class StreamContextSignal : public QObject
{
    Q_OBJECT

signals:
    // An engine start succeeded (StreamContext::initialized just became true).
    void signal_initializeSuccessed();
    void signal_initializeFailed();
    // An engine shut-down has completed.
    void signal_uninitialized();
    // A quality record of a stream as compact JSON ("upFps", "upLostRate" ...).
    void signal_streamQosUpdated(const QString &streamId, const QString &qosJson);
};

/*
 * The engine-neutral media interface. Each engine derives from it and is
 * started by its own static initialise, which makes it the current context;
 * the shared state lives in static members, all touched on the GUI thread.
 */
class StreamContext : public QObject
{
    Q_OBJECT

public:
    ~StreamContext() override;

    // The current engine; null while none was created.
    static inline StreamContext *streamContext = nullptr;
    // A second engine that plays RTMP streams; may equal streamContext.
    static inline StreamContext *rtmpContext = nullptr;
    // An engine is up / an engine shut-down is under way; set by the engines.
    static inline bool initialized = false;
    static inline bool uninitializing = false;
    static inline QString userId;
    static inline int maxStreamNum = 0;
    // Created by its first user when null; never owned by a parent.
    static inline StreamContextSignal *streamContextSignal = nullptr;

    // The signal object, created first when it is still missing.
    static StreamContextSignal *signalObject();

    // Shuts the running engines down; an engine that finishes later reports
    // it with signal_uninitialized().
    static void uninitialize();

    // The configured up-stream frame rate of the stream; 0 while no engine runs.
    static int getStreamRefUpFps(const QString &) { return 0; }
    // The stream id under which the engine publishes that stream of the
    // identifier (type may combine flags); empty while no engine runs.
    static QString getStreamPublishUrl(const QString &userId, StreamType type);

protected:
    using QObject::QObject;

    // Shuts this engine down and clears the statics it set.
    virtual void _uninitialize() = 0;
    // Hands a new configuration text to the running engine; true when the
    // engine must be restarted for it.
    virtual bool _updateConfig(const QString &config) = 0;
    virtual QString _getStreamPublishUrl(const QString &userId, StreamType type) = 0;

private:
    // Re-configures the running engine when a class room is joined again.
    friend class StreamContextManager;
};
