#pragma once

#include "utils/safesingleton.h"

#include <QObject>

/*
 * Owner of the one workbench window. The window comes with the web windows'
 * own work: until then there is none, and closing it at exit has nothing to
 * do. GUI thread.
 */
class NimboWorkbenchManager : public QObject, public ns_utils::SafeSingleton<NimboWorkbenchManager>
{
    Q_OBJECT
    friend class ns_utils::SafeSingleton<NimboWorkbenchManager>;

public:
    // Closes the workbench window; the main window calls it on its exit.
    void uninit();

private:
    NimboWorkbenchManager();
};
