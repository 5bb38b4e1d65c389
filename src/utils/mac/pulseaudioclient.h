#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

/*
 * The client's connection to the sound server (PulseAudio's native protocol,
 * which pipewire-pulse speaks too), for the audio-device helpers of machelper.
 *
 * One connection is shared by the whole process and made on first use; a lost
 * connection is made again by the next call. Every query blocks the caller
 * until the server answers, at most kTimeoutMs; without a server it fails at
 * once (the client never starts a server of its own).
 *
 * The default-sink watch runs on the connection's own thread: the callback
 * given to watchDefaultSink() is called there, once for each change of the
 * default sink's name. So does the routing of the process's new playback
 * streams.
 */
class PulseAudioClient
{
public:
    struct Sink
    {
        quint32 index = 0;
        QByteArray name;
        QString description;
        // The loudest channel, relative to the sink's normal volume (1.0 is 100%).
        double volume = 0.0;
        bool mute = false;
        quint32 sampleRate = 0;
    };

    static const int kTimeoutMs = 2000;

    static PulseAudioClient &instance();
    ~PulseAudioClient();

    std::optional<QByteArray> defaultSinkName();
    std::optional<QByteArray> defaultSourceName();
    std::optional<Sink> sinkByName(const QByteArray &name);
    std::optional<Sink> sinkByIndex(quint32 index);
    // All sinks in the server's order.
    std::optional<QVector<Sink>> sinks();

    // Scales every channel so that the loudest is at volume (1.0 is 100%, and
    // the most), keeping the balance between channels.
    bool setSinkVolume(quint32 index, double volume);
    bool setSinkMute(quint32 index, bool mute);

    // Keeps every playback stream of this process on the sink of that name:
    // the streams there now move to it, and each one made later is moved to
    // it as the server announces it. False (and nothing routed) when the
    // server has no such sink or cannot be reached.
    bool routeOwnPlayback(const QByteArray &sinkName);

    // Starts or stops the default-sink watch. The result is 0 on success, else
    // the sound server's error number (never 0).
    int watchDefaultSink(std::function<void()> onChange);
    int stopWatchingDefaultSink();

private:
    PulseAudioClient();
    std::optional<QByteArray>
    defaultName(void (*collect)(struct pa_context *, const struct pa_server_info *, void *));
    PulseAudioClient(const PulseAudioClient &) = delete;
    PulseAudioClient &operator=(const PulseAudioClient &) = delete;

    struct Private;
    std::unique_ptr<Private> d;
};
