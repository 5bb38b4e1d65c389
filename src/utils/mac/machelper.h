#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QVector>

#include <optional>

class QPoint;
class QSize;
class QWidget;

// A four-character property code as one number, first character highest.
constexpr quint32 fourCharCode(const char (&code)[5])
{
    return quint32(quint8(code[0])) << 24 | quint32(quint8(code[1])) << 16
           | quint32(quint8(code[2])) << 8 | quint32(quint8(code[3]));
}

/*
 * The operating-system layer: the client's version, machine and process facts,
 * device permissions, and keeping the display awake during a class. Static
 * functions without state of their own, run on the caller's thread; a failing
 * system call gives a neutral result (empty text, 0, -1, false), never an
 * exception.
 *
 * On Linux the facts come from procfs and the machine id, and sleep and the
 * screen lock from the session bus's org.freedesktop.ScreenSaver service.
 * Audio devices are the sound server's sinks (PulseAudio's protocol); native
 * windows are X11 windows under the xcb platform, described by the window
 * manager's hints.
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
    // What to ask when the camera or the microphone may not be used: the
    // text key of the question and the privacy pane to open; none when both
    // may.
    struct DeviceAuthHint
    {
        QString textKey;
        int pane = Camera;
    };
    static std::optional<DeviceAuthHint> deviceAuthHint();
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

    // --- Audio devices ---
    // A device id is an output sink's index plus one, so that 0 means no
    // device. Volumes are 0-100 of the sink's normal volume; each call blocks
    // until the sound server answers, and fails at once without one.

    // The four-character codes the default-output listener tells apart.
    static constexpr quint32 kDefaultSystemOutputDevice = fourCharCode("sOut");
    static constexpr quint32 kDefaultOutputDevice = fourCharCode("dOut");
    static constexpr quint32 kDefaultInputDevice = fourCharCode("dIn ");
    static constexpr quint32 kSystemObject = 1;

    // One span of sample rates a device can run at.
    struct SampleRateRange
    {
        double minimum = 0.0;
        double maximum = 0.0;
    };

    static unsigned int defaultOutputDeviceID();
    // 0 mutes the default device and leaves its volume as it was; any other
    // volume sets it and unmutes.
    static void setVolumeOnMac(int volume);
    // 0 on any failure and when the device reports more than 100.
    static int getVolumeOnMac();
    static void setVolumeMute(bool mute);
    static bool isVolumeMute();
    // The first of the (at most 64) output devices whose description is
    // exactly name; 0 when there is none.
    static unsigned int getDeviceID(const QString &name);
    // False too when the question cannot be answered.
    static bool isOutputDevice(unsigned int device);
    // The device's description, NUL-terminated, into buffer of 256 bytes;
    // empty when the device is unknown.
    static void getDeviceName(unsigned int device, char *buffer);
    static void setSpeakerVolume(const QString &name, int volume);
    static int getSpeakerVolume(const QString &name);
    // Keeps the named device at rate or the nearest rate it can run at; the
    // rate it runs at, or -1.
    static int setAudioSampleRate(const QString &name, int rate);
    // The sample rate to ask of a device offering ranges for a request of
    // rate; -1 when it offers none.
    static int chooseSampleRate(const QVector<SampleRateRange> &ranges, int rate);
    // Starts or stops the default-output watch, which emits
    // NotificationCenter::signal_systemSpeakerChange from the sound server's
    // thread. True when the sound server took the request.
    static bool listenSystemSpeaker(bool listen);
    // The watch's handler of count changed properties (the codes above); run
    // on the sound server's thread. Returns 0.
    static int AOPropertyListenerProc(quint32 objectId,
                                      quint32 count,
                                      const quint32 *selectors,
                                      void *clientData);

    // --- Native windows and displays ---
    // Window numbers are X11 ids of top-level (client) windows. Under any
    // platform but xcb the native functions log and do nothing.
    enum MACWindowLevel { MainMenuLevel = 24, StatusLevel = 25, PopUpMenuLevel = 101 };

    // The client draws its own title bar, framed or not: both hide the
    // window manager's decorations.
    static void setWindowFrameless(QWidget *widget, bool frameless);
    static void minimizeWindow(QWidget *widget);
    static void closeWindow(QWidget *widget);
    static bool isWindowminimized(QWidget *widget);
    // Levels above 0 keep the window above other windows; 0 and below let it
    // stack normally.
    static void setMacWindowLevel(QWidget *widget, MACWindowLevel level);
    static void setMacWindowLevelInt(QWidget *widget, int level);
    // Hides the window while the application is inactive.
    static void setMacWindowTraceActive(QWidget *widget);
    // X11 cannot keep other programs from capturing a window: logs only.
    static void setMacWindowSharingType(QWidget *widget);
    // Lets mouse input through the window (an empty input shape).
    static void setMacWindowIgnoresMouseEvents(QWidget *widget, bool ignores);
    // The top-level window holding the view of the handle; 0 when unknown.
    static long getMacWindowCGWindowID(const unsigned long long &viewHandle);
    // The frame (decorations included) of a shown window in screen
    // coordinates; a null rectangle when it is not on screen.
    static QRect getMacWindowRect(unsigned int windowNumber);
    // exists is false and minimised true until the window is found.
    static void getMacWindowStatus(unsigned int windowNumber, bool &exists, bool &minimised);
    // Asks the window manager to activate the window (restoring it when
    // minimised). X11 asks no trust for it, so the answer is true.
    static bool setMacWindowFrontmost(unsigned int windowNumber);
    static int getMonitorIndexFromPoint(const QPoint &point);
    static QSize getMonitorSize(int index);
};
