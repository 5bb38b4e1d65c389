#pragma once

class ApplicationEventFilter;
class QApplication;

/*
 * Owns the one application object and its event filter, and runs the event
 * loop with a count of run requests: an exec() made while the loop already
 * runs counts as one more request, and only the quit() that releases the
 * last request ends the loop. Static members only; GUI thread.
 */
class ApplicationHolder
{
public:
    ApplicationHolder() = delete;

    // Creates the application, gives it the window icon and the desktop entry's
    // name, installs the filter and has the windows follow the window system's
    // places (windowplace::) on the first call.
    static QApplication *getApplication(int &argc, char **argv);
    static void exec();
    static void quit();
    // Removes and deletes the filter.
    static void finalize();
    // Deletes the application, last of all at exit.
    static void end();

    static inline QApplication *a = nullptr;
    static inline ApplicationEventFilter *eventFilter = nullptr;
    static inline int exeCount = 0;
    static inline bool inEventLoop = false;
};
