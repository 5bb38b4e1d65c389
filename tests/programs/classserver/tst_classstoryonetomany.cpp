#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "windowmanager.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include <signal.h>

using namespace classstory;

namespace {

const char *const kClassId = ClassServerRun::kDemoClass;
const char *const kTeacher = ClassServerRun::kDemoTeacher;
// The student's answer button of a quick-answer race, live once its
// countdown has run.
const char kAnswer[] = "Answer";
// The teacher's timer starts at five minutes.
const int kTimerStartSeconds = 300;

// The class's groups as the class server keeps them: each group's id and
// its members' ids; empty when the server does not answer.
QList<QPair<QString, QStringList>> keptGroups(const ClassServerRun &server, const QString &token)
{
    const ClassServerRun::Reply reply
            = server.get(QStringLiteral("/lesson/smallgroup/list/%1").arg(kClassId), token);
    QList<QPair<QString, QStringList>> groups;
    for (const QJsonValue &entry : reply.body.value("data").toArray()) {
        const QJsonObject group = entry.toObject();
        QStringList members;
        for (const QJsonValue &member : group.value("group_users").toArray())
            members << member.toString();
        groups.append({group.value("group_id").toString(), members});
    }
    return groups;
}

// The time a client's timer window shows, in seconds: its digits, in the
// order they stand; -1 when no timer window shows four.
int shownTimerSeconds(const QProcess *client)
{
    const QRect window = where(client, "Timer", kShortBoundMs);
    if (window.isNull())
        return -1;
    static const QRegularExpression digit(QStringLiteral("^[0-9]$"));
    const QStringList digits = textsWithin(client, window).filter(digit);
    if (digits.size() != 4)
        return -1;
    return (digits.at(0).toInt() * 10 + digits.at(1).toInt()) * 60 + digits.at(2).toInt() * 10
           + digits.at(3).toInt();
}

// The subscriber's lines so far ("<topic> <message>") that match the
// pattern.
QStringList linesMatching(QProcess &subscriber, const QString &pattern)
{
    const QRegularExpression wanted(pattern);
    // What the pipe holds by now, whether the events ran since or not.
    subscriber.waitForReadyRead(0);
    const QString lines = QString::fromUtf8(subscriber.peek(subscriber.bytesAvailable()));
    QStringList found;
    for (const QString &line : lines.split('\n')) {
        if (wanted.match(line).hasMatch())
            found << line;
    }
    return found;
}

// A tool's command in the subscriber's lines: sent on that topic of the
// class's room (which ends in the sender's id), its "cmd" that name.
QString commandOn(const QString &topic, const char *cmd)
{
    return QStringLiteral(R"(^classdesk/%1/%2 .*\bcmd\W+%3\b)").arg(kClassId, topic, cmd);
}

} // namespace

/*
 * A 1-to-N class with the teacher and two students, each a real client, on
 * the class server under one X display with a window manager, the teacher's
 * and Tom's rooms side by side: the teacher's docked tool bar offers the
 * class's documents, board, screen, students and tool case; the teacher
 * groups the students in the grouping window and the class server keeps the
 * grouping; the teacher starts a quick-answer race that both students
 * answer and the first wins (Tom by his first click, his room not the
 * window in use), on the teacher's panel and on the class's channel; the
 * teacher's countdown timer shows on both students' screens and counts
 * down there.
 */
class tst_ClassStoryOneToMany : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void teacherRunsTheOneToManyClass();

private:
    void groupTheStudents(const QProcess *teacher, const QString &teacherToken);
    void raceForTheAnswer(QProcess *teacher,
                          const QProcess *tom,
                          const QProcess *amy,
                          const ProgramRun &tomRun,
                          const ProgramRun &amyRun,
                          QProcess &subscriber);
    void countDown(const QProcess *teacher, const QList<const QProcess *> &students);

    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_ClassStoryOneToMany::initTestCase()
{
    QVERIFY(startStage(
            m_windowManager, m_server, &m_program, classSeed({{"scenario", "1vsN"}}, {"Amy"})));
    writeAppIni(m_server);
}

void tst_ClassStoryOneToMany::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

void tst_ClassStoryOneToMany::teacherRunsTheOneToManyClass()
{
    const auto teacherRun = ProgramRun::inFreshHome(m_program);
    const auto tomRun = ProgramRun::inFreshHome(m_program);
    const auto amyRun = ProgramRun::inFreshHome(m_program);
    for (ProgramRun *run : {teacherRun.get(), tomRun.get(), amyRun.get()})
        onDisplay(*run);
    // Tried out as the README's first screen does: the teacher's room in the
    // left half, Tom's in the right; Amy's over Tom's.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect leftHalf(screen.x(), screen.y(), screen.width() / 2, screen.height());
    inPartOfScreen(*teacherRun, leftHalf);
    inPartOfScreen(*tomRun, leftHalf.translated(leftHalf.width(), 0));
    inPartOfScreen(*amyRun, leftHalf.translated(leftHalf.width(), 0));
    // The grouping window is a web page.
    webPagesOnTheBus(*teacherRun);
    std::unique_ptr<QProcess> subscriber;
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("Tom", *tomRun);
    report.addClient("Amy", *amyRun);
    report.addSubscriber(subscriber);
    const QString teacherToken = m_server.logIn("teacher", "pw-t");
    QProcess *teacher = enterTheRoom(m_server, *teacherRun, teacherToken);
    QVERIFY(teacher);
    QProcess *tom = startClient(m_server, *tomRun, m_server.logIn("student", "pw-s"));
    QProcess *amy = startClient(m_server, *amyRun, m_server.logIn("student2"));
    QVERIFY(tom && amy);
    QVERIFY(startTheClass(
            teacher, *teacherRun, {kStudent, kSecondStudent}, {tomRun.get(), amyRun.get()}));

    // The docked tool bar: documents, the board, the screen, the students
    // and the tool case. The bar may come some seconds after the class's
    // start on a loaded machine: the run's bound, not a short look.
    for (const char *tool : {"Courseware", "Board", "Screen", "Student", "Tools"})
        QVERIFY2(find(teacher, tool), tool);

    // What the teacher's client hears from the students, and what it tells
    // the class, with the teacher's log-in.
    const QString room = QStringLiteral("classdesk/%1/").arg(kClassId);
    subscriber = m_server.subscribe(
            kTeacher, teacherToken, {room + "user/" + kTeacher + "/+", room + "all/+"});
    QVERIFY(subscriber);
    raceForTheAnswer(teacher, tom, amy, *tomRun, *amyRun, *subscriber);
    if (QTest::currentTestFailed())
        return;

    countDown(teacher, {tom, amy});
    if (QTest::currentTestFailed())
        return;

    // Last: the grouping window, which stays open, covers the tool bar's
    // tool case in the half of the screen.
    groupTheStudents(teacher, teacherToken);
    if (QTest::currentTestFailed())
        return;

    for (QProcess *client : {teacher, tom, amy}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

// The teacher puts Tom and then Amy each into a new group in the grouping
// window and saves the grouping: the class server keeps the two groups.
void tst_ClassStoryOneToMany::groupTheStudents(const QProcess *teacher, const QString &teacherToken)
{
    QVERIFY(keptGroups(m_server, teacherToken).isEmpty());
    QVERIFY(press(teacher, "Student"));
    // Each student's group is a list to choose from; a new group comes last.
    for (const char *student : {"Tom", "Amy"}) {
        const QString choice = QStringLiteral("Group of %1").arg(student);
        QVERIFY2(clickOn(teacher, choice), qPrintable(choice));
        QVERIFY(pressKeys({"End", "Return"}));
        // The page draws its lists again for the new group.
        QVERIFY(find(teacher,
                     QStringLiteral("Group %1").arg(student == QLatin1String("Tom") ? 1 : 2)));
    }
    QVERIFY(clickOn(teacher, "Save the grouping"));
    QVERIFY(find(teacher, "The grouping is saved."));
    const QList<QPair<QString, QStringList>> expected{{"1", {kStudent}}, {"2", {kSecondStudent}}};
    QList<QPair<QString, QStringList>> kept;
    QVERIFY2(within([&] { return (kept = keptGroups(m_server, teacherToken)) == expected; },
                    kShortBoundMs),
             qPrintable(QStringLiteral("%1 groups kept").arg(kept.size())));
}

// The teacher starts a quick-answer race from the tool case; both students
// answer, Tom first: the teacher's panel names Tom, and the result the
// teacher's client tells the class names Tom alone.
void tst_ClassStoryOneToMany::raceForTheAnswer(QProcess *teacher,
                                               const QProcess *tom,
                                               const QProcess *amy,
                                               const ProgramRun &tomRun,
                                               const ProgramRun &amyRun,
                                               QProcess &subscriber)
{
    QVERIFY(openTool(teacher, "Responder"));
    QVERIFY(press(teacher, "Start"));
    for (const ProgramRun *run : {&tomRun, &amyRun})
        QVERIFY(within([&] { return run->clientLog().contains(R"("cmd": "start")"); }));

    // Both answers are in before the teacher's client reads either: it is
    // held meanwhile, as a busy client would be, and the broker keeps their
    // order for it. The teacher's room beside is the window in use: Tom's
    // first click with the pointer on his "Answer", once it shows, is his
    // answer.
    QVERIFY(bringToFront(tom));
    QVERIFY(bringToFront(teacher));
    QCOMPARE(::kill(pid_t(teacher->processId()), SIGSTOP), 0);
    const QString toTheTeacher = QStringLiteral("user/%1/").arg(kTeacher);
    const auto sent = [&](const char *id) {
        return within([&] {
            return !linesMatching(subscriber, commandOn(toTheTeacher + id, "answer")).isEmpty();
        });
    };
    const QRect tomsAnswer = where(tom, kAnswer);
    const bool tomAnswered = tomsAnswer.isValid() && clickAt(tomsAnswer.center()) && sent(kStudent);
    const bool amyAnswered = tomAnswered && press(amy, kAnswer) && sent(kSecondStudent);
    QCOMPARE(::kill(pid_t(teacher->processId()), SIGCONT), 0);
    QVERIFY(tomAnswered);
    QVERIFY(amyAnswered);

    QVERIFY(find(teacher, "Tom answered successfully"));
    const QString result = commandOn(QStringLiteral("all/%1").arg(kTeacher), "result");
    QVERIFY(within([&] { return !linesMatching(subscriber, result).isEmpty(); }));
    // Each student is told who won, in a toast shown for a few seconds: too
    // short to find it on a loaded machine, its client's log line is read.
    const auto toldOf = [](const ProgramRun &run, const QString &text) {
        const QRegularExpression toast(QStringLiteral(R"(toast \d+ type \d+ : "%1")")
                                               .arg(QRegularExpression::escape(text)));
        return within([&] { return toast.match(run.clientLog()).hasMatch(); });
    };
    QVERIFY(toldOf(tomRun, "Congratulations on your success"));
    QVERIFY(toldOf(amyRun, "Tom answered successfully!"));
    // Told once: the later answer, read by now, won nothing.
    const QStringList results = linesMatching(subscriber, result);
    QCOMPARE(results.size(), 1);
    QVERIFY2(results.first().contains(
                     QRegularExpression(QStringLiteral(R"(winuserid\W+%1\b)").arg(kStudent))),
             qPrintable(results.first()));
}

// The teacher starts the countdown timer from the tool case: each student's
// timer window shows it, five minutes or less, and it counts down.
void tst_ClassStoryOneToMany::countDown(const QProcess *teacher,
                                        const QList<const QProcess *> &students)
{
    QVERIFY(openTool(teacher, "Timer"));
    QVERIFY(press(teacher, "Start"));
    for (const QProcess *student : students) {
        int first = -1;
        QVERIFY(within([&] { return (first = shownTimerSeconds(student)) > 0; }, kShortBoundMs));
        QVERIFY2(first <= kTimerStartSeconds, qPrintable(QString::number(first)));
        int later = first;
        QVERIFY2(within([&] {
                     later = shownTimerSeconds(student);
                     return later > 0 && later < first;
                 }),
                 qPrintable(QStringLiteral("%1, then %2").arg(first).arg(later)));
    }
}

QTEST_MAIN(tst_ClassStoryOneToMany)
#include "tst_classstoryonetomany.moc"
