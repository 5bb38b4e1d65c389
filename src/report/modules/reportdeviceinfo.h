#pragma once

// Reports the computer's device facts. GUI thread.
class ReportDeviceInfo
{
public:
    // Network, processor, memory and resolution on "device.gif"; only while a
    // user is signed in.
    static void reportCommonDeviceInfo();
};
