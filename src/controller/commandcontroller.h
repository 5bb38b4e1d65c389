#pragma once

#include <QObject>

/*
 * The on/off switch of the class room's header-bar and action-frame commands:
 * the board enables it once the class room is ready and disables it when the
 * room is left; the bars follow signal_enabledChanged. Owned by the class
 * controller; GUI thread.
 */
class CommandController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Emits signal_enabledChanged only when the value changes.
    void enable(bool enabled);
    bool isEnabled() const { return m_enabled; }

signals:
    void signal_enabledChanged(bool enabled);

private:
    bool m_enabled = false;
};
