#pragma once

/*
 * Answers the teacher's remote device checks. Not built yet: initialising it
 * only says so in the log. GUI thread.
 */
class RemoteDeviceCheckSession
{
public:
    static void initialize();
};
