#pragma once

#include "utils/safesingleton.h"

#include <QObject>
#include <QString>

class QWidget;

/*
 * Decides whether the web device test is offered and opens and closes the one
 * device-test window. One instance for the process.
 *
 * Here only the call the class board makes: the test window, its files and
 * its limits come with the device test's own work, so showView() opens
 * nothing yet.
 */
class DeviceTestManager : public QObject, public ns_utils::SafeSingleton<DeviceTestManager>
{
    Q_OBJECT

public:
    // 1: the test is opened in class; any other value: from the schedule page.
    enum ShowPageType { ShowPageSchedule = 0, ShowPageInClass = 1 };

    DeviceTestManager()
        : ns_utils::SafeSingleton<DeviceTestManager>(true)
    {}

    void showView(const QString &url, QWidget *parent, ShowPageType type)
    {
        Q_UNUSED(url)
        Q_UNUSED(parent)
        Q_UNUSED(type)
    }
};
