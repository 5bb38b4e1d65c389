#pragma once

#include "model/classtypes.h"

#include <QPushButton>

class QLabel;

/*
 * One tab of the step device test: the device kind's icon and name, a blue
 * line under the kind being tested, and an ok or abnormal badge over the
 * icon. The dialog listens to clicked() and enables or disables the tab.
 */
class DeviceStateView : public QPushButton
{
    Q_OBJECT

public:
    enum DeviceState {
        DeviceState_Untested = 0,
        DeviceState_Ok = 1,
        DeviceState_Abnormal = 2,
    };

    DeviceStateView(StreamDeviceType type, QWidget *parent = nullptr);

    void setSelected(bool selected);
    void setTestFinished(bool finished);
    void setState(DeviceState state);

    StreamDeviceType deviceType() const { return m_type; }
    bool isSelected() const { return m_selected; }
    bool isTestFinished() const { return m_testFinished; }
    DeviceState state() const { return m_state; }

    QString getDeviceIconKey() const;
    QString getDeviceHoverIconKey() const;
    QString getDeviceNameKey() const;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setupView();
    void showIcon(bool hover);
    void updateStateIcon();

    StreamDeviceType m_type;
    bool m_selected = false;
    DeviceState m_state = DeviceState_Untested;
    bool m_testFinished = false;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_tabLine = nullptr;
    QLabel *m_stateIcon = nullptr;
};
