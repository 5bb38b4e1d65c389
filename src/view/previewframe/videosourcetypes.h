#pragma once

// Where the pictures of a seat come from.
enum VideoSourceType : int {
    VideoSourceNone = 0,         // nothing drawn: the seat is only taken by its user
    VideoSourceCapture = 1,      // the local camera capture adapter
    VideoSourcePlayer = 2,       // a player adapter playing a remote stream
    VideoSourceCaptureImage = 3, // snapshots of a capture adapter, painted by the seat
    VideoSourceNotSeated = 4,    // never shown in a seat
};

// What the teacher lets a student publish, as a seat holder keeps it.
enum StreamAuthorizeState : int {
    StreamAuthorizeState_None = 0,
    StreamAuthorizeState_CameraAndMicrophone = 2,
    StreamAuthorizeState_Microphone = 3,
};
