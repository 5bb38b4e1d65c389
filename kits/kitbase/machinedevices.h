#pragma once

#include <mediacore.h>

#include <QVector>

namespace KitBase {

// The machine's devices of a kind as the media core finds them, the default
// first, asked for once per process: listing them takes a while. Any
// thread.
const QVector<MediaCore::Device> &machineDevices(MediaCore::DeviceKind kind);

// The media core's id of a device a kit lists: one the machine does not
// have (a test's list) is captured as the generated one of its kind.
QString coreDeviceId(MediaCore::DeviceKind kind, const QString &id);

} // namespace KitBase
