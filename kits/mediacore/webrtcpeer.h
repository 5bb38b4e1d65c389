#pragma once

#include "mediacore.h"
#include "pipelineparts.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace MediaCore {

/*
 * One WebRTC session of a GStreamer pipeline around webrtcbin: a publisher
 * sends capture and offers, a player receives and answers. With
 * loopbackOnly, its ICE agent gathers on 127.0.0.1 alone, and only loopback
 * candidates are offered or taken (trickled or in the remote description).
 * The hooks are called on streaming threads and must only hand over; the
 * owner calls everything else on one thread of its own.
 */
class WebRtcPeer
{
public:
    struct Hooks
    {
        std::function<void(const QString &sdp)> localDescription;
        std::function<void(int mlineIndex, const QString &candidate)> candidate;
        std::function<void()> firstFrame;
        std::function<void(const QString &error)> failed;
    };

    static std::unique_ptr<WebRtcPeer> publisher(const CaptureSettings &settings,
                                                 FrameSink preview,
                                                 Hooks hooks,
                                                 bool loopbackOnly,
                                                 QString *error);
    static std::unique_ptr<WebRtcPeer> player(const PlaySettings &settings,
                                              FrameSink sink,
                                              Hooks hooks,
                                              bool loopbackOnly,
                                              QString *error);
    // Stops the pipeline; no hook runs after it returns.
    ~WebRtcPeer();

    bool start();
    // The room server's answer (publisher) or offer (player, which answers).
    void setRemoteDescription(const QString &sdp);
    void addCandidate(int mlineIndex, const QString &candidate);

    // False when the change needs a new pipeline (another device).
    bool updateCapture(const CaptureSettings &settings);
    void updatePlay(const PlaySettings &settings);

    const SoundMeter &sound() const { return m_sound; }
    Quality quality() const;
    // Asks webrtcbin for its statistics; quality() has them shortly after.
    void refreshQuality();

    // Keeps only the loopback candidates of a description.
    static QString loopbackOnly(const QString &sdp);
    static bool isLoopbackCandidate(const QString &candidate);

    struct Private;

private:
    WebRtcPeer();
    static std::unique_ptr<WebRtcPeer>
    create(const char *name, FrameSink frames, Hooks hooks, bool loopbackOnly);
    static std::unique_ptr<WebRtcPeer>
    ready(std::unique_ptr<WebRtcPeer> peer, bool built, QString *error);

    std::unique_ptr<Private> d;
    SoundMeter m_sound;
};

} // namespace MediaCore
