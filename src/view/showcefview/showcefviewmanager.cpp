#include "showcefviewmanager.h"

#include "showcefview.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShowCefView)

ShowCefViewManager::ShowCefViewManager()
    : SafeSingleton(false)
{}

ShowCefViewManager::~ShowCefViewManager() = default;

void ShowCefViewManager::showView(const QString &info)
{
    auto *view = new ShowCefView(nullptr);
    view->showView(info);
    m_views.emplace(view, 1);
}

void ShowCefViewManager::openNewWindow(const QString &info)
{
    showView(info);
}

void ShowCefViewManager::clearPtr(ShowCefView *view)
{
    m_views.erase(view);
}

void ShowCefViewManager::closeView()
{
    qCDebug(lcShowCefView) << "closeView";
    while (!m_views.empty()) {
        ShowCefView *view = m_views.begin()->first;
        m_views.erase(m_views.begin());
        view->close();
    }
}

void ShowCefViewManager::uninit()
{
    qCDebug(lcShowCefView) << __FILE__ << "uninit";
    closeView();
}
