#include "windowmanager.h"

#include "testenvironment.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QHash>
#include <QTest>
#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <signal.h>

namespace {

const int kStartTimeoutMs = 15000;
const int kToolTimeoutMs = 10000;
// How long a map request may wait before it is taken as lost.
const int kMapAnsweredMs = 4000;

std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(kToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput();
}

bool screenIsManaged()
{
    // A window manager following the EWMH names its check window on the root
    // early in its start-up; it publishes the client list only once it has
    // taken the windows over. A window mapped in between can go unmanaged.
    const std::optional<QByteArray> check
            = runTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST"});
    return check && check->contains("_NET_SUPPORTING_WM_CHECK(WINDOW): window id #")
           && check->contains("_NET_CLIENT_LIST(WINDOW)");
}

} // namespace

WindowManager::~WindowManager()
{
    stop();
}

bool WindowManager::start()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        m_error = QStringLiteral("no X display");
        return false;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("openbox"), {"--sm-disable"});
    if (!m_process.waitForStarted()) {
        m_error = QStringLiteral("openbox does not start: ") + m_process.errorString();
        return false;
    }
    const bool managed = QTest::qWaitFor(
            [this] { return m_process.state() != QProcess::Running || screenIsManaged(); },
            kStartTimeoutMs);
    if (!managed || m_process.state() != QProcess::Running) {
        m_error = QStringLiteral("openbox does not manage the screen");
        stop();
        return false;
    }
    return true;
}

void WindowManager::stop()
{
    TestEnvironment::stopProcess(m_process);
}

void WindowManager::pause()
{
    ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void WindowManager::resume()
{
    ::kill(pid_t(m_process.processId()), SIGCONT);
}

bool WindowManager::waitForExposed(QWidget *window, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!QTest::qWaitForWindowExposed(window,
                                         qMin<qint64>(kMapAnsweredMs, deadline.remainingTime()))) {
        if (deadline.hasExpired())
            return false;
        qWarning("WindowManager: window %s not mapped, shown again",
                 qPrintable(window->objectName()));
        window->hide();
        window->show();
    }
    return true;
}

QPoint WindowManager::placeOnScreen(const QWidget *window)
{
    xcb_connection_t *connection = QX11Info::connection();
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
            connection,
            xcb_translate_coordinates(
                    connection, xcb_window_t(window->winId()), QX11Info::appRootWindow(), 0, 0),
            nullptr);
    const QPoint place = origin ? QPoint(origin->dst_x, origin->dst_y) : QPoint();
    free(origin);
    return place;
}

void WindowManager::tellLatePlace(const QWidget *window, const QPoint &position)
{
    xcb_connection_t *connection = QX11Info::connection();
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_configure_notify_event_t configure{};
    configure.response_type = XCB_CONFIGURE_NOTIFY;
    configure.event = id;
    configure.window = id;
    configure.x = qint16(position.x());
    configure.y = qint16(position.y());
    configure.width = quint16(window->width());
    configure.height = quint16(window->height());
    xcb_send_event(connection,
                   0,
                   id,
                   XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&configure));
    xcb_map_notify_event_t mapped{};
    mapped.response_type = XCB_MAP_NOTIFY;
    mapped.event = id;
    mapped.window = id;
    xcb_send_event(connection,
                   0,
                   id,
                   XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&mapped));
    xcb_flush(connection);
}

void WindowManager::tellExposed(const QWidget *window)
{
    xcb_connection_t *connection = QX11Info::connection();
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_expose_event_t exposed{};
    exposed.response_type = XCB_EXPOSE;
    exposed.window = id;
    exposed.width = quint16(window->width());
    exposed.height = quint16(window->height());
    xcb_send_event(
            connection, 0, id, XCB_EVENT_MASK_EXPOSURE, reinterpret_cast<const char *>(&exposed));
    xcb_flush(connection);
}

std::optional<QByteArray> WindowManager::xdotool(const QStringList &arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments);
}

QRect WindowManager::geometryOf(const QStringList &arguments)
{
    const std::optional<QByteArray> shape = xdotool(arguments);
    if (!shape)
        return QRect();
    QHash<QByteArray, int> values;
    for (const QByteArray &line : shape->split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return QRect(
            values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

std::optional<QByteArray> WindowManager::xprop(const QStringList &arguments)
{
    return runTool(QStringLiteral("xprop"), arguments);
}

QByteArray WindowManager::windowNumber(const QWidget *window)
{
    return "0x" + QByteArray::number(quint64(window->winId()), 16);
}

bool WindowManager::stackedOver(const QByteArray &upper, const QByteArray &lower)
{
    const std::optional<QByteArray> listed
            = xprop({"-root", "-notype", "_NET_CLIENT_LIST_STACKING"});
    if (!listed)
        return false;
    QList<QByteArray> bottomToTop;
    for (const QByteArray &entry : listed->mid(listed->indexOf("0x")).split(','))
        bottomToTop.append(entry.trimmed());
    const int height = bottomToTop.indexOf(upper);
    const int otherHeight = bottomToTop.indexOf(lower);
    return height >= 0 && otherHeight >= 0 && height > otherHeight;
}

QByteArray WindowManager::startOtherProgram(QProcess &notes)
{
    notes.start(
            QStringLiteral("xmessage"),
            {QStringLiteral("-title"), QStringLiteral("Lesson notes"), QStringLiteral("Notes")});
    if (!notes.waitForStarted()) {
        qWarning() << "xmessage:" << notes.errorString();
        return QByteArray();
    }
    std::optional<QByteArray> found;
    if (!QTest::qWaitFor(
                [&] {
                    return (found
                            = xdotool({"search", "--onlyvisible", "--name", "^Lesson notes$"}))
                           && !found->trimmed().isEmpty();
                },
                60000))
        return QByteArray();
    return "0x" + QByteArray::number(found->split('\n').first().toULongLong(), 16);
}

CompositorClaim::CompositorClaim()
{
    xcb_connection_t *connection = QX11Info::connection();
    m_window = xcb_generate_id(connection);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_create_window(connection,
                      XCB_COPY_FROM_PARENT,
                      m_window,
                      screen->root,
                      0,
                      0,
                      1,
                      1,
                      0,
                      XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT,
                      0,
                      nullptr);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(QX11Info::appScreen());
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    m_atom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(atom);
    xcb_set_selection_owner(connection, m_window, m_atom, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

CompositorClaim::~CompositorClaim()
{
    xcb_connection_t *connection = QX11Info::connection();
    xcb_set_selection_owner(connection, XCB_NONE, m_atom, XCB_CURRENT_TIME);
    xcb_destroy_window(connection, m_window);
    xcb_flush(connection);
}
