#pragma once

#include <QtGlobal>

class AppEventListener;

// The GUI thread's id, logged once at start-up.
extern Qt::HANDLE g_MainThreadId;
// The application's exit listener; created at start-up and never deleted.
extern AppEventListener *aeventlistener;

/*
 * The program's whole run: brings the process-wide services up in their fixed
 * order, runs the event loop and takes everything down again, restarting the
 * program when that was asked for. Every early exit goes through the same
 * shut-down, which stops exactly what was started. Returns the exit code:
 * 0 after a normal run, when another instance runs, or when a teacher's audio
 * drivers are declined; 1 when the configuration or the launch URL is unusable.
 */
int appMain(int &argc, char **argv);
