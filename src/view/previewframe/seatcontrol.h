#pragma once

#include "controller/contextcontrollers.h"

#include <QList>
#include <QString>

class ClassController;
class DeviceController;

/*
 * What the seat control bars and the pages' remote device control share:
 * who may act on another participant, the reward request with its failure
 * log, and the reports of a camera or microphone switch. GUI thread only.
 */
namespace SeatControl {

enum class Device {
    Camera,
    Microphone,
};

// The current class's controller and its devices; null outside a class.
using appcontext::classController;
using appcontext::deviceController;

// Only a teacher or an assistant acts on other participants' devices and
// rewards; false without a current user.
bool currentUserControlsSeats();

// Asks the class reward service to reward the users with amount; flag goes
// to the service unchanged. Returns the service's result code (4, nothing
// sent, without a class); a failure is logged here, the service shows its own
// tips.
int reward(const QList<QString> &userIds, int amount, bool flag);

// The report of one switch of a camera or microphone: on the teacher's own
// seat (self) or on another participant's.
void reportDeviceToggle(Device device, const QString &userId, bool self, bool muting);

} // namespace SeatControl
