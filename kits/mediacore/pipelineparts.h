#pragma once

#include "mediacore.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <initializer_list>
#include <mutex>

typedef struct _GstCaps GstCaps;
typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

/*
 * The pieces every pipeline of the core is made of: elements made one by
 * one and given their properties (never parsed from text, so no device name
 * can change what a pipeline does), the capture sources and the speaker
 * sink the settings name, and the meters and pictures read from them.
 */
namespace MediaCore {

// The level and main frequency of the last buffer of sound that passed.
class SoundMeter
{
public:
    void measure(const qint16 *samples, int count, int rate);
    float level() const { return m_level; }
    double frequency() const { return m_frequency; }

private:
    std::atomic<float> m_level{0};
    std::atomic<double> m_frequency{0};
};

struct PictureFeed::Private
{
    // The pipeline's source the pictures go to: the newest that took the
    // feed, held until another does or the feed goes.
    void attach(GstElement *source);

    std::mutex mutex;
    GstElement *source = nullptr;
    QSize size;
};

namespace Parts {

// Sound runs as mono 16-bit samples at this rate through every pipeline.
constexpr int SampleRate = 48000;
// Sound is captured and sent in frames of this length: each frame is a
// packet with its own way through both pipelines and the room server, and
// 20 ms frames cost twice the packets for 20 ms less delay.
constexpr int SoundFrameMs = 40;

// GStreamer started, once for the process; a call while another thread
// starts it waits for it.
void initGStreamer();

GstElement *make(const char *factory, const char *name = nullptr);
GstCaps *rawVideoCaps(const CaptureSettings &settings);
GstCaps *rawSoundCaps();
// Takes the caps.
GstElement *capsFilter(GstCaps *caps, const char *name = nullptr);
// Adds the elements to the bin and links them in order; false on a missing
// element or a failed link.
bool chain(GstElement *bin, std::initializer_list<GstElement *> elements);
// Brings the settings' source to the settings' rate: a camera's pictures by
// dropping the extra ones as they come, a picture feed's by repeating them.
GstElement *rateCap(const CaptureSettings &settings);
// A sink of BGRx pictures that keeps only the newest.
GstElement *appSink(const char *name);

// The camera the settings name, or the generated picture; likewise the
// microphone; named "camera" and "microphone".
GstElement *cameraSource(const CaptureSettings &settings);
GstElement *microphoneSource(const CaptureSettings &settings);
// A sound server's source, one sent frame a buffer.
GstElement *soundServerSource(const QString &device, const char *name);
// The speaker by its id; the silent speaker drops the sound in real time.
// Named "speaker".
GstElement *speakerSink(const QString &speakerId);

// Measures the sound leaving the element (raw sound as rawSoundCaps gives
// it) into the meter, which must outlive the pipeline.
void meterSound(GstElement *element, SoundMeter *meter);
// The picture of a sample from an appSink; null when it has none.
QImage sampleImage(GstSample *sample);

} // namespace Parts
} // namespace MediaCore
