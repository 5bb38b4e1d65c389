#pragma once

#include "model/classtypes.h"

#include <QFrame>
#include <QList>
#include <QMetaObject>
#include <QString>

class DeviceController;
class qSetupCombobox;

/*
 * The frame every device page of the settings dialog shares: the device list
 * (entries with the device name as text and the id as data) and, while the
 * page is shown, the wiring to the device controller's device events.
 */
class QDeviceTestBase : public QFrame
{
    Q_OBJECT

public:
    explicit QDeviceTestBase(QWidget *parent = nullptr);

    virtual void initUI() {}
    virtual void initData() = 0;
    virtual void initCombox();
    virtual void runTest() = 0;
    virtual void connecSignalsSlot();
    virtual void disConnectSignalsSlot();

    void loadComboxQss();
    void updateSelectOptions(const QList<QString> &ids, const QList<QString> &names);
    // Shows the entry as chosen; the list's current data stays.
    void setSelectOption(const QString &id);
    // The id of the entry the user last picked; empty before any pick and
    // after a refill.
    QString getSelectOption() const;

    qSetupCombobox *deviceList() const { return m_deviceList; }

    // The device controller of the current class controller; null without.
    static DeviceController *deviceController();

Q_SIGNALS:
    void signal_deviceChanged(QString deviceId);

public Q_SLOTS:
    virtual void onDevicelistChanged();
    virtual void onDeviceStateChanged(StreamDeviceType deviceType,
                                      const QString &deviceId,
                                      StreamDeviceWorkingState state)
            = 0;
    virtual void slot_deviceSelectChanged(QString deviceId) = 0;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // Whether a device event concerns this page: its own kind, or the
    // controller's notice after a re-test that every page refreshes.
    static bool concernsPage(StreamDeviceType pageType,
                             StreamDeviceType eventType,
                             StreamDeviceWorkingState state);
    static bool refillsList(StreamDeviceWorkingState state);
    // After a device event refilled the list: the device to make current,
    // or false when the choice stays. The refill forgets the user's pick,
    // which does not make "no device" current: the controller's device stays.
    bool changedChoice(const QString &before, const QString &placeholder, QString &choice) const;

    qSetupCombobox *m_deviceList = nullptr;

private:
    QMetaObject::Connection m_deviceChangedConnection;
    QMetaObject::Connection m_deviceStateConnection;
};
