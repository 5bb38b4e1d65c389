#pragma once

#include "view/classboard/leavereason.h"

#include <QObject>

class ClassEntry;
class QWidget;

/*
 * The application-wide signal hub: views hear of class, user and device events
 * here without knowing each other. Created on first use, on the GUI thread.
 */
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    static NotificationCenter *instance();

Q_SIGNALS:
    // Emitted by the client log writer on the log thread.
    void signal_abnormal_log_report(const QString &text);
    // A pop-up dialog opens (true) or closes (false).
    void signal_showPopWindow(QWidget *dialog, bool shown);
    // Asks the application to leave the class room of entry for the reason.
    void signal_leaveRoom(const ClassEntry *entry, eLeaveFrom reason);

private:
    NotificationCenter() = default;
    static NotificationCenter *center;
};
