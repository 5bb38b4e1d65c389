#pragma once

#include <mediacore.h>

#include <QVector>

namespace KitBase {

// The machine's devices of a kind as the media core finds them, the default
// first, asked for once per process: listing them takes a while. Any
// thread.
const QVector<MediaCore::Device> &machineDevices(MediaCore::DeviceKind kind);

} // namespace KitBase
