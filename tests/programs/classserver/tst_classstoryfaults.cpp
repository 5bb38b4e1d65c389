#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "testenvironment.h"
#include "windowmanager.h"

#include <QtTest>

#include <signal.h>

using namespace classstory;

namespace {

const char *const kClassId = ClassServerRun::kDemoClass;
const char *const kTeacher = ClassServerRun::kDemoTeacher;
// What the engine logs when the media room server goes and when it is back.
const char kLost[] = "ZEGO callback OnDisconnected";
const char kBack[] = "ZEGO callback OnReconnected";
// What it logs when it draws the first picture of a stream it plays.
const char kDrawn[] = "ZEGO callback OnRenderRemoteVideoFirstFrame";
// What it logs when it starts to publish a stream of its own.
const char kPublishing[] = "ZEGO callback OnPublishStateUpdate";
// The class's PDF: the teacher turns to its second page.
const QColor kFirstPage(200, 40, 140);
const QColor kSecondPage(230, 180, 20);
const int kShownPixels = 15000;
// A stroke on the page, in the pen's first colour.
const QRectF kStroke(0.2, 0.2, 0.3, 0.2);
const QColor kInk(200, 0, 0);
const char kChatLine[] = "Page two, everybody";

} // namespace

/*
 * A class that runs on while the parts under it fail: the media room server
 * killed during the class is started again by the class server, and the
 * clients' pictures come back without anyone entering the class again, also
 * to the assistant, who publishes nothing and only plays; a
 * student's client killed during the class and started again finds the
 * document, the strokes on it and the chat as they were; the broker killed
 * during the class is started again knowing no member's session, and the
 * teacher's and the student's clients learn of each other again.
 */
class tst_StoryFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void picturesComeBackAfterTheMediaRoomServer();
    void killedStudentFindsTheClassAsItWas();
    void membersKnowEachOtherAgainAfterTheBroker();

private:
    // The class of the story before ran on: the server seeded anew renews
    // it, and the clients' installation names the server again.
    void renewTheClass();
    // How many joins of the class the server recorded for the user.
    int joins(const QString &userId) const;

    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
    // The demonstration's class with its PDF.
    QJsonObject m_seed;
};

void tst_StoryFaults::initTestCase()
{
    QVERIFY(startStage(m_windowManager, m_server, &m_program, ClassServerRun::demonstrationSeed()));
    // The class's PDF, uploaded as the teacher's client uploads a file and
    // listed in the cloud box.
    const QString folder = TestEnvironment::freshDir("documents");
    const QJsonArray documents = uploadDocuments(
            m_server, {writePdf(folder + "/Pages.pdf", {kFirstPage, kSecondPage, kFirstPage})});
    QVERIFY(!documents.isEmpty());
    m_seed = withAssistant(classSeed({{"documents", documents}}));
    QVERIFY(m_server.restart(m_seed));
    QJsonObject base = ProgramRun::installation("web", m_server.baseUrl(), false);
    base.insert("streamService", "zego");
    base.insert("language", "en");
    ProgramRun::writeAppIni(m_server.clientAppIni(base));
}

void tst_StoryFaults::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

int tst_StoryFaults::joins(const QString &userId) const
{
    int count = 0;
    for (const QJsonObject &record : m_server.records("/quillmoor/class/join")) {
        if (record.value("class_id").toString() == kClassId
            && record.value("user_id").toString() == userId)
            ++count;
    }
    return count;
}

void tst_StoryFaults::picturesComeBackAfterTheMediaRoomServer()
{
    const auto teacherRun = clientOnDisplay(m_program, kTeacherPicture);
    const auto studentRun = clientOnDisplay(m_program, kStudentPicture);
    FailureReport report(m_server);
    QProcess *teacher = nullptr;
    QProcess *student = nullptr;
    QVERIFY(teacherAndStudentInClass(m_server,
                                     *teacherRun,
                                     *studentRun,
                                     report,
                                     m_server.logIn("teacher", "pw-t"),
                                     &teacher,
                                     &student));
    const auto assistantRun = clientOnDisplay(m_program, kSecondStudentPicture);
    report.addClient("the assistant", *assistantRun);
    QProcess *assistant = enterAsAssistant(m_server, *assistantRun);
    QVERIFY(assistant);
    QColor shown;
    QVERIFY2(seatShows(teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(student, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(assistant, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    // The assistant of this class publishes nothing: its engine comes back
    // as a member who only plays.
    QCOMPARE(assistantRun->engineLog().count(kPublishing), 0);
    QCOMPARE(joins(kTeacher), 1);
    QCOMPARE(joins(kStudent), 1);

    // The media room server dies; every engine loses it, the class server
    // starts it again, and every engine is back in its room by itself.
    const QList<ProgramRun *> runs{teacherRun.get(), studentRun.get(), assistantRun.get()};
    QList<int> drawn;
    QList<int> back;
    for (const ProgramRun *run : runs) {
        drawn << run->engineLog().count(kDrawn);
        back << run->engineLog().count(kBack);
        QCOMPARE(run->engineLog().count(kLost), 0);
    }
    QCOMPARE(::kill(pid_t(m_server.mediaProcessId()), SIGKILL), 0);
    for (const ProgramRun *run : runs)
        QVERIFY(within([&] { return run->engineLog().contains(kLost); }));
    for (int i = 0; i < runs.size(); ++i)
        QVERIFY(within([&] { return runs.at(i)->engineLog().count(kBack) > back.at(i); }));
    // The others' pictures play again: a first picture drawn anew after the
    // loss (a seat that kept its last picture would look the same), in the
    // seats, and no one entered anew.
    for (int i = 0; i < runs.size(); ++i)
        QVERIFY(within([&] { return runs.at(i)->engineLog().count(kDrawn) > drawn.at(i); }));
    QVERIFY2(seatShows(teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(student, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(assistant, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    QCOMPARE(joins(kTeacher), 1);
    QCOMPARE(joins(kStudent), 1);

    for (QProcess *client : {teacher, student, assistant}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

// Whether the client's board comes to show the stroke on the page of the
// colour, where the teacher drew it.
static bool showsStroke(const QProcess *client, const QString &name)
{
    QRectF drawn;
    const bool shows = within([&] {
        const QImage screen = screenWith(client);
        if (screen.isNull())
            return false;
        drawn = drawnOnPage(screen, areaOf(screen, kSecondPage), kInk);
        const double near = 0.05;
        return !drawn.isNull() && qAbs(drawn.left() - kStroke.left()) < near
               && qAbs(drawn.top() - kStroke.top()) < near;
    });
    if (!shows) {
        screenWith(client).save(
                QStringLiteral("%1/stroke-%2.png").arg(TestEnvironment::root(), name));
        qInfo() << name << "shows a stroke at" << drawn;
    }
    return shows;
}

void tst_StoryFaults::renewTheClass()
{
    QVERIFY(m_server.restart(m_seed));
    QJsonObject base = ProgramRun::installation("web", m_server.baseUrl(), false);
    base.insert("streamService", "zego");
    base.insert("language", "en");
    ProgramRun::writeAppIni(m_server.clientAppIni(base));
}

void tst_StoryFaults::killedStudentFindsTheClassAsItWas()
{
    renewTheClass();
    const auto teacherRun = clientOnDisplay(m_program, kTeacherPicture);
    const auto studentRun = clientOnDisplay(m_program, kStudentPicture);
    // The chat page's web content on the accessibility bus, to read.
    studentRun->setEnvironment("QTWEBENGINE_CHROMIUM_FLAGS",
                               qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
                                       + " --force-renderer-accessibility");
    FailureReport report(m_server);
    // A second log-in of the teacher would sign the teacher's client out: the
    // chat line below goes with the client's own.
    const QString teacherToken = m_server.logIn("teacher", "pw-t");
    QProcess *teacher = nullptr;
    QProcess *student = nullptr;
    QVERIFY(teacherAndStudentInClass(
            m_server, *teacherRun, *studentRun, report, teacherToken, &teacher, &student));

    // The teacher opens the PDF, turns to its second page and draws on it;
    // the student sees it.
    QVERIFY(openFromCloudBox(teacher, 0));
    QVERIFY(comesToShow(student, kFirstPage, kShownPixels, "pdf-student"));
    QVERIFY(press(teacher, "Next"));
    QVERIFY(comesToShow(teacher, kSecondPage, kShownPixels, "turn-teacher"));
    const QRect page = areaOf(screenWith(teacher), kSecondPage);
    QVERIFY(page.width() > 200);
    QVERIFY(drawLine(page, kStroke));
    QVERIFY(showsStroke(student, "student"));
    // A line of the teacher's in the class's chat, as the teacher's chat page
    // sends it.
    QVERIFY(m_server.post("/chat/send", {{"room_id", kClassId}, {"text", kChatLine}}, teacherToken)
                    .ok());

    // The student's client dies and is started again: the class's page,
    // its stroke and the chat are there as they were.
    const int joined = joins(kStudent);
    ::kill(pid_t(student->processId()), SIGKILL);
    QVERIFY(ProgramRun::finished(student));
    QProcess *again = startClient(m_server, *studentRun, m_server.logIn("student", "pw-s"));
    QVERIFY(again);
    QVERIFY(within([&] { return joins(kStudent) > joined; }));
    QVERIFY(comesToShow(again, kSecondPage, kShownPixels, "again-student"));
    QVERIFY(showsStroke(again, "again"));
    QVERIFY(press(again, "Message"));
    QVERIFY(find(again, kChatLine));

    for (QProcess *client : {teacher, again}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

// The times the line shows in the client's log after its channel was last
// lost (what was logged before may still be on its way to the file).
static int afterTheChannelsLoss(const ProgramRun &run, const QString &line)
{
    const QString log = run.clientLog();
    const int lost = log.lastIndexOf(QLatin1String("connection lost; reconnecting"));
    return lost < 0 ? 0 : log.mid(lost).count(line);
}

// The broker dies during the class and the class server starts it again,
// knowing none of the sessions it kept: each client, back, says its join
// again, so that a join said while the other's session was gone is not
// lost; no one enters the class anew.
void tst_StoryFaults::membersKnowEachOtherAgainAfterTheBroker()
{
    renewTheClass();
    const auto teacherRun = ProgramRun::inFreshHome(m_program);
    const auto studentRun = ProgramRun::inFreshHome(m_program);
    for (ProgramRun *run : {teacherRun.get(), studentRun.get()})
        onDisplay(*run);
    FailureReport report(m_server);
    QProcess *teacher = nullptr;
    QProcess *student = nullptr;
    QVERIFY(teacherAndStudentInClass(m_server,
                                     *teacherRun,
                                     *studentRun,
                                     report,
                                     m_server.logIn("teacher", "pw-t"),
                                     &teacher,
                                     &student));

    const QString studentJoined
            = QStringLiteral("ClassBoard::userJoined: %1 student").arg(kStudent);
    const QString teacherJoined
            = QStringLiteral("ClassBoard::userJoined: %1 teacher").arg(kTeacher);
    const int joined = joins(kStudent);
    QCOMPARE(::kill(pid_t(m_server.brokerProcessId()), SIGKILL), 0);
    QVERIFY(within([&] { return afterTheChannelsLoss(*teacherRun, studentJoined) > 0; }));
    QVERIFY(within([&] { return afterTheChannelsLoss(*studentRun, teacherJoined) > 0; }));
    QCOMPARE(joins(kStudent), joined);

    for (QProcess *client : {teacher, student}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

QTEST_MAIN(tst_StoryFaults)
#include "tst_classstoryfaults.moc"
