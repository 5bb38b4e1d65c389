#pragma once

#include <QMetaType>

// Why the class room is being left.
enum eLeaveFrom : int {
    // The server ended this visit: the account entered the class elsewhere.
    eLeaveFromForceExit = 1,
    // The server closed the class's room.
    eLeaveFromRoomExpired = 4,
    eLeaveFromScreenUnlocked = 11,
};

Q_DECLARE_METATYPE(eLeaveFrom)
