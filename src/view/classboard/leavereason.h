#pragma once

#include <QMetaType>

// Why the class room is being left. The main window and the class room page
// decide from it whether to join again, go back to the schedule or quit.
enum eLeaveFrom : int {
    // The user left through the header bar, after the assessment, or a
    // finished class's replay expired.
    eLeaveFromHeaderBar = 0,
    // The server ended this visit: the account entered the class elsewhere.
    eLeaveFromForceExit = 1,
    // Entering again, the engine failed, or the join got no reply.
    eLeaveFromReEnter = 2,
    // Left without the class-room preparation: only the after-leave step runs.
    eLeaveFromWithoutPrepare = 3,
    // The server closed the class's room.
    eLeaveFromRoomExpired = 4,
    // The current user was removed from the class.
    eLeaveFromUserRemoved = 6,
    // The application closes.
    eLeaveFromAppClose = 8,
    // The media engine changes; the class room is joined again.
    eLeaveFromStreamSdkChanged = 9,
    // The class room is refreshed; the same class is joined again.
    eLeaveFromRefresh = 10,
    eLeaveFromScreenUnlocked = 11,
    // The display changed to a usable size.
    eLeaveFromDisplayUsable = 12,
    // The display is too small, or the window was minimised.
    eLeaveFromDisplayTooSmall = 13,
    // An experience lesson ends its visit.
    eLeaveFromExperienceLesson = 15,
    // The class's teacher changed; the same class is joined again.
    eLeaveFromTeacherChanged = 16,
    // Not leaving.
    eLeaveFromNone = 0x7fff,
};

Q_DECLARE_METATYPE(eLeaveFrom)
