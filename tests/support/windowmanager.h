#pragma once

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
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
    // Stops openbox where it is and lets it go on: meanwhile requests to the
    // manager wait unanswered.
    void pause();
    void resume();
    QString errorString() const { return m_error; }

    // Waits until the shown window is on the screen. Now and then openbox
    // leaves a newly mapped window unmanaged for good (seen under load, on
    // any kind of window); hidden and shown again, it is taken over.
    static bool waitForExposed(QWidget *window, int timeoutMs = 30000);
    // Where the window system shows the window's top left corner.
    static QPoint placeOnScreen(const QWidget *window);
    // Tells the window, in the window manager's name, what a manager's
    // take-over can leave a window with when the window reads a notice late:
    // that it stands at position (a configure notice the manager sent), then
    // that it is mapped. The window itself stays where it is.
    static void tellLatePlace(const QWidget *window, const QPoint &position);
    // Tells the window, in the X server's name, that all of it is to be drawn
    // again, as when a window over it went away.
    static void tellExposed(const QWidget *window);

    // The tool's standard output; nothing when it fails.
    static std::optional<QByteArray> xdotool(const QStringList &arguments);
    static std::optional<QByteArray> xprop(const QStringList &arguments);
    // Where a window stands on the screen and its size, from xdotool's
    // "getwindowgeometry --shell" that the arguments end with; null when that
    // is not to be had.
    static QRect geometryOf(const QStringList &arguments);

    // A window's number as xprop and xdotool name it ("0x...").
    static QByteArray windowNumber(const QWidget *window);
    // Whether the window manager stacks the window numbered upper over the
    // one numbered lower.
    static bool stackedOver(const QByteArray &upper, const QByteArray &lower);
    // Starts another program's window (xmessage's, titled "Lesson notes") in
    // notes and gives its number; empty when it does not come up.
    static QByteArray startOtherProgram(QProcess &notes);

private:
    QProcess m_process;
    QString m_error;
};

/*
 * Another client owning the compositing manager's selection of the screen,
 * as a compositing manager does: while it lives the program takes
 * translucent windows as drawn (QX11Info::isCompositingManagerRunning).
 */
class CompositorClaim
{
public:
    CompositorClaim();
    ~CompositorClaim();
    CompositorClaim(const CompositorClaim &) = delete;
    CompositorClaim &operator=(const CompositorClaim &) = delete;

private:
    quint32 m_window = 0;
    quint32 m_atom = 0;
};

// Counts the window system's notices of moves and exposures a window gets
// (installed on its QWindow).
class WindowNotices : public QObject
{
public:
    int moves = 0;
    int exposes = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        moves += event->type() == QEvent::Move;
        exposes += event->type() == QEvent::Expose;
        return false;
    }
};
