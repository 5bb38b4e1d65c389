#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "windowmanager.h"

#include <QtTest>

using namespace classstory;

namespace {

const char *const kStudent = ClassServerRun::kDemoStudent;
const char kSecondStudent[] = "2002";

} // namespace

/*
 * A 1-to-N class with the teacher and two students, each a real client, on
 * the class server under one X display with a window manager: the teacher's
 * docked tool bar offers the class's documents, board, screen, students and
 * tool case.
 */
class tst_ClassStoryOneToMany : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void teacherRunsTheOneToManyClass();

private:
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
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("Tom", *tomRun);
    report.addClient("Amy", *amyRun);
    QProcess *teacher = enterTheRoom(m_server, *teacherRun, m_server.logIn("teacher", "pw-t"));
    QVERIFY(teacher);
    QProcess *tom = startClient(m_server, *tomRun, m_server.logIn("student", "pw-s"));
    QProcess *amy = startClient(m_server, *amyRun, m_server.logIn("student2"));
    QVERIFY(tom && amy);
    QVERIFY(startTheClass(
            teacher, *teacherRun, {kStudent, kSecondStudent}, {tomRun.get(), amyRun.get()}));

    // The docked tool bar: documents, the board, the screen, the students
    // and the tool case.
    for (const char *tool : {"Courseware", "Board", "Screen", "Student", "Tools"})
        QVERIFY2(find(teacher, tool, kShortBoundMs), tool);

    for (QProcess *client : {teacher, tom, amy}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

QTEST_MAIN(tst_ClassStoryOneToMany)
#include "tst_classstoryonetomany.moc"
