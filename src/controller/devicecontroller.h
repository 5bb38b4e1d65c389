#pragma once

#include <QObject>
#include <QReadWriteLock>
#include <QString>

/*
 * The local user's devices and every participant's device and mute state; one
 * per class controller, which owns it.
 *
 * So far only what the class controller, the engines' callbacks and the device
 * report ask of it: the chosen devices, their names and the two mute queries.
 * The device tables, the choice of devices, the class-room state and the mute
 * control are still to come: until then only the camera is ever chosen, no
 * device has a name, entering or leaving the room changes nothing and the mute
 * queries answer "not muted".
 */
class DeviceController : public QObject
{
    Q_OBJECT

public:
    // Takes the camera chosen in an earlier run from the context's local data
    // ("lastCameraId").
    DeviceController();
    ~DeviceController() override;

    // The class room was entered (true) or left (false); called by the class
    // controller.
    void enterClassRoom(bool entering);

    QString currentCameraId() const { return m_currentCameraId; }
    QString currentMicrophoneId() const { return m_currentMicrophoneId; }
    QString currentSpeakerId() const { return m_currentSpeakerId; }

    // The device's name in the device tables; empty for an unknown id.
    QString getCameraName(const QString &id) const;
    QString getMicrophoneName(const QString &id) const;
    QString getSpeakerName(const QString &id) const;

    // Whether the user's microphone or camera is muted; an empty id is the
    // local user. GUI thread.
    bool isAudioMuted(const QString &userId) const;
    bool isVideoMuted(const QString &userId) const;

    // The same answers of the newest device controller, for the media
    // engines' own threads; false while there is none. They hold the read
    // side of kitReadLock() around the query; everything on the GUI thread
    // that changes what the queries read (the per-user mute records, and a
    // controller's own coming and going) holds its write side.
    static bool isAudioMutedOnAnyThread(const QString &userId);
    static bool isVideoMutedOnAnyThread(const QString &userId);
    static QReadWriteLock &kitReadLock();

private:
    static inline DeviceController *s_current = nullptr; // under kitReadLock()

    QString m_currentCameraId;
    QString m_currentMicrophoneId;
    QString m_currentSpeakerId;
};
