#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "testenvironment.h"
#include "windowmanager.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QtTest>

using namespace classstory;

namespace {

// The colour of the window on the shared screen: none of a test pattern's
// bars, nor a seat's picture.
const QColor kSharedColour(240, 130, 20);
// Pixels of the shared colour the students' view must show: a few percent
// of a scaled-down screen.
const int kSharedColourPixels = 2000;
// "Within a few seconds" of the share's start, on a loaded machine.
const int kShareShownBoundMs = 20000;

} // namespace

/*
 * A 1-to-N class with the teacher and two students, each a real client with
 * a picture of its own colour, on the class server under one X display with
 * a window manager: the teacher shares the screen, on which the test shows a
 * window of a colour of its own; each student's view of the share shows that
 * colour within seconds; the teacher's share bar holds one clock and one end
 * button; when the teacher ends the share, every seat shows its picture
 * again on each side.
 */
class tst_ClassStoryScreenShare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void teacherSharesTheScreenAndTheStudentsSeeIt();

private:
    // Whether the student's screen, with its room on top, comes to show the
    // shared colour outside the test's own window within the bound.
    bool showsSharedColour(const QProcess *student, const QRect &window, const QString &name);

    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_ClassStoryScreenShare::initTestCase()
{
    QVERIFY(startStage(
            m_windowManager, m_server, &m_program, classSeed({{"scenario", "1vsN"}}, {"Amy"})));
    writeAppIni(m_server);
}

void tst_ClassStoryScreenShare::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

bool tst_ClassStoryScreenShare::showsSharedColour(const QProcess *student,
                                                  const QRect &window,
                                                  const QString &name)
{
    QElapsedTimer looking;
    looking.start();
    QImage screen;
    do {
        if (bringToFront(student)) {
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            if (pixelsOf(screen, kSharedColour, window) >= kSharedColourPixels)
                return true;
        }
        QTest::qWait(200);
    } while (!looking.hasExpired(kShareShownBoundMs));
    screen.save(QStringLiteral("%1/share-%2.png").arg(TestEnvironment::root(), name));
    return false;
}

void tst_ClassStoryScreenShare::teacherSharesTheScreenAndTheStudentsSeeIt()
{
    const auto teacherRun = clientOnDisplay(m_program, kTeacherPicture);
    const auto tomRun = clientOnDisplay(m_program, kStudentPicture);
    const auto amyRun = clientOnDisplay(m_program, kSecondStudentPicture);
    // The teacher's room in the right half of the screen, as the
    // demonstration puts it beside a student's.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect teacherPart(screen.width() / 2, 0, screen.width() / 2, screen.height());
    inPartOfScreen(*teacherRun, teacherPart);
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
    QColor shown;
    QVERIFY2(seatShows(teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(teacher, "Amy", kSecondStudentPicture, &shown), qPrintable(shown.name()));

    // A window of the test's colour on the screen, above the clients' and
    // beside what the test looks at: the students must see it in the share.
    QWidget window(nullptr,
                   Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::X11BypassWindowManagerHint);
    window.setGeometry(0, 0, screen.width() / 4, screen.height());
    window.setStyleSheet(QStringLiteral("background:%1").arg(kSharedColour.name()));
    window.setAttribute(Qt::WA_StyledBackground);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The teacher shares the screen the picker offers first.
    QVERIFY(clickOn(teacher, "Screen"));
    QVERIFY(press(teacher, "Share"));
    QElapsedTimer sharing;
    sharing.start();
    QVERIFY(showsSharedColour(tom, window.geometry(), "Tom"));
    qInfo() << "Tom saw the shared screen after" << sharing.elapsed() << "ms";
    QVERIFY(showsSharedColour(amy, window.geometry(), "Amy"));

    // One bar: one clock, one end button.
    QCOMPARE(countShown(teacher, R"(\d\d:\d\d:\d\d)"), 1);
    QCOMPARE(countShown(teacher, "Close"), 1);
    // The share's bars, strip and buttons lie in the teacher's part of the
    // screen; only the drawing layer over the shared screen covers it all.
    QStringList outside;
    QVERIFY2(within(
                     [&] {
                         outside = windowsOutside(teacher, teacherPart, {screen});
                         return outside.isEmpty();
                     },
                     kShortBoundMs),
             qPrintable(outside.join(QStringLiteral(", "))));
    window.hide();

    // The share ends: every seat shows its picture again, on each side.
    QVERIFY(press(teacher, "Close"));
    QVERIFY(within([&] { return !find(teacher, "Close", kShortBoundMs); }));
    QVERIFY2(seatShows(teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(teacher, "Amy", kSecondStudentPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(tom, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(amy, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));

    for (QProcess *client : {teacher, tom, amy}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

QTEST_MAIN(tst_ClassStoryScreenShare)
#include "tst_classstoryscreenshare.moc"
