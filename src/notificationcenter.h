#pragma once

#include "view/classboard/leavereason.h"

#include <QList>
#include <QObject>
#include <QString>

class ClassEntry;
class QWidget;

/*
 * The application-wide signal hub: parts that have news emit here, parts that
 * care connect here, and neither knows the other. Signals only. Created on
 * first use on the GUI thread, deleted at process exit.
 */
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    static NotificationCenter *instance();
    static NotificationCenter *center;

Q_SIGNALS:
    void signal_abnormal_log_report(const QString &text);
    void signal_showPopWindow(QWidget *dialog, bool shown);
    void signal_leaveRoom(const ClassEntry *entry, eLeaveFrom reason);
    void signal_classStarted(const ClassEntry *classEntry);
    void signal_classEnd(const ClassEntry *classEntry);
    void signal_startClassFailed(const ClassEntry *classEntry, QString message);
    void signal_endClassFailed(const ClassEntry *classEntry, QString message);
    void signal_classStatusUpdated(const ClassEntry *classEntry);
    void signal_startClassReq(const ClassEntry *classEntry);
    void signal_endClassReq(const ClassEntry *classEntry);
    void signal_lightweight_startClassResponse(const QString &classId, bool ok, QString message);
    void sinnal_lightweight_endClassResponse(const QString &classId, bool ok, QString message);

    void signal_updateStudentsInfo(QList<QString> userIds);
    void signal_TeacherOffLine();
    void signal_TeacherLeave();
    void signal_TeacherJoin();
    void signal_studentRankUpdatedScore(QString userId, int score);

private:
    NotificationCenter() = default;
};
