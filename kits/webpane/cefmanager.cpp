#include "cefmanager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcWebpane, "classdesk.webpane")

void RegisterBrowserApp()
{
    // Runs before the message handler is installed: nothing is logged here.
    // The browser shares its drawing context with the widgets that show it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine's sandbox refuses to start as root and ends the program;
    // root runs only happen in containers and build machines.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

CefManager *CefManager::instance()
{
    static CefManager manager;
    return &manager;
}

void CefManager::Initialize(int argc, char **argv)
{
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (m_running || !application)
        return;
    m_running = true;
    connect(application, &QGuiApplication::commitDataRequest, this, [this] {
        qCInfo(lcWebpane) << "CefManager: the session ends, the program is asked to end";
        emit signal_exit();
    });
    qCDebug(lcWebpane) << "CefManager::Initialize";
}

void CefManager::Shutdown()
{
    if (!m_running)
        return;
    m_running = false;
    if (QCoreApplication::instance())
        disconnect(QCoreApplication::instance(), nullptr, this, nullptr);
    qCDebug(lcWebpane) << "CefManager::Shutdown";
}
