#include "nimboworkbenchmanager.h"

#include "nimboworkbenchview.h"

#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcWorkbench, "classdesk.view.workbench")

NimboWorkbenchManager::NimboWorkbenchManager()
    : SafeSingleton(false)
{}

NimboWorkbenchManager::~NimboWorkbenchManager() = default;

void NimboWorkbenchManager::showView(const QString &url)
{
    if (!m_view)
        m_view = new NimboWorkbenchView(nullptr);
    m_view->showView(url);
}

bool NimboWorkbenchManager::IsOpen() const
{
    return m_view != nullptr;
}

void NimboWorkbenchManager::close()
{
    if (NimboWorkbenchView *view = std::exchange(m_view, nullptr))
        view->close();
}

void NimboWorkbenchManager::clearPtr(NimboWorkbenchView *view)
{
    if (m_view == view)
        m_view = nullptr;
}

void NimboWorkbenchManager::uninit()
{
    qCDebug(lcWorkbench) << __FILE__ << "uninit";
    close();
}
