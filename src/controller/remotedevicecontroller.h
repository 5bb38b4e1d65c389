#pragma once

#include "controller/devicecontroller.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

class PlayerAdapter;

/*
 * Another user's devices on the client that checks them: a device controller
 * whose device lists, current devices, mutes and test results are the
 * checked user's, as that user's client reports them, and whose choices
 * become commands to that client. It never touches the local devices; of the
 * engine it only hears the sound levels, to show the checked user's
 * microphone level. Made and deleted by RemoteDeviceCheckSession. GUI thread
 * only.
 */
class RemoteDeviceController : public DeviceController
{
    Q_OBJECT

public:
    explicit RemoteDeviceController(const QString &userId);
    ~RemoteDeviceController() override;

    QString checkedUser() const { return m_checkedUser; }

    // Takes a "devices" array of device information objects.
    void updateDevices(QList<QVariant> &devices);
    // Tells the checked user which device is tested now / to test it again.
    void checkDevice(StreamDeviceType type);
    void retestRemoteDevice(StreamDeviceType type);
    void changeRemoteSpeakerVolume(int volume);
    int remoteSpeakerVolume() const { return m_remoteSpeakerVolume; }
    // The player of the checked user's stream (held weakly; null detaches).
    void attachPlayer(PlayerAdapter *player);
    PlayerAdapter *attachedPlayer() const;
    // Asks the class's teacher to unmute the checked user; muting is not
    // offered.
    void muteAudio(bool mute, const QString &userId);
    void muteVideo(bool mute, const QString &userId);
    using DeviceController::muteAudio;
    using DeviceController::muteVideo;

    // The checked user's devices as last reported. They are kept here, apart
    // from the base's tables: choosing a current device in the base writes
    // the local user's choice into the local data.
    QHash<QString, QString> remoteDevices(StreamDeviceType type) const;
    QString remoteCurrentId(StreamDeviceType type) const;
    bool isRemoteAudioMuted() const { return m_audioMuted; }
    bool isRemoteVideoMuted() const { return m_videoMuted; }
    bool isRemoteDevicesRefreshed() const { return m_devicesRefreshed; }

    bool needShowDeviceDialog() const override { return false; }
    void refreshDevices() override;
    bool needTestCamera() const override { return m_cameraToTest; }
    bool needTestMicrophone() const override { return m_microphoneToTest; }
    bool needTestSpeaker() const override { return m_speakerToTest; }
    void updateCurrentCamera(const QString &id) override;
    void updateCurrentMicrophone(const QString &id) override;
    void updateCurrentSpeaker(const QString &id) override;
    void resetCurrentCameraError() override {}
    void retest() override {}
    void muteAllUsers(bool) override {}
    void resumeMutedDevices() override {}
    // The checked user's microphone and camera mutes; the speaker has none.
    bool isCurrentMicrophoneMuted() override { return m_audioMuted; }
    bool isCurrentSpeakerMuted() override { return false; }
    bool isAppAudioMuted() override { return m_videoMuted; }

Q_SIGNALS:
    void signal_deviceRefresed();
    void signal_remoteVolumeChanged(int);
    void signal_testResult(StreamDeviceType deviceType, QString deviceId, int);
    void signal_remoteRetest(StreamDeviceType);

public Q_SLOTS:
    void onDeviceCheckCommandReceived(QString command, QString actorId, QString actorType);
    void onStreamVolumedChanged(QMap<QObject *, StreamVolumeLevel> levels);

private:
    // One device type as the checked user reported it.
    struct RemoteDevices
    {
        QHash<QString, QString> devices; // id to name
        QString currentId;
    };

    RemoteDevices *remoteOf(StreamDeviceType type);
    void resetRemoteState();
    void updateDeviceInfo(StreamDeviceType type, const QVariantMap &info);
    void acknowledgeCurrent(StreamDeviceType type, const QString &id);
    void updateMuteState(StreamDeviceType type, bool muted);
    void askToChange(StreamDeviceType type, const QString &id);
    void askTeacherToUnmute(StreamDeviceType type, bool mute, const QString &userId);

    void send(const QString &command) const;

    QString m_checkedUser;
    bool m_cameraToTest = false;
    bool m_microphoneToTest = false;
    bool m_speakerToTest = false;
    QPointer<PlayerAdapter> m_player;
    int m_remoteSpeakerVolume = 0;

    RemoteDevices m_cameras;
    RemoteDevices m_microphones;
    RemoteDevices m_speakers;
    bool m_audioMuted = false;
    bool m_videoMuted = false;
    bool m_devicesRefreshed = false;
};
