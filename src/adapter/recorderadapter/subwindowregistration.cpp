#include "subwindowregistration.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "notificationcenter.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QWidget>

Q_LOGGING_CATEGORY(lcSubWindow, "classdesk.view.subwindow")

namespace {

QMutex g_lock;
QSet<qulonglong> g_subWindows;

} // namespace

SubWindowRegistration::~SubWindowRegistration()
{
    if (!m_windowId)
        return;
    {
        QMutexLocker locker(&g_lock);
        g_subWindows.remove(m_windowId);
    }
    emit NotificationCenter::instance()->signal_updateRecordSubWindow(m_windowId, false);
}

void SubWindowRegistration::registerWindow(QWidget *widget)
{
    // Only a window of its own has a native id to record; asking a child
    // widget for one would turn it into an opaque native child.
    if (m_windowId || !widget || !widget->isWindow() || !appcontext::currentUserIsTeacher())
        return;
    m_windowId = widget->winId();
    if (!m_windowId)
        return;
    {
        QMutexLocker locker(&g_lock);
        g_subWindows.insert(m_windowId);
    }
    qCDebug(lcSubWindow) << "sub window registered:" << m_windowId;
    emit NotificationCenter::instance()->signal_updateRecordSubWindow(m_windowId, true);
}

QSet<qulonglong> SubWindowRegistration::subWindows()
{
    QMutexLocker locker(&g_lock);
    return g_subWindows;
}
