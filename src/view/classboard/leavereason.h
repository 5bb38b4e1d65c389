#pragma once

#include <QMetaType>

// Why the class room is being left.
enum eLeaveFrom : int {
    eLeaveFromScreenUnlocked = 11,
};

Q_DECLARE_METATYPE(eLeaveFrom)
