#pragma once

#include "utils/safesingleton.h"

#include <QPointer>
#include <QString>

class NimboWorkbenchView;

/*
 * Keeps the one workbench window the start page may open. It does not own
 * the window, which deletes itself when it closes. GUI thread.
 */
class NimboWorkbenchManager : public ns_utils::SafeSingleton<NimboWorkbenchManager>
{
    friend class ns_utils::SafeSingleton<NimboWorkbenchManager>;

public:
    // Opens the window when there is none; see NimboWorkbenchView::showView.
    void showView(const QString &url);
    bool IsOpen() const;
    // Closes the open window, if any, and forgets it at once.
    void close();
    // Forgets view when it is the open window.
    void clearPtr(NimboWorkbenchView *view);
    // As close(); the main window calls it on its exit.
    void uninit();

    NimboWorkbenchView *currentView() const { return m_view; }

private:
    NimboWorkbenchManager();
    ~NimboWorkbenchManager();

    NimboWorkbenchView *m_view = nullptr;
};
