#pragma once

#include "model/classtypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

class DeviceController;

/*
 * The checked side of a remote device check: lives on the client whose
 * devices another user (the checking user) looks at, for as long as the
 * check runs. Carries out that user's commands on the local devices through
 * the local device controller, reports the devices, their states, mutes and
 * test results back, and tells the local device test views what the
 * checking user does. Device data is read from the local controller each
 * time a report is built; nothing is cached. GUI thread only.
 */
class AssistantDeviceCheckController : public QObject
{
    Q_OBJECT

public:
    AssistantDeviceCheckController(const QString &actorId, const QString &actorType);
    ~AssistantDeviceCheckController() override;

    QString checkingUser() const { return m_checkingUser; }
    QString checkingUserType() const { return m_checkingUserType; }

    // The JSON array of the device information objects of the devices that
    // take part in the test; "[]" with none.
    QString getDevices() const;
    QString getCameraInfo() const;
    QString getMicrophoneInfo() const;
    QString getSpeakerInfo() const;
    static QStringList base64EncodeDeviceString(const QList<QString> &texts);

    void sendDevicesInfo();
    void refreshDevices();
    void retestDeviceFromRemote(StreamDeviceType type);
    void updateDevice(StreamDeviceType type, const QString &id);

    // Called by the local device test dialog: a test of the checked user
    // ended (1 passed, else the dialog's failure code), or was started again.
    void currentDeviceTestResult(StreamDeviceType type, int result);
    void retestDevice(StreamDeviceType type);

Q_SIGNALS:
    void signal_cameraChanged(QString cameraId);
    void signal_microphoneChanged(QString);
    void signal_speakerChanged(QString speakerId);
    void signal_checkTypeChanged(StreamDeviceType deviceType);
    // The volume is within 0..100.
    void signal_speakerVolumeChanged(QString, int);
    void signal_retestDevice(StreamDeviceType);

public Q_SLOTS:
    void onDeviceCheckCommandReceived(QString command, QString actorId, QString actorType);
    void onDeviceStateChanged(StreamDeviceType, QString, StreamDeviceWorkingState);
    void onAudioMuted(bool);
    void onVideoMuted(bool);

private:
    // The local device controller; null outside a class.
    static DeviceController *devices();
    void send(const QString &command) const;
    void reportDeviceType(StreamDeviceType type);
    // The device information object of the camera, microphone or speaker.
    QString deviceInfoOf(StreamDeviceType type) const;

    QString m_checkingUser;
    QString m_checkingUserType;
};
