#pragma once

#include "utils/doctype.h"

#include <QMetaType>

// The small types that signals and records across the layers share: the
// stream vocabulary of the engines, how a class room was joined and why it is
// left, the class kind and (from utils/doctype.h) the document kinds. Enums
// and inline helpers only, so that any header may include it.

// The stream vocabulary shared by the engines, the seats and the class data.

// Bit flags of what a stream carries.
enum StreamType {
    StreamType_None = 0,
    StreamType_Video = 1,
    StreamType_Audio = 2,
    StreamType_Screen = 4,
};

// A user's camera or microphone as the seats show it.
enum StreamDeviceStatus {
    StreamDeviceStatus_None = 0,
    StreamDeviceStatus_Normal = 1,
    StreamDeviceStatus_Muted = 2,
    StreamDeviceStatus_NoDevice = 3,
    StreamDeviceStatus_Failed = 4,
    StreamDeviceStatus_NotAuthorized = 5,
    StreamDeviceStatus_Background = 6,
};

// Sampled sound level of a stream, 0 (silent) to 8.
enum StreamVolumeLevel {
    StreamVolumeLevel_0 = 0,
    StreamVolumeLevel_1,
    StreamVolumeLevel_2,
    StreamVolumeLevel_3,
    StreamVolumeLevel_4,
    StreamVolumeLevel_5,
    StreamVolumeLevel_6,
    StreamVolumeLevel_7,
    StreamVolumeLevel_8,
};

// Quality grade of a stream, lower is better: remote play grades run 1 to 4,
// publish grades 2 to 5.
enum StreamQuality {
    StreamQuality_Unknown = 0,
    StreamQuality_Excellent = 1,
    StreamQuality_Good = 2,
    StreamQuality_Medium = 3,
    StreamQuality_Poor = 4,
    StreamQuality_Bad = 5,
};

// The device an engine event concerns; None stands for all devices together.
// Of a fixed type: a remote device check's command names it by any number.
enum StreamDeviceType : int {
    StreamDeviceType_None = 0,
    StreamDeviceType_Camera = 1,
    StreamDeviceType_Microphone = 2,
    StreamDeviceType_Speaker = 3,
};

// Of a fixed type: an engine may report a state not named here, which is
// passed on (and reported) by its number.
enum StreamDeviceWorkingState : int {
    StreamDeviceWorkingState_Unknown = 0,
    StreamDeviceWorkingState_Added = 1, // added, or works again
    StreamDeviceWorkingState_Removed = 2,
    StreamDeviceWorkingState_Failed = 3,
    StreamDeviceWorkingState_OpenFailed = 4,
    StreamDeviceWorkingState_ListChanged = 5,
};

// How a stream is published or played.
enum StreamPlayMode {
    StreamPlayMode_None = 0,
    StreamPlayMode_Main = 1, // the main content, shown large
    StreamPlayMode_Seat = 2,
    StreamPlayMode_AudioOnly = 3, // only the sound of a published camera stream
};

// Which volume an engine volume event concerns.
enum StreamVolumeType {
    StreamVolumeType_None = 0,
    StreamVolumeType_Capture = 1,
    StreamVolumeType_Playback = 2,
};

Q_DECLARE_METATYPE(StreamVolumeLevel)
Q_DECLARE_METATYPE(StreamQuality)
Q_DECLARE_METATYPE(StreamType)
Q_DECLARE_METATYPE(StreamDeviceType)
Q_DECLARE_METATYPE(StreamDeviceWorkingState)
Q_DECLARE_METATYPE(StreamVolumeType)
Q_DECLARE_METATYPE(StreamDeviceStatus)

// The outcome of joining a class room.
enum eJoinStateResult : int {
    JoinAllSucceeded = 0,
    JoinAvFailed = 1,
    JoinChannelFailed = 2,
    JoinScribbleFailed = 3,
    // The whiteboard failed while the channel had failed already.
    JoinScribbleAfterChannelFailed = 4,
    // The channel failed while the whiteboard had failed already.
    JoinChannelAfterScribbleFailed = 5,
    JoinDocRecoverFailed = 6,
};
Q_DECLARE_METATYPE(eJoinStateResult)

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

// The class kind of the current class, from its scenario.
enum AppMode : int {
    AppMode1vs1 = 1,
    AppMode1vsN = 2,
    AppModeLargeClass = 3,
    AppModeSmallClass = 4, // small class and large-group class
    AppModeIBL = 1000,
};
