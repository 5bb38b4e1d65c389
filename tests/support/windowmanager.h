#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <optional>

class QWidget;

/*
 * openbox on the test's X display (classdesk_add_test(... XVFB)), so that
 * windows get frames, stacking, minimising and the window manager's hints.
 * Started in the test and stopped by the process id it was started with.
 * Also runs xprop and xdotool against the display.
 */
class WindowManager
{
public:
    ~WindowManager();

    // Starts openbox and waits until it manages the screen.
    bool start();
    void stop();
    QString errorString() const { return m_error; }

    // Waits until the shown window is on the screen. Now and then openbox
    // leaves a newly mapped window unmanaged for good (seen under load, on
    // any kind of window); hidden and shown again, it is taken over.
    static bool waitForExposed(QWidget *window, int timeoutMs = 30000);

    // The tool's standard output; nothing when it fails.
    static std::optional<QByteArray> xdotool(const QStringList &arguments);
    static std::optional<QByteArray> xprop(const QStringList &arguments);

private:
    QProcess m_process;
    QString m_error;
};
