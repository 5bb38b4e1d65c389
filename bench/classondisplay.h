#pragma once

#include "classserverrun.h"
#include "programrun.h"
#include "windowmanager.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

/*
 * The demonstration class on this process's X display, as a user has it:
 * openbox, the local class server with its media room server, and whole
 * clients started from launch links, the teacher's room in the left half of
 * the screen and the students' in the right, so that the teacher's and the
 * first student's do not hide each other's seats. With one student (Tom)
 * the class is the one-to-one class, with more a small class of them. Their
 * users passed today's device test.
 * The benchmarks' clients are built beside the tests: laid out as a test's
 * folder, the program is copied beside the benchmark.
 */
class ClassOnDisplay
{
public:
    struct Client
    {
        const char *role;
        QString seatName; // the name on this client's seat in the other's room
        QColor picture;
        std::unique_ptr<ProgramRun> run;
        QProcess *process = nullptr;

        // Where its stamped pictures are noted (CLASSDESK_PAINTED_TIMES,
        // CLASSDESK_SENT_TIMES), once started with stampPictures().
        QString paintedTimes() const { return run->home() + "/painted.txt"; }
        QString sentTimes() const { return run->home() + "/sent.txt"; }
    };

    explicit ClassOnDisplay(int students = 1);
    ~ClassOnDisplay();

    // Every client gets the variable (an empty value removes it).
    void setEnvironment(const QString &name, const QString &value);
    // Each client stamps its pictures and notes those it sends and paints,
    // a file write for each: only for a benchmark that reads them, since a
    // user's client does neither.
    void stampPictures() { m_stampPictures = true; }
    // Starts everything, enters the class and starts it; false (printed) at
    // the first step that fails.
    bool start();

    Client &teacher() { return m_teacher; }
    // The first student, Tom.
    Client &student() { return m_students.front(); }

private:
    QJsonObject seed() const;

    WindowManager m_windowManager;
    ClassServerRun m_server;
    Client m_teacher;
    std::vector<Client> m_students;
    QList<QPair<QString, QString>> m_environment;
    bool m_stampPictures = false;
};

// Where a client's element showing the text is on the screen (through the
// accessibility bus); null when it is not found.
QRect shownAt(const QProcess *client, const QString &text);
// Whether the screen shows the picture's colour in the middle of that area
// now, as it is stacked (nothing raised).
bool showsColourNow(const QRect &area, const QColor &colour);
