// machelper's native windows and displays: X11 windows under the xcb platform.

#include "machelper.h"
#include "x11windows.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QVector>
#include <QWidget>
#include <QWindow>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcMacHelper)

namespace {

const char kTracksActivation[] = "classdeskTracksActivation";
const char kHiddenOnDeactivation[] = "classdeskHiddenOnDeactivation";

// Native windows are X11 windows; elsewhere (the offscreen platform) the
// request is logged and dropped.
bool nativeWindows(const char *function)
{
    if (ns_x11windows::available())
        return true;
    qCDebug(lcMacHelper) << function << "needs X11 windows; nothing done on"
                         << QGuiApplication::platformName();
    return false;
}

// The top-level X11 window holding the widget, made when it has none yet.
quint32 topLevelWindow(QWidget *widget)
{
    return quint32(widget->window()->winId());
}

class WindowLevelKeeper;

// Every window with a level, so that the levels keep their order.
QVector<WindowLevelKeeper *> &levelKeepers()
{
    static QVector<WindowLevelKeeper *> keepers;
    return keepers;
}

/*
 * Keeps a window above others while its level says so. Qt's stay-on-top flag
 * would do it too, but changing it makes Qt replace the X window on the next
 * show, and with it the window number callers keep. The window manager drops
 * the state when the window is hidden, and Qt writes the state of its own
 * when showing it, so the state is asked for again once the shown window is
 * exposed.
 *
 * A level below the main menu's keeps the window above its own program's
 * windows only, as a transient of the window it belongs to or of its
 * program's group; the levels of the share's windows (from the main menu's
 * to the pop-up menu's) keep it above every program's, over the shared
 * screen. A window raised over those (a dialog) floats over every program
 * only while one of them shows, and over its own program's windows else.
 *
 * Within either, the last window shown, raised or newly kept above lies on
 * top (or, as the window manager sees fit, right under the focused window): a
 * frame shown or raised while a dialog is open would cover it. So when a
 * window with a level comes up while windows of other levels show, they are
 * put in order one by one: the highest level above, within a level the window
 * that came up first and then the others as they lie. Those kept above every
 * program are lowered to the bottom of their layer from the top down: window
 * managers do not all place a window relative to a sibling, and raising would
 * not do there: the window manager answers a modal dialog's raise by raising
 * the window it belongs to, which takes its transients along, in their order.
 *
 * The window manager also restacks a program's windows when the focus moves
 * between them: a frameless window as large as the screen (the class room)
 * lies in the full-screen layer only while it or one of its transients has
 * the focus, and the windows that change layer are put back one by one above
 * their highest relative, a frame above a dialog. So the levels are put in
 * order again when a window with a level gains or loses the focus.
 */
class WindowLevelKeeper : public QObject
{
public:
    explicit WindowLevelKeeper(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        m_window->installEventFilter(this);
        levelKeepers().append(this);
    }

    ~WindowLevelKeeper() override { levelKeepers().removeOne(this); }

    // A shown window given a level again comes up as well: the window manager
    // puts a window that is newly kept above on top of the others.
    void setLevel(int level)
    {
        m_level = level;
        apply();
        keepLevelsInOrder();
        applyOverTheShareIfAtItsLevels();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            m_reapplyOnExpose = true;
            if (QWindow *handle = m_window->windowHandle())
                handle->installEventFilter(this);
        } else if (watched == m_window
                   && (event->type() == QEvent::ZOrderChange
                       || event->type() == QEvent::WindowActivate
                       || event->type() == QEvent::WindowDeactivate)) {
            keepLevelsInOrder();
        } else if (watched == m_window && event->type() == QEvent::Hide) {
            applyOverTheShareIfAtItsLevels();
        } else if (m_reapplyOnExpose && event->type() == QEvent::Expose
                   && watched == m_window->windowHandle()
                   && m_window->windowHandle()->isExposed()) {
            m_reapplyOnExpose = false;
            apply();
            keepLevelsInOrder();
            applyOverTheShareIfAtItsLevels();
        }
        return false;
    }

private:
    bool above() const { return m_level > 0; }
    bool shownAbove() const { return above() && m_window && m_window->isVisible(); }
    // The levels from the main menu's up float over every program, as the
    // share's bars must over the shared screen; the lower ones only over the
    // program's own windows.
    bool atTheShareLevels() const
    {
        return m_level >= machelper::MainMenuLevel && m_level <= machelper::PopUpMenuLevel;
    }
    bool overTheShare() const { return m_level > machelper::PopUpMenuLevel; }
    static bool shareWindowShown()
    {
        return std::any_of(levelKeepers().cbegin(),
                           levelKeepers().cend(),
                           [](const WindowLevelKeeper *keeper) {
                               return keeper->atTheShareLevels() && keeper->shownAbove();
                           });
    }
    bool aboveEveryProgram() const
    {
        return atTheShareLevels() || (overTheShare() && shareWindowShown());
    }

    // A share's window come or gone: the windows over it follow.
    void applyOverTheShareIfAtItsLevels() const
    {
        if (!atTheShareLevels())
            return;
        for (WindowLevelKeeper *keeper : qAsConst(levelKeepers())) {
            if (keeper->overTheShare() && keeper->shownAbove())
                keeper->apply();
        }
    }

    void apply()
    {
        const quint32 window = topLevelWindow(m_window);
        ns_x11windows::setKeptAbove(window, aboveEveryProgram());
        ns_x11windows::setTransientFor(window, owner());
    }

    // The window it belongs to, else, kept above, its program's group (the
    // root window, as window managers read it): transients stay above their
    // owner and below other programs' windows.
    quint32 owner() const
    {
        const QWindow *parent = m_window->windowHandle()->transientParent();
        if (parent)
            return quint32(parent->winId());
        return above() && !aboveEveryProgram() ? ns_x11windows::rootWindow() : 0;
    }

    void keepLevelsInOrder() const
    {
        if (!shownAbove())
            return;
        QVector<const WindowLevelKeeper *> shown;
        bool otherLevels = false;
        for (const WindowLevelKeeper *keeper : qAsConst(levelKeepers())) {
            if (keeper->shownAbove()) {
                shown.append(keeper);
                otherLevels = otherLevels || keeper->m_level != m_level;
            }
        }
        if (!otherLevels)
            return;
        // A window not listed yet is the newest.
        const QVector<quint32> stacking = ns_x11windows::stackingOrder();
        const auto height = [&stacking](const WindowLevelKeeper *keeper) {
            const int index = stacking.indexOf(topLevelWindow(keeper->m_window));
            return index < 0 ? stacking.size() : index;
        };
        std::stable_sort(shown.begin(),
                         shown.end(),
                         [this, &height](const WindowLevelKeeper *a, const WindowLevelKeeper *b) {
                             if (a->m_level != b->m_level)
                                 return a->m_level > b->m_level;
                             if ((a == this) != (b == this))
                                 return a == this;
                             return height(a) > height(b);
                         });
        for (const WindowLevelKeeper *keeper : qAsConst(shown)) {
            if (keeper->aboveEveryProgram())
                ns_x11windows::lower(topLevelWindow(keeper->m_window));
        }
        // A transient lowered takes its owners down with it, below every
        // other program; raised from the lowest up, the program's windows keep
        // their place.
        for (auto keeper = shown.crbegin(); keeper != shown.crend(); ++keeper) {
            if (!(*keeper)->aboveEveryProgram())
                ns_x11windows::raiseToTop(topLevelWindow((*keeper)->m_window));
        }
    }

    // Gone before the keeper, its child, while the window is destroyed.
    QPointer<QWidget> m_window;
    int m_level = 0;
    bool m_reapplyOnExpose = false;
};

} // namespace

void machelper::setWindowFrameless(QWidget *widget, bool frameless)
{
    Q_UNUSED(frameless)
    if (widget)
        widget->window()->setWindowFlag(Qt::FramelessWindowHint, true);
}

void machelper::minimizeWindow(QWidget *widget)
{
    if (widget)
        widget->window()->showMinimized();
}

void machelper::closeWindow(QWidget *widget)
{
    if (widget)
        widget->window()->close();
}

bool machelper::isWindowminimized(QWidget *widget)
{
    return widget && widget->window()->isMinimized();
}

void machelper::setMacWindowLevel(QWidget *widget, MACWindowLevel level)
{
    setMacWindowLevelInt(widget, int(level));
}

void machelper::setMacWindowLevelInt(QWidget *widget, int level)
{
    if (!widget || !nativeWindows("setMacWindowLevelInt"))
        return;
    QWidget *window = widget->window();
    // The keeper has no meta-object of its own, so findChild would take any
    // child for it.
    WindowLevelKeeper *keeper = nullptr;
    for (QObject *child : window->children()) {
        if ((keeper = dynamic_cast<WindowLevelKeeper *>(child)))
            break;
    }
    if (!keeper)
        keeper = new WindowLevelKeeper(window);
    keeper->setLevel(level);
}

void machelper::setMacWindowTraceActive(QWidget *widget)
{
    if (!widget)
        return;
    QWidget *window = widget->window();
    if (window->property(kTracksActivation).toBool())
        return;
    window->setProperty(kTracksActivation, true);
    QObject::connect(qApp,
                     &QGuiApplication::applicationStateChanged,
                     window,
                     [window](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) {
                             // Only a window this hid comes back.
                             if (window->property(kHiddenOnDeactivation).toBool()) {
                                 window->setProperty(kHiddenOnDeactivation, false);
                                 window->show();
                             }
                         } else if (window->isVisible()) {
                             window->setProperty(kHiddenOnDeactivation, true);
                             window->hide();
                         }
                     });
}

void machelper::setMacWindowSharingType(QWidget *widget)
{
    Q_UNUSED(widget)
    qCDebug(lcMacHelper) << "setMacWindowSharingType: X11 cannot keep a window from being captured";
}

void machelper::setMacWindowIgnoresMouseEvents(QWidget *widget, bool ignores)
{
    if (!widget || !nativeWindows("setMacWindowIgnoresMouseEvents"))
        return;
    if (!ns_x11windows::setInputPassThrough(topLevelWindow(widget), ignores))
        qCWarning(lcMacHelper)
                << "setMacWindowIgnoresMouseEvents: the X server has no shape extension";
}

long machelper::getMacWindowCGWindowID(const unsigned long long &viewHandle)
{
    if (viewHandle == 0 || !nativeWindows("getMacWindowCGWindowID"))
        return 0;
    // Our own view: the top-level window holding it. Any other handle is
    // taken as a window number already.
    if (QWidget *view = QWidget::find(WId(viewHandle)))
        return long(topLevelWindow(view));
    return long(viewHandle);
}

QRect machelper::getMacWindowRect(unsigned int windowNumber)
{
    if (!nativeWindows("getMacWindowRect"))
        return QRect();
    if (!ns_x11windows::exists(windowNumber) || !ns_x11windows::isViewable(windowNumber)
        || ns_x11windows::isMinimised(windowNumber))
        return QRect();
    return ns_x11windows::frameGeometry(windowNumber);
}

void machelper::getMacWindowStatus(unsigned int windowNumber, bool &exists, bool &minimised)
{
    exists = false;
    minimised = true;
    if (!nativeWindows("getMacWindowStatus") || !ns_x11windows::exists(windowNumber))
        return;
    exists = true;
    minimised = ns_x11windows::isMinimised(windowNumber);
}

bool machelper::setMacWindowFrontmost(unsigned int windowNumber)
{
    if (!nativeWindows("setMacWindowFrontmost"))
        return false;
    // The window manager decides; a window it does not know is ignored.
    if (ns_x11windows::exists(windowNumber))
        ns_x11windows::requestActivation(windowNumber);
    return true;
}

int machelper::getMonitorIndexFromPoint(const QPoint &point)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        if (screens.at(i)->geometry().contains(point))
            return i;
    }
    return 0;
}

QSize machelper::getMonitorSize(int index)
{
    // Like the desktop's screen numbers, an index of no screen means the
    // primary one.
    const QList<QScreen *> screens = QGuiApplication::screens();
    const QScreen *screen = index >= 0 && index < screens.size() ? screens.at(index)
                                                                 : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}
