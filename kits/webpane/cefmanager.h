#pragma once

#include <QObject>

// Registers the browser's application hooks; must run before the application
// object exists.
void RegisterBrowserApp();

/*
 * The embedded browser's process-wide manager. No browser engine stands
 * behind it yet: starting and stopping only say so in the log. GUI thread.
 */
class CefManager : public QObject
{
    Q_OBJECT

public:
    static CefManager *instance();

    // Takes the program's arguments once the application object exists.
    void Initialize(int argc, char **argv);
    void Shutdown();

Q_SIGNALS:
    // The browser asks the program to end.
    void signal_exit();

private:
    CefManager() = default;
};
