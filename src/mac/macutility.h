#pragma once

#include <QString>
#include <QVector>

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
};
