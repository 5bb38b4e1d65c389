#pragma once

#include "utils/safesingleton.h"

#include <QString>

/*
 * Keeps the one workbench window the start page may open. The workbench
 * window is not built yet: showView() opens nothing and says so in the log,
 * so no window is ever open. GUI thread.
 */
class NimboWorkbenchManager : public ns_utils::SafeSingleton<NimboWorkbenchManager>
{
    friend class ns_utils::SafeSingleton<NimboWorkbenchManager>;

public:
    void showView(const QString &url);
    bool IsOpen() const;
    // Closes the open window, if any.
    void close();
    // As close(); the main window calls it on its exit.
    void uninit();

private:
    NimboWorkbenchManager();
};
