#pragma once

#include "utils/mac/x11windows.h"

#include <QString>
#include <QVector>

#include <optional>

class QMainWindow;

/*
 * Process, window and audio helpers beside machelper. Static functions without
 * state, run on the caller's thread.
 */
class ns_winutility
{
public:
    // Ids of this user's other processes whose short command name is exactly
    // name, newest first; never this process.
    static QVector<int> GetProcessIdsByName(const QString &name);
    // As GetProcessIdsByName with the application's name.
    static QVector<int> GetMainProcessId();
    static bool IsThisProcRunning() { return false; }
    static bool SetProcessRuningInProgress(bool) { return true; }
    static bool isNetWorkConnect() { return true; }

    // The default output device as machelper has it; the log lines carry this
    // helper's category.
    static unsigned int defaultOutputDeviceID();
    static void setVolumeOnMac(int volume);
    static int getVolumeOnMac();

    // Adds or removes Qt's stay-on-top hint, keeping every other flag.
    static void displayWindTopMost(QMainWindow *window);
    static void cancelisplayWindTopMost(QMainWindow *window);
    // The main display: the primary RandR output of the X server (else the
    // first one showing a picture); 0 without X11.
    static unsigned int getMainDisplayID();

    // A display mode is one an output (display) offers.
    using DisplayModeRef = const ns_x11windows::DisplayMode *;
    // One entry of the mode table GetBestDisplayMod sorts.
    struct DisplayModeEntry
    {
        double width = 0;
        double height = 0;
        ns_x11windows::DisplayMode mode;
    };
    // Width, height, refresh rate and mode flags of a mode; the depth is
    // always 32. Returns 0.
    static int GetModeParms(DisplayModeRef mode,
                            double *width,
                            double *height,
                            double *depth,
                            double *refreshRate,
                            int *ioFlags);
    // Orders two DisplayModeEntry by width, then height: -1, 1 or 0.
    static int modecompare(const void *first, const void *second);
    // The smallest usable mode of at least width x height among modes, in
    // modecompare's order (the first of equal sizes kept, at most 100); none
    // when no mode is large enough.
    static std::optional<ns_x11windows::DisplayMode>
    bestDisplayMode(const QVector<ns_x11windows::DisplayMode> &modes, double width, double height);
    // Switches the display to bestDisplayMode(). False when its modes cannot
    // be read and after a mode was applied (taken or refused); true when no
    // mode is large enough.
    static bool GetBestDisplayMod(unsigned int display, double width, double height);
};
