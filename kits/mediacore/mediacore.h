#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVector>

#include <functional>
#include <memory>

/*
 * The media core the stand-in engines stand on: real capture (camera and
 * microphone, or a generated picture and tone where a machine has none),
 * published to and played from a WebRTC room server (a Janus VideoRoom),
 * pictures handed to the engine as images and sound sent to a speaker.
 *
 * All functions may be called from any thread and return at once. Events
 * arrive on the core's own thread; frames arrive on a streaming thread of
 * the stream they belong to. Nothing is sent to any address the room
 * server does not offer, and while the room server is on loopback no
 * candidate but a loopback one is offered or taken.
 */
namespace MediaCore {

enum class DeviceKind { Camera, Microphone, Speaker };

struct Device
{
    QString id;
    QString name;
};

// The stand-ins for a kind of device the machine has none of.
inline constexpr const char *GeneratedCameraId = "generated-camera";
inline constexpr const char *GeneratedMicrophoneId = "generated-microphone";
inline constexpr const char *SilentSpeakerId = "silent-speaker";

// The machine's devices of a kind by their own names, the default first;
// one generated device, named so, when it has none.
QVector<Device> devices(DeviceKind kind);

// The file an installation keeps GStreamer's plug-in registry in, in its
// Resources folder.
inline constexpr const char *RegistryFileName = "gstreamer-registry.bin";

// Builds the registry of this machine's GStreamer plug-ins into that file,
// readable by every user: done once when the program is installed, so that
// a user's first start does not load every plug-in to build its own. False
// when it could not be made. For a process of its own, which it ends with
// GStreamer started.
bool buildRegistry(const QString &path);

// GStreamer reads its plug-in registry from the user's cache, copied there
// from the installation's on a first start; it only checks the copy against
// the plug-ins (and brings it up to date when they changed). Nothing when
// the environment names a registry. Sets the environment: call it before the
// program starts any thread.
void useRegistry(const QString &installedRegistry);

// Starts GStreamer on a thread of its own. Its plug-in registry is read
// from the user's cache, or built anew where there is none to read or after
// the installation's plug-ins changed, which takes most of a second: begun at
// the program's start, it is ready by the time a class is entered instead
// of holding up the thread of the first call that needs it. Calls after the
// first do nothing.
void prepareInBackground();

/*
 * The machine's cameras, microphones and speakers coming and going while it
 * runs, as the device monitor sees them. changed is called on a thread of
 * the monitor's; none after the watch is destroyed.
 */
class DeviceWatch
{
public:
    using Changed = std::function<void(DeviceKind kind, const Device &device, bool added)>;
    explicit DeviceWatch(Changed changed);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch &) = delete;
    DeviceWatch &operator=(const DeviceWatch &) = delete;

    // False when the monitor cannot start.
    bool start();

    struct Private;

private:
    std::unique_ptr<Private> d;
};

/*
 * Pictures a stream sends instead of a camera's (a shared screen), pushed
 * by their owner from any thread; pictures pushed before a pipeline takes
 * the feed, or after it ended, are dropped.
 */
class PictureFeed
{
public:
    PictureFeed();
    ~PictureFeed();
    PictureFeed(const PictureFeed &) = delete;
    PictureFeed &operator=(const PictureFeed &) = delete;

    void push(const QImage &picture);

    struct Private;
    const std::unique_ptr<Private> d;
};

struct CaptureSettings
{
    QString cameraId = GeneratedCameraId;
    QString microphoneId = GeneratedMicrophoneId;
    int width = 640;
    int height = 360;
    int fps = 15;
    int videoBitrateBps = 600000;
    int audioBitrateBps = 48000;
    bool cameraOn = true;
    bool microphoneOn = true;
    // When set, the pictures come from the feed instead of the camera.
    std::shared_ptr<PictureFeed> pictures;
    // What the generated devices make: a solid colour (0 for a moving test
    // pattern) and a tone.
    QRgb generatedColour = 0;
    int generatedToneHz = 440;
    // For measuring: each captured picture carries the time it was
    // captured (stampedTime()).
    bool stampTime = false;
    // A sound server source mixed into the sound sent, after the
    // microphone's volume (SystemSoundSourceId: the computer's sound);
    // empty: none.
    QString systemSound;
    // The preview's pictures at the size its view shows them, as
    // PlaySettings::shownSize gives a played stream's; what is sent keeps
    // the settings' size. Read when the stream is published; an update
    // leaves it as it was.
    std::function<QSize()> previewShownSize;
};

// The monitor of the sink the speakers play on: what the computer plays.
constexpr char SystemSoundSourceId[] = "@DEFAULT_MONITOR@";

// The capture time a picture of a stream with stampTime carries, in
// milliseconds of the machine's monotonic clock (cut to 32 bits), read from
// the picture as it arrives; and that clock now.
bool stampedTime(const QImage &picture, quint32 *milliseconds);
quint32 monotonicMilliseconds();

struct PlaySettings
{
    QString speakerId = SilentSpeakerId;
    int volume = 100; // 0-100
    bool audio = true;
    bool video = true;
    // Asked on the stream's thread before each picture: the size in pixels
    // its view shows it at. The pictures then come scaled down to cover
    // that size, the stream's shape kept, so that a seat much smaller than
    // the stream is not handed every picture whole to scale as it paints.
    // Unset, empty or larger than the stream: the stream's own size. Read
    // when the stream starts to play; an update leaves it as it was.
    std::function<QSize()> shownSize;
};

// The statistics of a stream, from its WebRTC session.
struct Quality
{
    double fps = 0;
    double videoKbps = 0;
    double audioKbps = 0;
    int rttMs = 0;
    double packetLossRate = 0; // 0-1
    int width = 0;
    int height = 0;
    // No session carries the stream now (never published or played here,
    // or the room server's connection went with it): nothing gets through.
    bool lost = false;
};

// How good a connection is by its statistics, as the engines grade it:
// 0 excellent, 1 good, 2 medium, 3 poor (and a lost stream).
int grade(const Quality &quality);

enum Code : int {
    Ok = 0,
    ServerUnreachable = 1,
    Refused = 2,      // not on the room's list, or no such room
    NoSuchStream = 3, // nobody publishes it
    NegotiationFailed = 4,
    PipelineFailed = 5,
};

// Frames in the image's own format (RGB32), on a streaming thread.
using FrameSink = std::function<void(const QImage &frame)>;

// Within a FrameSink's call: the size of the stream the frame comes from,
// before it was scaled for its view (PlaySettings::shownSize); anywhere
// else the frame's own size.
QSize streamSizeOf(const QImage &frame);

struct Events
{
    std::function<void(Code code)> opened;
    std::function<void(const QString &streamId, Code code, const QString &reason)> published;
    std::function<void(const QString &streamId, Code code, const QString &reason)> playing;
    std::function<void(const QString &streamId)> firstFrame;
    // A played stream's publisher left, or its session ended.
    std::function<void(const QString &streamId)> removed;
    std::function<void(const QString &reason)> lost;
};

/*
 * The camera and microphone of this machine alone, without a room: for a
 * preview or a device test. The pictures go to the sink as they are
 * captured (at the settings' size and rate); the microphone's level can be
 * read at any time. cameraOn and microphoneOn choose what is captured.
 */
class LocalCapture
{
public:
    LocalCapture(const CaptureSettings &settings, FrameSink pictures);
    // Stops; no picture arrives after it returns.
    ~LocalCapture();
    LocalCapture(const LocalCapture &) = delete;
    LocalCapture &operator=(const LocalCapture &) = delete;

    // False, with the reason, when the devices cannot be opened.
    bool start(QString *error);
    // 0-100, over the last tenth of a second.
    float microphoneLevel() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

/*
 * A sound file played once on a speaker, as a speaker test plays it. Any
 * format GStreamer decodes.
 */
class SoundFilePlayer
{
public:
    SoundFilePlayer(const QString &path, const PlaySettings &settings);
    ~SoundFilePlayer();
    SoundFilePlayer(const SoundFilePlayer &) = delete;
    SoundFilePlayer &operator=(const SoundFilePlayer &) = delete;

    // False, with the reason, when the file or the speaker cannot be opened.
    bool start(QString *error);
    // 0-100, over the last tenth of a second of what was played.
    float level() const;
    // The file has been played to its end, or failed on the way.
    bool finished() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

class Worker;

/*
 * One user in one room of a room server. Publishing and playing wait for
 * the room to be open and then go in the order they were asked for.
 */
class Session
{
public:
    explicit Session(Events events);
    // Leaves the room; no event arrives after it returns.
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The room's pin (which only its members are told) and the user's own
    // token on the room's list; neither is logged.
    void open(const QUrl &server, const QString &room, const QString &pin, const QString &token);

    void publish(const QString &streamId, const CaptureSettings &settings, FrameSink preview);
    // Takes effect at once where it can, else by publishing anew.
    void updateCapture(const QString &streamId, const CaptureSettings &settings);
    void unpublish(const QString &streamId);

    void play(const QString &streamId, const PlaySettings &settings, FrameSink sink);
    void updatePlay(const QString &streamId, const PlaySettings &settings);
    void stopPlay(const QString &streamId);

    // Any thread: the sound level (0-100) of the last tenth of a second of
    // a published stream's capture or of a played stream, and the main
    // frequency (Hz) of what is played.
    float publishedLevel(const QString &streamId) const;
    float playedLevel(const QString &streamId) const;
    double playedFrequency(const QString &streamId) const;
    Quality publishQuality(const QString &streamId) const;
    Quality playQuality(const QString &streamId) const;

private:
    std::unique_ptr<Worker> d;
};

} // namespace MediaCore
