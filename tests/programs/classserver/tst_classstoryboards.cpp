#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "windowmanager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using namespace classstory;

namespace {

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
            .arg(rect.left())
            .arg(rect.top())
            .arg(rect.width())
            .arg(rect.height());
}

} // namespace

/*
 * A student's board in a class of each kind, the student's room in the right
 * half of the screen and the teacher's in the left, as the demonstration
 * puts them side by side: once the class runs, and after the student's
 * client refreshed the class room (joining it again), the board's page
 * fills the width of the student's room, whole inside it; and every window
 * of either room lies inside that room's part of the screen.
 */
class tst_ClassStoryBoards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void studentsBoardFillsItsArea_data();
    void studentsBoardFillsItsArea();

private:
    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_ClassStoryBoards::initTestCase()
{
    QVERIFY(startStage(m_windowManager, m_server, &m_program, classSeed({{"scenario", "1vsN"}})));
    writeAppIni(m_server);
}

void tst_ClassStoryBoards::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

void tst_ClassStoryBoards::studentsBoardFillsItsArea_data()
{
    QTest::addColumn<QJsonObject>("kind");
    QTest::addColumn<bool>("rejoin");
    const QJsonObject small{{"scenario", "smallClass"}};
    const QJsonObject largeGroup{{"scenario", "largeGroupClass"}};
    const QJsonObject sameCity{{"scenario", "largeGroupClass"}, {"sameCity", true}};
    QTest::newRow("1-to-N") << QJsonObject{{"scenario", "1vsN"}} << false;
    QTest::newRow("small class") << small << false;
    QTest::newRow("small class, rejoined") << small << true;
    QTest::newRow("large-group class") << largeGroup << false;
    QTest::newRow("large-group class, rejoined") << largeGroup << true;
    QTest::newRow("same-city class") << sameCity << false;
}

void tst_ClassStoryBoards::studentsBoardFillsItsArea()
{
    QFETCH(QJsonObject, kind);
    QFETCH(bool, rejoin);
    m_server.stop();
    QVERIFY(m_server.start(classSeed(kind)));
    writeAppIni(m_server);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect teacherPart(0, 0, screen.width() / 2, screen.height());
    const QRect studentPart = teacherPart.translated(teacherPart.width(), 0);
    const auto teacherRun = clientOnDisplay(m_program, kTeacherPicture);
    const auto studentRun = clientOnDisplay(m_program, kStudentPicture);
    inPartOfScreen(*teacherRun, teacherPart);
    inPartOfScreen(*studentRun, studentPart);
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("the student", *studentRun);
    QProcess *teacher = nullptr;
    QProcess *student = nullptr;
    QVERIFY(teacherAndStudentInClass(m_server,
                                     *teacherRun,
                                     *studentRun,
                                     report,
                                     m_server.logIn("teacher", "pw-t"),
                                     &teacher,
                                     &student));
    if (rejoin) {
        QVERIFY(press(student, "Refresh classroom"));
        QVERIFY(press(student, "Ok"));
        QVERIFY(within(
                [&] { return studentRun->clientLog().count("ClassBoard::joinClassRoom:") >= 2; }));
    }

    // The page is 4:3: in a room as tall as the screen its width binds.
    const QRect expected(studentPart.left(), 0, studentPart.width(), studentPart.width() * 3 / 4);
    QRect page;
    const bool fills = within([&] {
        if (!bringToFront(student))
            return false;
        page = whitePage(grabScreen(screen), studentPart);
        return page.width() == expected.width() && page.height() == expected.height()
               && studentPart.contains(page);
    });
    QVERIFY2(fills,
             qPrintable(QStringLiteral("the page at %1 in the room at %2")
                                .arg(rectText(page), rectText(studentPart))));

    // Each room's windows (its bars, seats and tool bars) lie in its part.
    QStringList outside;
    QVERIFY2(within(
                     [&] {
                         outside = windowsOutside(teacher, teacherPart, {})
                                   + windowsOutside(student, studentPart, {});
                         return outside.isEmpty();
                     },
                     kShortBoundMs),
             qPrintable(outside.join(QStringLiteral(", "))));

    for (QProcess *client : {teacher, student}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
    }
}

QTEST_MAIN(tst_ClassStoryBoards)
#include "tst_classstoryboards.moc"
