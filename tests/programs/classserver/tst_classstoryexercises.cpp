#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "windowmanager.h"

#include <QtTest>

using namespace classstory;

namespace {

const char *const kClassId = ClassServerRun::kDemoClass;
const char *const kTeacher = ClassServerRun::kDemoTeacher;
const char kQuestion[] = "What is six times seven?";
const char kAnswer[] = "Forty-two";
// The student's confirmation of a close while the answer time runs.
const char kCloseConfirmation[] = "Did not submit an answer, do you want to close?";

} // namespace

/*
 * A class's exercise, from both sides: the teacher hands a question out from
 * the tools, the student answers it and the teacher's page lists the answer;
 * the teacher ends the exercise while the student's confirmation of a close
 * is open, and the student's client runs on; a student's right answer to
 * an online test earns a reward from the teacher's client.
 */
class tst_StoryExercises : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void answeredExerciseClosesWithoutAsking();
    void onlineTestAnswerEarnsTheReward();

private:
    void startClass(ProgramRun &teacherRun,
                    ProgramRun &studentRun,
                    QProcess **teacher,
                    QProcess **student);

    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_StoryExercises::initTestCase()
{
    QVERIFY(startStage(m_windowManager, m_server, &m_program, classSeed({})));
    writeAppIni(m_server);
}

void tst_StoryExercises::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

// The teacher's and the student's clients in the class, the class begun.
void tst_StoryExercises::startClass(ProgramRun &teacherRun,
                                    ProgramRun &studentRun,
                                    QProcess **teacher,
                                    QProcess **student)
{
    for (ProgramRun *run : {&teacherRun, &studentRun}) {
        onDisplay(*run);
        webPagesOnTheBus(*run);
    }
    *teacher = enterTheRoom(m_server, teacherRun, m_server.logIn("teacher", "pw-t"));
    QVERIFY(*teacher);
    *student = startClient(m_server, studentRun, m_server.logIn("student", "pw-s"));
    QVERIFY(*student);
    QVERIFY(startTheClass(*teacher, teacherRun, {kStudent}, {&studentRun}));
}

void tst_StoryExercises::answeredExerciseClosesWithoutAsking()
{
    const auto teacherRun = ProgramRun::inFreshHome(m_program);
    const auto studentRun = ProgramRun::inFreshHome(m_program);
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("the student", *studentRun);
    QProcess *teacher = nullptr;
    QProcess *student = nullptr;
    startClass(*teacherRun, *studentRun, &teacher, &student);
    if (QTest::currentTestFailed())
        return;

    // The teacher hands a question out from the tools; it reaches the
    // student's small exercise window.
    QVERIFY(openTool(teacher, "Exercises"));
    QVERIFY(enterText(teacher, "Question", kQuestion));
    QVERIFY(clickOn(teacher, "Hand out"));
    QVERIFY(within([&] { return studentRun->clientLog().contains("slot_exercisesStart"); }));
    QVERIFY(find(student, kQuestion));

    // The student answers in the exercise window; the teacher's page lists
    // the answer under the student's name. The exercise's bar opened behind
    // the teacher's client, which was in use: the student comes to her class
    // first.
    QVERIFY(within([&] { return bringToFront(student); }));
    QVERIFY(clickAt(where(student, "Answer").center()));
    QVERIFY(enterText(student, "My answer", kAnswer));
    QVERIFY(clickOn(student, "Submit"));
    QVERIFY(find(teacher, QStringLiteral("Tom: %1").arg(kAnswer)));

    // The student, whose answer was sent, closes the window while the answer
    // time runs: it goes without asking whether to close unanswered. The
    // teacher then ends the exercise, and the student's client runs on.
    QVERIFY(clickOn(student, "Close"));
    const QString question = QRegularExpression::escape(kQuestion);
    QVERIFY(within([&] { return countShown(student, question, kShortBoundMs) == 0; }));
    QCOMPARE(countShown(student, kCloseConfirmation, kShortBoundMs), 0);
    // The page's "End", beside its "Explain" (the room's own "End" ends
    // the class).
    const QRect explain = where(teacher, "Explain");
    QVERIFY(!explain.isNull());
    QVERIFY(within([&] { return bringToFront(teacher); }));
    QVERIFY(clickAt(QPoint(explain.right() + explain.height() / 2, explain.center().y())));
    QVERIFY(within([&] { return studentRun->clientLog().contains("slot_exercisesClose"); }));
    QCOMPARE(student->state(), QProcess::Running);
    QVERIFY(find(student, "Ms Lin"));

    for (QProcess *client : {teacher, student}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

void tst_StoryExercises::onlineTestAnswerEarnsTheReward()
{
    // The class of the story before ran on: the server seeded anew renews it.
    QVERIFY(m_server.restart(classSeed({})));
    writeAppIni(m_server);
    const auto teacherRun = ProgramRun::inFreshHome(m_program);
    const auto studentRun = ProgramRun::inFreshHome(m_program);
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("the student", *studentRun);
    QProcess *teacher = nullptr;
    QProcess *student = nullptr;
    startClass(*teacherRun, *studentRun, &teacher, &student);
    if (QTest::currentTestFailed())
        return;
    const QString rewards = QStringLiteral("/quon/lesson/%1/new/award").arg(kClassId);
    const int rewarded = m_server.records(rewards).size();

    // The teacher puts the test's question (its right answer A) to the
    // class; the student answers A, and the teacher's client rewards it.
    QVERIFY(openTool(teacher, "Test"));
    QVERIFY(find(teacher, "Right answer"));
    // The test's window, newly shown, is on top (raising the room would
    // wait on it).
    QVERIFY(clickAt(where(teacher, "Start").center()));
    QVERIFY(find(student, "Which is right?"));
    QVERIFY(clickAt(where(student, "A").center()));
    QVERIFY(find(student, "Answered A."));
    // The server keeps who gave a reward; the only answer was the
    // student's.
    QVERIFY(within([&] {
        const QList<QJsonObject> given = m_server.records(rewards);
        return given.size() > rewarded && given.last().value("user_id").toString() == kTeacher;
    }));

    for (QProcess *client : {teacher, student}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

QTEST_MAIN(tst_StoryExercises)
#include "tst_classstoryexercises.moc"
