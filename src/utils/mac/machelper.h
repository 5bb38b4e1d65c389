#pragma once

#include <QByteArray>
#include <QString>

/*
 * The operating-system layer: the client's version, machine and process facts,
 * device permissions, and keeping the display awake during a class. Static
 * functions without state of their own, run on the caller's thread; a failing
 * system call gives a neutral result (empty text, 0, -1, false), never an
 * exception.
 *
 * On Linux the facts come from procfs and the machine id, and sleep and the
 * screen lock from the session bus's org.freedesktop.ScreenSaver service.
 * Linux asks no per-application permission for capture devices, so the
 * permission functions answer as an unrestricted machine would, unless
 * overrideAuthorizationStatus() pins an answer.
 */
class machelper
{
public:
    // Device kinds of requestDeviceAccess() and the overrides.
    enum DeviceKind { Camera = 0, Microphone = 1, ScreenRecording = 2, Accessibility = 3 };
    // A capture device's authorisation status.
    enum AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

    // "CFBundleVersion" of the Info.plist beside the executable's folder.
    static QString GetFileVersion();
    // GetFileVersion(), kept once it is not empty.
    static QString GetMyClinetVersin();
    // This application's id of the machine (applicationMachineId of the
    // system's machine id), as much as fits before the NUL that ends it: 32
    // hexadecimal digits with a 33-byte buffer. False (and an empty id) when
    // the machine id cannot be read.
    static bool GetGuidA(char *buffer, int length);
    // A machine id as it may leave the machine: HMAC-SHA-256 under this
    // application's key, cut to 32 lower-case hexadecimal digits; empty for an
    // empty id. Stable per machine, unlinkable to the raw id.
    static QByteArray applicationMachineId(const QByteArray &machineId);
    static QString getCpuName();
    // This process's processor load since the previous call (the first call:
    // since start-up), in percent of one core summed over its threads.
    static double GetCpuRate();
    // Resident memory of this process in MiB; 0 when unknown.
    static int GetMemeoryOccupy();
    // Memory free for use on the machine in MiB; -1 when unknown.
    static int getVirtualFreeMemery();
    // Physical memory and getVirtualFreeMemery() in MiB; false when the
    // kernel's memory figures cannot be read.
    static bool getPhysicMemerySize(int &total, int &free);
    static bool isLowMacSystemVer();
    static bool isM1MacBook();
    // A process of this user whose short command name is exactly name (this
    // process included); -1 when there is none.
    static int GetProcessidFromName(const QString &name);
    // Ends pid with SIGKILL. Ids of 0 or below, this process and processes of
    // other users are refused.
    static void KillProcess(int pid);

    static int getCameraAuthorizationStatus();
    static int getMicAuthorizationStatus();
    static bool isCameraAuthorized();
    static bool isMicAuthorized();
    static bool isScreenRecordingAuthorized();
    static bool requestAccessibility();
    static void requestDeviceAccess(int kind);
    static void openPrivacySettingPane(int pane);
    // Pins the answer for the camera, the microphone or screen recording to an
    // AuthorizationStatus (screen recording counts as allowed only when
    // Authorized); -1 lifts the pin. For tests and demonstrations of the
    // refused paths.
    static void overrideAuthorizationStatus(int kind, int status);

    // Keeps the display awake (at most one inhibition is held) and lets it
    // sleep again.
    static void forbidFallAsleep();
    static void recoverFallAsleep();
    // Listens, once, for the screen being locked and unlocked.
    static void addNotificationForUnlockScreen();

    // The held inhibition's cookie; 0 when none is held.
    static quint32 g_asleepAssertionID;
};
