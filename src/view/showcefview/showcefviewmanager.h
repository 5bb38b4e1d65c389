#pragma once

#include "utils/safesingleton.h"

#include <QObject>

/*
 * Owner of the web view windows that pages open. The windows come with the
 * web windows' own work: until then the manager has none, and closing them
 * at exit has nothing to do. GUI thread.
 */
class ShowCefViewManager : public QObject, public ns_utils::SafeSingleton<ShowCefViewManager>
{
    Q_OBJECT
    friend class ns_utils::SafeSingleton<ShowCefViewManager>;

public:
    // Closes every web view window; the main window calls it on its exit.
    void uninit();

private:
    ShowCefViewManager();
};
