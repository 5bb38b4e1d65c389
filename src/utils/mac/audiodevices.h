#pragma once

class QLoggingCategory;

/*
 * The default-device volume steps that machelper and ns_winutility both offer,
 * written once; each helper passes its own log category, so a line says which
 * helper wrote it.
 */
namespace ns_audiodevices {

unsigned int defaultOutputDeviceID(const QLoggingCategory &log);
// Sets the volume (0 mutes and keeps the volume) of device; lines about a
// failed write name the device when idInLines is set.
void setVolume(unsigned int device, int volume, const QLoggingCategory &log, bool idInLines);
int getVolume(unsigned int device, const QLoggingCategory &log);

} // namespace ns_audiodevices
