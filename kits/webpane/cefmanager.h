#pragma once

#include <QObject>

// Prepares the browser engine; must run before the application object exists.
void RegisterBrowserApp();

/*
 * The embedded browser's process-wide manager. Pages share the browser's
 * default profile, which lives as long as the application object; the
 * browser's helper processes end with it. GUI thread.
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
    // The desktop session is ending and asks the program to end: the
    // program runs its own exit rather than being cut short.
    void signal_exit();

private:
    CefManager() = default;

    bool m_running = false;
};
