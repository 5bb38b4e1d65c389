#pragma once

#include "utils/safesingleton.h"

#include <QObject>

/*
 * The device-test window manager, as far as the start page needs it so far:
 * the request for the first-run test after login. The window itself is not
 * built yet, so nothing answers the request. GUI thread.
 */
class DeviceTestManager : public QObject, public ns_utils::SafeSingleton<DeviceTestManager>
{
    Q_OBJECT
    friend class ns_utils::SafeSingleton<DeviceTestManager>;

Q_SIGNALS:
    // Asks for the first-run test after login.
    void signal_showDeviceTestViewLogin();

private:
    DeviceTestManager();
};
