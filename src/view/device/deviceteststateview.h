#pragma once

#include "controller/devicecontroller.h"
#include "model/classtypes.h"

#include <QFrame>
#include <QStringList>

class StepDeviceTestDialog;

/*
 * What the device test reads of the devices under test, from the local
 * controller or, in a remote check, from what the checked user's client
 * reported: the remote controller keeps those apart from its base tables.
 */
namespace DeviceTestDevices {

QStringList ids(const DeviceController *devices, StreamDeviceType type);
QStringList names(const DeviceController *devices, StreamDeviceType type, const QStringList &ids);
QString name(const DeviceController *devices, StreamDeviceType type, const QString &id);
QString currentId(const DeviceController *devices, StreamDeviceType type);
// The own (or the checked user's) microphone or camera is muted.
bool isAudioMuted(const DeviceController *devices);
bool isVideoMuted(const DeviceController *devices);
// The placeholder id of an empty list: "cameraId_none", "microphoneId_none"
// or "speakerId_none".
QString noneId(StreamDeviceType type);

// Connects the controller's device events to the slot: in the media room
// and outside it, since the test also runs before a class.
template<typename Receiver, typename Slot>
void listenToDeviceEvents(DeviceController *devices, Receiver *receiver, Slot slot)
{
    QObject::connect(devices, &DeviceController::signal_deviceStateChanged, receiver, slot);
    QObject::connect(devices, &DeviceController::signal_outClassDeviceStateChanged, receiver, slot);
}

} // namespace DeviceTestDevices

/*
 * One stage of one device in the step device test dialog's core area. The
 * dialog makes it with itself as the only argument, runs setupCoreView(),
 * and deletes it when the stage or the device changes; the view's deletion
 * ends its live test.
 */
class DeviceTestStateView : public QFrame
{
    Q_OBJECT

public:
    explicit DeviceTestStateView(StepDeviceTestDialog *dialog);

    virtual void setupCoreView() = 0;
    // The remote assistant drives the test: local choices are switched off.
    virtual void testByAssistant() = 0;

protected:
    StepDeviceTestDialog *dialog() const { return m_dialog; }
    // Null once the dialog's controller is gone.
    DeviceController *devices() const;
    bool isRemoteMode() const;
    StreamDeviceType currentDevice() const;

private:
    StepDeviceTestDialog *m_dialog; // not owned
};
