#pragma once

#include "utils/safesingleton.h"

#include <QString>

#include <map>

class ShowCefView;

/*
 * Keeps the web view windows that the start page and pages open: any number
 * at once, each a new window. It does not own them (each deletes itself when
 * it closes) and closes them all when the main window closes. GUI thread.
 */
class ShowCefViewManager : public ns_utils::SafeSingleton<ShowCefViewManager>
{
    friend class ns_utils::SafeSingleton<ShowCefViewManager>;

public:
    // info: the open request, a JSON object text (see ShowCefView::showView).
    void showView(const QString &info);
    // A page's request; the same as showView.
    void openNewWindow(const QString &info);
    // Forgets a window; nothing for one not kept.
    void clearPtr(ShowCefView *view);
    // Closes every open window.
    void closeView();
    void uninit();

    int openCount() const { return int(m_views.size()); }
    bool isOpen(ShowCefView *view) const { return m_views.count(view) != 0; }

private:
    ShowCefViewManager();
    ~ShowCefViewManager();

    std::map<ShowCefView *, int> m_views;
};
