#pragma once

#include "utils/safesingleton.h"

#include <QObject>

/*
 * The program's one way to its updater. No updater is built yet: creating
 * it says so in the log and checks nothing. GUI thread.
 */
class UpdateManager : public QObject, public ns_utils::SafeSingleton<UpdateManager>
{
    Q_OBJECT

public:
    UpdateManager();

    // Asks the updater to look for a newer client; without one it only logs.
    void chechupdate();
    // Starts the application update through the updater; without one it
    // only logs.
    void updateOrvane();
};
