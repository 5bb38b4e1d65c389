#pragma once

#include "utils/safesingleton.h"

#include <QString>

/*
 * Keeps the web view windows that pages open. The web view window is not
 * built yet: showView() opens nothing and says so in the log, so there is
 * never a window to close. GUI thread.
 */
class ShowCefViewManager : public ns_utils::SafeSingleton<ShowCefViewManager>
{
    friend class ns_utils::SafeSingleton<ShowCefViewManager>;

public:
    // info: the page's open request, a JSON object text.
    void showView(const QString &info);
    // Closes every open window.
    void closeView();
    void uninit();

private:
    ShowCefViewManager();
};
