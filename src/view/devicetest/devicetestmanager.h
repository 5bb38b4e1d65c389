#pragma once

#include "utils/safesingleton.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

/*
 * Decides whether the web device test is offered and opens and closes the one
 * device-test window. One instance for the process. GUI thread.
 *
 * Here only what the class board and the start page use: the test window, its
 * files and its limits come with the device test's own work, so showView()
 * opens nothing yet and nothing answers the first-run request.
 */
class DeviceTestManager : public QObject, public ns_utils::SafeSingleton<DeviceTestManager>
{
    Q_OBJECT
    friend class ns_utils::SafeSingleton<DeviceTestManager>;

public:
    // 1: the test is opened in class; any other value: from the schedule page.
    enum ShowPageType { ShowPageSchedule = 0, ShowPageInClass = 1 };

    void showView(const QString &url, QWidget *parent, ShowPageType type)
    {
        Q_UNUSED(url)
        Q_UNUSED(parent)
        Q_UNUSED(type)
    }
    // The device-test window: none opens yet, so none is open to close.
    bool IsOpen() const { return false; }
    void CloseWindow() {}

    // Marks that the current class is to be joined again after the test.
    void setreJoinCurrent(bool rejoin) { m_reJoinCurrent = rejoin; }
    bool isReJoinCurrent() const { return m_reJoinCurrent; }

    // The schedule page hosts the window opened from the start page.
    void setSchedulePage(QWidget *page) { m_schedulePage = page; }
    QWidget *schedulePage() const { return m_schedulePage; }

public Q_SLOTS:
    // The start page asks for the device test; opens nothing yet.
    void slot_showDeviceTestView(const QString &url)
    {
        showView(url, m_schedulePage, ShowPageSchedule);
    }

Q_SIGNALS:
    // Asks for the first-run test after login.
    void signal_showDeviceTestViewLogin();

private:
    DeviceTestManager();

    bool m_reJoinCurrent = false;
    QPointer<QWidget> m_schedulePage;
};
