#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "windowmanager.h"

#include <QtTest>

using namespace classstory;

namespace {

const char *const kStudent = ClassServerRun::kDemoStudent;
const char kInRoom[] = "channellog:control loginResponse";
const char kQuestion[] = "What is six times seven?";
const char kAnswer[] = "Forty-two";
// The student's confirmation of a close while the answer time runs.
const char kCloseConfirmation[] = "Did not submit an answer, do you want to close?";

// The tools' menu opens beside its button, off the accessibility bus: its
// third item, "Exercises" in a class of this kind, is there.
const QPoint kExercisesFromTools(-90, -110);

// A client's run whose web pages' content is on the accessibility bus, to
// read and to find (its buttons are pressed with the pointer: they take no
// press over the bus).
void withWebContentOnTheBus(ProgramRun &run)
{
    run.setEnvironment("QTWEBENGINE_CHROMIUM_FLAGS",
                       qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
                               + " --force-renderer-accessibility");
}

} // namespace

/*
 * A class's exercise, from both sides: the teacher hands a question out from
 * the tools, the student answers it and the teacher's page lists the answer;
 * the teacher ends the exercise while the student's confirmation of a close
 * is open, and the student's client runs on.
 */
class tst_StoryExercises : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void exerciseEndsUnderTheStudentsConfirmation();

private:
    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_StoryExercises::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>();
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    m_program = ProgramRun::installBesideTest();
    QVERIFY(m_server.start(classSeed({})));
    writeAppIni(m_server);
}

void tst_StoryExercises::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

void tst_StoryExercises::exerciseEndsUnderTheStudentsConfirmation()
{
    const auto teacherRun = ProgramRun::inFreshHome(m_program);
    const auto studentRun = ProgramRun::inFreshHome(m_program);
    for (ProgramRun *run : {teacherRun.get(), studentRun.get()}) {
        onDisplay(*run);
        withWebContentOnTheBus(*run);
    }
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("the student", *studentRun);
    QProcess *teacher = startClient(m_server, *teacherRun, m_server.logIn("teacher", "pw-t"));
    QVERIFY(teacher);
    QVERIFY(within([&] { return teacherRun->clientLog().contains(kInRoom); }));
    QProcess *student = startClient(m_server, *studentRun, m_server.logIn("student", "pw-s"));
    QVERIFY(student);
    QVERIFY(within([&] {
        return teacherRun->clientLog().contains(
                QStringLiteral("ClassBoard::userJoined: %1 student").arg(kStudent));
    }));
    QVERIFY(press(teacher, "Start"));
    QVERIFY(press(teacher, "Start class"));
    QVERIFY(within([&] { return studentRun->clientLog().contains("ClassBoard::classStarted"); }));

    // The teacher hands a question out from the tools; it reaches the
    // student's small exercise window.
    const QRect tools = where(teacher, "Tools");
    QVERIFY(!tools.isNull());
    // The student's client, started last, may keep the window manager's
    // focus a while: the teacher's room is raised until it is.
    QVERIFY(within([&] { return clickOn(teacher, "Tools"); }));
    QVERIFY(clickAt(tools.center() + kExercisesFromTools));
    QVERIFY(enterText(teacher, "Question", kQuestion));
    QVERIFY(clickOn(teacher, "Hand out"));
    QVERIFY(within([&] { return studentRun->clientLog().contains("slot_exercisesStart"); }));
    QVERIFY(find(student, kQuestion));

    // The student answers in the exercise window; the teacher's page lists
    // the answer under the student's name. The student's exercise window,
    // newly shown, is on top.
    QVERIFY(clickAt(where(student, "Answer").center()));
    QVERIFY(enterText(student, "My answer", kAnswer));
    QVERIFY(clickOn(student, "Submit"));
    QVERIFY(find(teacher, QStringLiteral("Tom: %1").arg(kAnswer)));

    // The student goes to close the window while the answer time runs, and
    // the teacher ends the exercise under the confirmation: the window and
    // the dialog go, and the student's client runs on.
    QVERIFY(clickOn(student, "Close"));
    QVERIFY(find(student, kCloseConfirmation));
    // The page's "End", beside its "Explain" (the room's own "End" ends
    // the class).
    const QRect explain = where(teacher, "Explain");
    QVERIFY(!explain.isNull());
    QVERIFY(within([&] { return bringToFront(teacher); }));
    QVERIFY(clickAt(QPoint(explain.right() + explain.height() / 2, explain.center().y())));
    QVERIFY(within([&] { return studentRun->clientLog().contains("slot_exercisesClose"); }));
    QVERIFY(within([&] { return countShown(student, kCloseConfirmation, kShortBoundMs) == 0; }));
    QCOMPARE(student->state(), QProcess::Running);
    QVERIFY(find(student, "Ms Lin"));

    for (QProcess *client : {teacher, student}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

QTEST_MAIN(tst_StoryExercises)
#include "tst_classstoryexercises.moc"
