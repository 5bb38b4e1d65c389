#pragma once

#include "adapter/streamcontext.h"

#include <vekmediasdk.h>

#include <QHash>
#include <QSharedPointer>
#include <QString>

class VekDeviceStateCallback;

/*
 * The device side of the engine on the maker's media framework: the
 * camera, microphone and speaker lists, the current speaker, the system
 * volume and mutes, the speaker test, the room's conference and the two
 * sampling timers. Publishing, playing and the sampling itself belong to
 * its one engine, QxStreamContext.
 *
 * GUI thread. The framework's device and capture callbacks come on its own
 * threads: they only emit, and the list, speaker and test changes they
 * start run here through queued connections.
 */
class VekStreamContext : public StreamContext, public VekMediaSdk::ICaptureCallback
{
    Q_OBJECT

public:
    ~VekStreamContext() override;

    // A framework volume (0-100) as a level 0-8.
    static int evaluateVolumeLevel(int volume);

    // The framework's devices of a kind, id to name, as it lists them now.
    QHash<QString, QString> enumerateCameraDevices();
    QHash<QString, QString> enumerateMicrophoneDevices();
    QHash<QString, QString> enumerateSpeakerDevices();

    // Ends a running speaker test.
    void stopTestSpeaker();

    // The speaker test's capture: a played file has ended (event 1012).
    // Framework thread.
    void
    OnCaptureEvent(VekMediaSdk::CaptureEvent event, int value, void *data, void *userData) override;

    // The player volume (0-100) given to every player.
    int playerVolume() const { return m_playerVolume; }
    // The room's id while in a room, else empty.
    QString conferenceId() const { return m_conferenceId; }
    bool inRoom() const { return m_inRoom; }

signals:
    // 1 a device was added, -1 removed; emitted on the framework's thread.
    void signal_cameraDeviceChanged(int change);
    void signal_microphoneDeviceChanged(int change);
    void signal_speakerDeviceChanged(int change);
    void signal_speakerTestPlayOver();
    void signal_volumeChanged(int volume);

public slots:
    // The stream session's room requests.
    void onEnterRoom(const QString &roomId);
    void onLeftRoom(const QString &roomId);
    void onCameraDeviceChanged(int change);
    void onMicrophoneDeviceChanged(int change);
    void onSpeakerDeviceChanged(int change);
    void onSpeakerTestPlayOver();
    void onDeviceError(int kind, const QString &text);

protected:
    VekStreamContext();

    // The sampling timers' work while in a room: every 5000 ms and every
    // 500 ms.
    virtual void updateStreamQuality() = 0;
    virtual void sampleVolumes() = 0;

    void timerEvent(QTimerEvent *event) override;

    void _uninitialize() override;
    QHash<QString, QString> _getCameraDevices() override { return m_cameras; }
    QHash<QString, QString> _getMicDevices() override { return m_microphones; }
    QHash<QString, QString> _getAudioPlayerDevices() override { return m_speakers; }
    void _setAudioVolume(int volume) override;
    bool _supportScreenCapture() override { return true; }
    bool _supportCaptureParametersDynamicAdjust(CaptureParameter parameter) override
    {
        return parameter != CaptureParameter_NotWhileCapturing;
    }
    bool _supportAdaptiveCaptureResolution() override { return true; }
    void _refreshDevices() override;
    QStringList _getStreamPlayUrls() override;
    bool _supportAudioVolumeIndication() override { return true; }
    void _enableAudioVolumeIndication(bool) override {}
    bool _useSystemVolume() override { return true; }
    int _getSystemVolume() override;
    void _setSystemVolume(int volume) override;
    void _testSpeaker(const QString &speakerId, const QString &audioFile) override;
    bool _supportSpeakerPlayTest() override { return true; }
    QString _getCurrentSpeaker() override { return m_currentSpeaker; }
    bool _setCurrentSpeaker(const QString &id) override;
    bool _syncSpeakerVolumeWithSystem() override { return true; }
    bool _isSpeakerMuted() override;
    void _setSpeakerMute(bool mute) override;
    bool _isApplicationMuted() override { return _isSpeakerMuted(); }
    void _setApplicationMute(bool mute) override { _setSpeakerMute(mute); }
    QString _getCurrentMicrophone() override { return QString(); }
    int _getMaxPlayerCount() override { return requiredPlayerCount; }

    static constexpr int requiredPlayerCount = 100000;
    static constexpr int qualityPeriodMs = 5000;
    static constexpr int volumePeriodMs = 500;

    // Timer ids; -1 while a timer does not run.
    int m_qualityTimerId = -1;
    int m_volumeTimerId = -1;

private:
    QHash<QString, QString> enumerate(int (*count)(),
                                      bool (*device)(int, VekMediaSdk::DeviceInfo *),
                                      const char *name,
                                      const char *countLabel,
                                      bool tracksDefault);
    // A list's change as the framework told it: the first device added or
    // removed is reported.
    void takeDeviceChange(QHash<QString, QString> &stored,
                          const QHash<QString, QString> &fresh,
                          StreamDeviceType type,
                          int change);
    void stopTimers();

    // The speaker test's capture and its sound's id.
    VekMediaSdk::ILiveCapture *m_testCapture = nullptr;
    int m_testSoundId = 0;
    QString m_currentSpeaker;
    QString m_defaultSpeaker;
    int m_playerVolume = 100;
    int m_pendingSystemVolume = 0;
    QString m_conferenceId;
    QHash<QString, QString> m_cameras;
    QHash<QString, QString> m_microphones;
    QHash<QString, QString> m_speakers;
    QSharedPointer<VekDeviceStateCallback> m_deviceStateCallback;
    bool m_deviceCallbackRegistered = false;
    bool m_inRoom = false;
};
