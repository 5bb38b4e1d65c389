#pragma once

#include "demoswitches.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ClassEntry;

/*
 * Drives one simulated student of a demonstration run: picks the student from
 * the operator's lists beside the program ("studentsuse.txt" gives the range
 * of student numbers and the interval, "studentphones.txt" the phones), logs
 * that student in through the demonstration login, joins the class a
 * teacher's client saved ("classentry.txt"), and then starts the next
 * simulated student's process, so that a range of students enters one after
 * another. Each failure is a log line and ends the chain in this process.
 *
 * The demonstration password is made at run time from the configured prefix
 * and the phone; it is never logged. GUI thread.
 */
class DemoController : public QObject
{
    Q_OBJECT

public:
    // Starts a program detached, by its path (never through a shell).
    using ProcessStarter
            = std::function<bool(const QString &program, const QStringList &arguments)>;

    static DemoController *instance_;
    static void initialize();
    static void uninitialize();

    // Argument 1, when there is one, is this process's student number.
    void parseCommadLine(const QStringList &args);
    void getSimuStudentPhone(const QString &indexText);
    void getAllStudentList();
    // Logs the student in and joins the saved class.
    void joinClassRoom();
    // Makes the login's reply the current user.
    void setUserInfo(const QString &reply);
    void doJoinClassRoom();
    // Schedules the next student's process, unless this one is the last.
    void startNextSimuClient();

    // Replaces the way the next process is started (the default is a real
    // detached process).
    void setProcessStarter(ProcessStarter starter) { m_startProcess = std::move(starter); }

    QString simulateStudentPhone() const { return m_simulateStudentPhone; }
    int startInterval() const { return m_startInterval; }
    int studentIndex() const { return m_studentIndex; }
    int rangeFrom() const { return m_rangeFrom; }
    int rangeTo() const { return m_rangeTo; }
    const std::vector<QString> &studentPhones() const { return m_studentPhones; }

signals:
    // The saved class is the current class now and the room may be joined;
    // the start-up passes it on as the signal hub's signal_joinClassRoom.
    void joinClassRoomRequested(const ClassEntry *entry, bool rejoin);

private:
    DemoController() = default;

    void startNextClientNow();
    // The default starter: a detached process, collected when it ends.
    bool startStudentProcess(const QString &program, const QStringList &arguments);

    QString m_simulateStudentPhone;
    int m_startInterval = 5;
    int m_studentIndex = -1;
    int m_rangeFrom = -1;
    int m_rangeTo = -1;
    std::vector<QString> m_studentPhones;
    ProcessStarter m_startProcess;
};
