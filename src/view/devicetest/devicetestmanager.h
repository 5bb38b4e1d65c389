#pragma once

#include "utils/config.h"
#include "utils/safesingleton.h"
#include "view/headview/globaldragbar.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class DeviceTestView;

/*
 * Decides whether the web device test is offered, keeps the two small files
 * that steer it, and opens and closes the one device-test window. One
 * instance for the process. GUI thread.
 *
 * The limits ("devicedheck.json") are read from the resource folder. The
 * state ("devicedheck.ini": the day the test was last passed, whether the
 * first schedule-page test is still to come, a test-page override) is kept
 * in the data folder, because an installed resource folder is read-only; a
 * copy shipped in the resource folder only seeds it.
 *
 * Until the test has been passed once, every query reads both files again;
 * afterwards the values read last stay in use for the rest of the run.
 */
class DeviceTestManager : public QObject, public ns_utils::SafeSingleton<DeviceTestManager>
{
    Q_OBJECT
    friend class ns_utils::SafeSingleton<DeviceTestManager>;

public:
    // 1: the test is opened in class; any other value: from the schedule page.
    enum ShowPageType { ShowPageSchedule = 0, ShowPageInClass = 1 };

    void initData();
    // The daily test is due: neither passed nor closed yet today.
    bool isNeedShow();
    // Records today as the day the test was passed; the first-show mark clears.
    void setUnShow();
    // Records today as a day the test window was closed, passed or not.
    void setClosedToday();
    // Writes "firstshow" false to the state file; the flag in memory stays.
    void setFisrtShowFalse();
    // Writes "firstshow" true, only while the test was never passed.
    void setFirstShow();
    bool isFirstShow();
    bool isSupportMemory(double gigabytes);
    bool isSupportCPU(const QString &cpu);
    // Read from the state file at each call.
    QString getTestUrl() const;

    void setreJoinCurrent(bool rejoin);
    bool getreJoinCurrent() const { return m_reJoinCurrent; }
    void setClickEnterRoom(bool clicked) { m_clickEnterRoom = clicked; }
    bool getClickEnterRoom() const { return m_clickEnterRoom; }

    // The schedule page hosts the window opened from the start page.
    void setSchedulePage(QWidget *page) { m_schedulePage = page; }
    QWidget *schedulePage() const { return m_schedulePage; }

    // Opens the test window; returns only after the window has finished.
    void showView(const QString &url, QWidget *parent, ShowPageType type);
    bool IsOpen() const;
    void CloseWindow();
    // Called by the window while it closes.
    void clearViewHwnd();
    // The open window; null when none is.
    DeviceTestView *view() const;

    int getMinMemory() const { return m_minMemory; }
    QDate getStartTime() const { return m_startTime; }

    static QString getMinMemoryKey() { return QStringLiteral("minMemory"); }
    static QString getUnSuppotrCPUKey() { return QStringLiteral("unSupportCPU"); }
    static QString getStartTimeKey() { return QStringLiteral("startTime"); }
    static QString getClosedTimeKey() { return QStringLiteral("closedTime"); }
    static QString getFirstShowKey() { return QStringLiteral("firstshow"); }
    static QString getTestUrlKey() { return QStringLiteral("TestUrl"); }

    // Where the two files are read and written.
    static QString limitsFilePath();
    static QString stateFilePath();

public Q_SLOTS:
    void slot_showDeviceTestView(const QString &url = QString());
    void slot_showDeviceTestViewLogin();

Q_SIGNALS:
    void signal_showDeviceTestView(QString url);
    void signal_showDeviceTestViewLogin();

private:
    DeviceTestManager();

    void reloadWhileNeverPassed();
    void readLimits();
    QDate stateDate(const QString &key) const;
    void writeStateDate(const QString &key, const QDate &date);

    int m_minMemory = 0;
    bool m_firstShow = true;
    QDate m_startTime;
    QDate m_closedTime;
    QStringList m_unSupportCPU;
    Config m_state;
    bool m_reJoinCurrent = false;
    bool m_clickEnterRoom = false;
    QPointer<QWidget> m_schedulePage;
    QPointer<DeviceTestView> m_view;
};

// The drag bar with the close button laid over the device-test window's top.
class DeviceTestViewDragBar : public GlobalDragBar
{
    Q_OBJECT

public:
    explicit DeviceTestViewDragBar(QWidget *parent);

    void iniUi() override;

protected:
    void createCloseBtn() override;
};
