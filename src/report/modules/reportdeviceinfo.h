#pragma once

// Reports the computer's and the media devices' facts. GUI thread.
class ReportDeviceInfo
{
public:
    // Network, processor, memory and resolution on "device.gif"; only while a
    // user is signed in.
    static void reportCommonDeviceInfo();
    // The camera, microphone and speaker in use on "mediaDevice.gif", as the
    // class's device controller names them now, else as last kept.
    static void reportMediaDeviceInfo();
};
