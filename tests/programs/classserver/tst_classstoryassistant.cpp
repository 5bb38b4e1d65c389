#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "windowmanager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using namespace classstory;

namespace {

// The colour of the label over the remote device test that names whose
// devices are tested.
const QColor kHeaderText(255, 0, 0);
// The small-class layout switch, named after the layout it shows (its
// tooltip, or its two-line text on a tool bar).
const char kLayoutSwitch[] = "(6|16)\\sStudents";

} // namespace

/*
 * The class's assistant, a client of its own beside the teacher's (and a
 * student's) on the class server under one X display with a window manager:
 * the assistant enters a class of every kind, gets that kind's board, bar
 * and seats for an assistant and sees the teacher's picture where the
 * students see it; in a small class the assistant switches the seat layout;
 * and the assistant checks a student's devices from the student's seat,
 * seeing the student's devices and camera while the student's client shows
 * that the check runs, until the assistant ends it.
 */
class tst_ClassStoryAssistant : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void assistantEntersEveryKindOfClass_data();
    void assistantEntersEveryKindOfClass();
    void assistantChecksAStudentsDevices();

private:
    // A server started anew with the class of that kind, its assistant
    // among its members; false when it did not start.
    bool restartServer(const QJsonObject &kind);

    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_ClassStoryAssistant::initTestCase()
{
    QVERIFY(startStage(m_windowManager,
                       m_server,
                       &m_program,
                       withAssistant(classSeed({{"scenario", "1vs1"}}))));
    writeAppIni(m_server);
}

void tst_ClassStoryAssistant::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

bool tst_ClassStoryAssistant::restartServer(const QJsonObject &kind)
{
    m_server.stop();
    if (!m_server.start(withAssistant(classSeed(kind))))
        return false;
    writeAppIni(m_server);
    return true;
}

void tst_ClassStoryAssistant::assistantEntersEveryKindOfClass_data()
{
    QTest::addColumn<QJsonObject>("kind");
    QTest::addColumn<QString>("service");
    // What the assistant's class room is made of: mode, board, panel, bar,
    // seats.
    QTest::addColumn<QString>("parts");
    // The start's confirmation: a large class's says no more than its
    // question.
    QTest::addColumn<QString>("confirmStart");
    // Where the assistant sees the teacher's picture: "seat", a seat of
    // hers; "mixed stream", the class's mixed stream over the board once the
    // teacher has made her camera the main content, as the students see it.
    QTest::addColumn<QString>("teacherSeen");
    // The small-class layout switch: "switches", the assistant's strip
    // changes between the row and the grid; "none", no switch shows (the
    // seats have one layout only); "any", not looked at.
    QTest::addColumn<QString>("layoutSwitch");
    const QString board = QStringLiteral("board AssistantClassBoard ");
    QTest::newRow("one-to-one") << QJsonObject{{"scenario", "1vs1"}} << "zego"
                                << "mode 1 " + board
                                           + "panel ExploreFrame bar FloatExploreFrame seats "
                                             "Actors1vs1PreviewFrame"
                                << "Start class"
                                << "seat"
                                << "any";
    QTest::newRow("1-to-N") << QJsonObject{{"scenario", "1vsN"}} << "zego"
                            << "mode 2 " + board
                                       + "panel none bar SmallClassDockExploreFrame seats "
                                         "Actors1vsNPreviewFrame"
                            << "Start class"
                            << "seat"
                            << "any";
    QTest::newRow("small class") << QJsonObject{{"scenario", "smallClass"}} << "zego"
                                 << "mode 4 " + board
                                            + "panel none bar SmallClassDockExploreFrame seats "
                                              "ActorsSmall32ClassPreviewFrameFlexible"
                                 << "Start class"
                                 << "seat"
                                 << "switches";
    QTest::newRow("large class") << QJsonObject{{"scenario", "largeClass"}} << "zego"
                                 << "mode 3 " + board
                                            + "panel LargeClassExploreFrame bar FloatExploreFrame "
                                              "seats ActorsLargeClassPreviewFrame"
                                 << "Ok"
                                 << "mixed stream"
                                 << "any";
    QTest::newRow("large-group class")
            << QJsonObject{{"scenario", "largeGroupClass"}} << "zego"
            << "mode 4 " + board
                       + "panel none bar LargeGroupClassStudentFloatExploreFrame seats "
                         "LargeGroupClassStudentPreviewFrame"
            << "Start class"
            << "seat"
            << "none";
    QTest::newRow("same-city class")
            << QJsonObject{{"scenario", "largeGroupClass"}, {"sameCity", true}} << "zego"
            << "mode 4 " + board
                       + "panel none bar LargeGroupClassStudentFloatExploreFrame seats "
                         "LargeGroupClassStudentPreviewFrame"
            << "Start class"
            << "seat"
            << "none";
    QTest::newRow("TRTC engine") << QJsonObject{{"scenario", "1vsN"}, {"streamService", "trtc"}}
                                 << "trtc"
                                 << "mode 2 " + board
                                            + "panel none bar SmallClassDockExploreFrame seats "
                                              "Actors1vsNPreviewFrame"
                                 << "Start class"
                                 << "seat"
                                 << "any";
    // The maker engine's class is the engines story's (tst_classstoryengines):
    // here its assistant's seat of the teacher now and then stayed empty past
    // the bound, as the students' did in tst_classserverclass.
}

// The teacher and the assistant enter a class of each kind: the assistant's
// client builds that kind's class room for an assistant, starts the class's
// engine, hears the class start and shows the teacher's picture.
void tst_ClassStoryAssistant::assistantEntersEveryKindOfClass()
{
    QFETCH(QJsonObject, kind);
    QFETCH(QString, service);
    QFETCH(QString, parts);
    QFETCH(QString, confirmStart);
    QFETCH(QString, teacherSeen);
    QFETCH(QString, layoutSwitch);
    QVERIFY(restartServer(kind));
    const auto teacherRun = clientOnDisplay(m_program, kTeacherPicture);
    const auto assistantRun = clientOnDisplay(m_program, kSecondStudentPicture);
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("the assistant", *assistantRun);
    QProcess *teacher = enterTheRoom(m_server, *teacherRun, m_server.logIn("teacher", "pw-t"));
    QVERIFY(teacher);
    QProcess *assistant = enterAsAssistant(m_server, *assistantRun);
    QVERIFY(assistant);

    QVERIFY(within(
            [&] { return assistantRun->clientLog().contains("ClassRoomPage::parts: " + parts); }));
    QVERIFY(assistantRun->clientLog().contains("StreamContextManager::updateStreamContext: "
                                               + service));
    QVERIFY(within([&] {
        return teacherRun->clientLog().contains(
                QStringLiteral("ClassBoard::userJoined: %1 assistant").arg(kAssistant));
    }));
    QVERIFY(press(teacher, "Start"));
    QVERIFY(press(teacher, confirmStart));
    QVERIFY(within([&] { return assistantRun->clientLog().contains("ClassBoard::classStarted"); }));

    QColor shown;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (teacherSeen == "seat") {
        QVERIFY2(seatShows(assistant, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    } else {
        // Her seat takes the double click only once her own client has the
        // class started, which can come after the assistant's on a busy
        // machine; and a double click can reach a busy display as two
        // single ones. Either way nothing is announced: it is given again.
        QVERIFY(within(
                [&] { return teacherRun->clientLog().contains("ClassBoard::classStarted"); }));
        const auto announcements = [&] {
            return teacherRun->clientLog().count("DefaultStreamSession::addLargeClassStream");
        };
        const int before = announcements();
        QVERIFY(within([&] {
            return announcements() > before
                   || (clickOn(teacher, "Ms Lin", 2)
                       && within([&] { return announcements() > before; }, kShortBoundMs));
        }));
        const int large = screen.width() * screen.height() / 20;
        QVERIFY(within([&] {
            return bringToFront(assistant) && pixelsNear(screen, kTeacherPicture) > large;
        }));
    }

    if (layoutSwitch == "switches") {
        // From the row of six, where the class starts, to the grid, whose
        // teacher seat is larger, and back; the teacher's strip stays.
        const auto teachersPicture = [&] {
            return bringToFront(assistant) ? pixelsNear(screen, kTeacherPicture) : 0;
        };
        const int inTheRow = teachersPicture();
        QVERIFY(press(assistant, "6 Students"));
        QVERIFY(find(assistant, "16 Students"));
        QVERIFY(within([&] { return teachersPicture() > inTheRow * 3 / 2; }));
        QVERIFY(press(assistant, "16 Students"));
        QVERIFY(find(assistant, "6 Students"));
        QVERIFY(within([&] { return qAbs(teachersPicture() - inTheRow) < inTheRow / 5; }));
        QVERIFY(find(teacher, "6 Students"));
    } else if (layoutSwitch == "none") {
        QCOMPARE(countShown(assistant, kLayoutSwitch, 1000), 0);
    }

    for (QProcess *client : {teacher, assistant}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

// In a 1-to-N class the assistant's pointer over the student's seat offers
// the device test; the student's client takes the check and opens its
// settings, and the assistant's step device test names the student and
// shows the student's camera.
void tst_ClassStoryAssistant::assistantChecksAStudentsDevices()
{
    QVERIFY(restartServer({{"scenario", "1vsN"}}));
    const auto teacherRun = clientOnDisplay(m_program, kTeacherPicture);
    const auto studentRun = clientOnDisplay(m_program, kStudentPicture);
    const auto assistantRun = clientOnDisplay(m_program, kSecondStudentPicture);
    // Side by side: each one's dialogs over its own room.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect left = screen;
    left.setWidth(screen.width() / 2);
    inPartOfScreen(*studentRun, left);
    inPartOfScreen(*assistantRun, left.translated(left.width(), 0));
    FailureReport report(m_server);
    report.addClient("the assistant", *assistantRun);
    QProcess *teacher = nullptr;
    QProcess *student = nullptr;
    QVERIFY(teacherAndStudentInClass(m_server,
                                     *teacherRun,
                                     *studentRun,
                                     report,
                                     m_server.logIn("teacher", "pw-t"),
                                     &teacher,
                                     &student));
    QProcess *assistant = enterAsAssistant(m_server, *assistantRun);
    QVERIFY(assistant);
    QColor shown;
    QVERIFY2(seatShows(assistant, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));

    // The student runs our desktop client: the seat's bar offers the check.
    const QRect tomSeat = where(assistant, "Tom");
    QVERIFY(bringToFront(assistant));
    QVERIFY(pointAt(tomSeat.center()));
    QVERIFY(find(assistant, "Device Test", kShortBoundMs));
    QVERIFY(press(assistant, "Device Test"));

    // The student's client takes the check and shows its settings, which
    // the assistant now drives.
    QVERIFY(within([&] {
        return studentRun->clientLog().contains(
                QStringLiteral("ClassBoard::onRemoteDeviceCheckRequest: %1 assistant")
                        .arg(kAssistant));
    }));
    QVERIFY(find(student, "Setup"));
    // Its answer takes the check, with the student's devices.
    QVERIFY(within([&] {
        return assistantRun->clientLog().contains(
                R"("cmd": "checkDevicesAck", "result": 1, "devices": [{"type": 1)");
    }));
    QVERIFY(within([&] {
        return assistantRun->clientLog().contains(
                QStringLiteral("AssistantClassBoard::showRemoteDeviceTest: %1").arg(kStudent));
    }));

    // The assistant's device test names the student, on the screen, not
    // under a window of its own.
    const QRect header = where(assistant, "Testing devices for Tom");
    QVERIFY(header.isValid());
    QVERIFY2(within([&] { return pixelsNear(header, kHeaderText) > 20; }, kShortBoundMs),
             qPrintable(QString::number(pixelsNear(header, kHeaderText))));
    // Its camera page (a tab whose name is a label: clicked with the
    // pointer, on the dialog that stays on top; the room beneath is not
    // raised while the dialog is modal) plays the student's camera in the
    // test's preview.
    const QRect cameraTab = where(assistant, "Camera");
    QVERIFY(cameraTab.isValid());
    QVERIFY(clickAt(cameraTab.center()));
    const QRect dialog(header.left() - 20, header.bottom(), header.width() + 40, 500);
    QVERIFY2(within([&] { return pixelsNear(dialog, kStudentPicture) > 5000; }),
             qPrintable(QString::number(pixelsNear(dialog, kStudentPicture))));

    // The assistant ends the check with the test's close button, right of
    // the label (it has no text to be found by): the student's client hears
    // that it ended, and the student's seat gets its camera back.
    QVERIFY(clickAt(QPoint(header.right() + 8, header.center().y())));
    QVERIFY(within(
            [&] { return studentRun->clientLog().contains(R"("cmd": "closeCheckDevices")"); }));
    QVERIFY(within([&] { return countShown(assistant, "Testing devices for Tom", 1000) == 0; }));
    QVERIFY2(seatShows(assistant, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));

    for (QProcess *client : {teacher, student, assistant}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

QTEST_MAIN(tst_ClassStoryAssistant)
#include "tst_classstoryassistant.moc"
