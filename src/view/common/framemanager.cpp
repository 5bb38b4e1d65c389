#include "framemanager.h"

#include "framebase.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcFrameManager, "classdesk.view.framemanager")

FrameManager::FrameManager()
    : SafeSingleton(true)
{
    connect(qApp,
            &QGuiApplication::applicationStateChanged,
            this,
            &FrameManager::onApplicationStateChanged);
}

void FrameManager::Initialize(QWidget *mainWindow)
{
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = mainWindow;
    if (m_mainWindow)
        m_mainWindow->installEventFilter(this);
}

void FrameManager::Deinitialize()
{
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow.clear();
    m_frames.clear();
}

void FrameManager::RegisterFrame(FrameBase *frame)
{
    if (frame && !m_frames.contains(frame))
        m_frames.append(frame);
}

void FrameManager::UnregisterFrame(FrameBase *frame)
{
    m_frames.removeOne(frame);
}

void FrameManager::UpdateVisible(bool visible)
{
    qCDebug(lcFrameManager) << "FrameManager::UpdateVisible" << visible << m_frames.size();
    // A frame may close others while it changes; walk a copy.
    const QList<FrameBase *> frames = m_frames;
    for (FrameBase *frame : frames) {
        if (m_frames.contains(frame))
            frame->UpdateVisible(visible);
    }
}

bool FrameManager::isMainWindowMinimized() const
{
    return m_mainWindow && m_mainWindow->isMinimized();
}

bool FrameManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWindow) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            UpdateVisible(!m_mainWindow->isMinimized() && m_mainWindow->isVisible());
            break;
        case QEvent::Show:
            UpdateVisible(!m_mainWindow->isMinimized());
            break;
        case QEvent::Hide:
            UpdateVisible(false);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FrameManager::onApplicationStateChanged(Qt::ApplicationState state)
{
    // A hidden application (macOS "Hide") takes its floating frames along.
    if (state == Qt::ApplicationHidden) {
        UpdateVisible(false);
    } else if (state == Qt::ApplicationActive && m_mainWindow && m_mainWindow->isVisible()
               && !m_mainWindow->isMinimized()) {
        UpdateVisible(true);
    }
    const QList<FrameBase *> frames = m_frames;
    for (FrameBase *frame : frames) {
        if (m_frames.contains(frame))
            frame->UpdateAttribute(state == Qt::ApplicationActive);
    }
}
