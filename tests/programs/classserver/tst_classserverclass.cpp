#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "testenvironment.h"
#include "windowmanager.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QScreen>
#include <QtTest>

#include <signal.h>

using namespace classstory;

namespace {

const char *const kClassId = ClassServerRun::kDemoClass;
const char *const kTeacher = ClassServerRun::kDemoTeacher;
// What an opaque window over the class's video shows in place of its clear
// pixels: its own background, or a page's.
const QColor kOpaqueSheet(239, 239, 239);

// Whether the subscriber (mosquitto_sub -v) saw a message of that "api"
// from that actor cross the topic.
bool crossed(QProcess &subscriber, const QString &topic, const QString &api, const QString &actorId)
{
    const QByteArray prefix = topic.toUtf8() + ' ';
    for (const QByteArray &line : subscriber.peek(subscriber.bytesAvailable()).split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        const QJsonObject envelope = QJsonDocument::fromJson(line.mid(prefix.size())).object();
        const QJsonObject message
                = QJsonDocument::fromJson(envelope.value("content").toString().toUtf8()).object();
        if (message.value("api").toString() == api
            && message.value("actorId").toString() == actorId)
            return true;
    }
    return false;
}

// Side of the smallest black square counted as a black rectangle on screen.
const int kLargeBlackSide = 40;

// The first square of that side that is wholly black, looked for on a grid
// of half its side; null when there is none.
QRect blackBlock(const QImage &screen, int side)
{
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    for (int top = 0; top + side <= image.height(); top += side / 2) {
        for (int left = 0; left + side <= image.width(); left += side / 2) {
            bool black = true;
            for (int y = top; y < top + side && black; ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = left; x < left + side && black; ++x)
                    black = (line[x] & 0xFFFFFF) == 0;
            }
            if (black)
                return QRect(left, top, side, side);
        }
    }
    return QRect();
}

// Light text, as on a notice's dark ground.
bool hasLightText(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).lightness() > 200)
                return true;
        }
    }
    return false;
}

// The teacher's and the student's runs, each sending its own picture, and
// the report of both when the test fails.
struct TeacherAndStudent
{
    TeacherAndStudent(ClassServerRun &server, const QString &program)
        : teacher(clientOnDisplay(program, kTeacherPicture))
        , student(clientOnDisplay(program, kStudentPicture))
        , report(server)
    {
        report.addClient("the teacher", *teacher);
        report.addClient("the student", *student);
    }

    const std::unique_ptr<ProgramRun> teacher;
    const std::unique_ptr<ProgramRun> student;
    // Last, so that it reports while the runs are there.
    FailureReport report;
};

} // namespace

/*
 * A teacher's and a student's client, each with a home of its own, on one
 * local class server under one X display with a window manager: both enter
 * the class through the launch links the server gives, a client killed
 * during the class is seen dropping out and enters again, and all end
 * cleanly on SIGTERM. Then a class runs from start to end: the windows are
 * driven over the accessibility bus as a user would drive them, and what
 * happens is seen in the server's records, on the broker and in the
 * clients' logs. Last, the two enter a class of every kind.
 */
class tst_ClassServerClass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void teacherAndStudentEnterTheClassAndLeave();
    void teacherRunsTheClassAndTheStudentFollows();
    void lostChannelShowsTheNetworkNotice_data();
    void lostChannelShowsTheNetworkNotice();
    void everyKindOfClassRuns_data();
    void everyKindOfClassRuns();
    void lateLargeClassStudentPlaysTheMixAlsoAfterTheRoomServer();
    void serverStopsWithItsBroker();

private:
    // A server started anew with the seed, and the app.ini naming it; false
    // when it did not start.
    bool restartServer(const QJsonObject &seed = ClassServerRun::demonstrationSeed());
    bool teacherMixesHerCamera(const QProcess *teacher,
                               const ProgramRun &teacherRun,
                               const QString &classId);
    bool playsTheMix(const QProcess *student, const ProgramRun &studentRun, const QString &classId);
    // The users whose joins of the class the server recorded, in order.
    QStringList joinedUsers() const;
    // The users of the server's records of a path for the class.
    QStringList recordedUsers(const QString &path) const;

    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_ClassServerClass::initTestCase()
{
    // ProgramRun::finished waits on QProcess::finished.
    qRegisterMetaType<QProcess::ExitStatus>();
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    m_program = ProgramRun::installForRun();
    QVERIFY(m_server.start(ClassServerRun::demonstrationSeed()));
    writeAppIni(m_server);
}

bool tst_ClassServerClass::restartServer(const QJsonObject &seed)
{
    m_server.stop();
    if (!m_server.start(seed))
        return false;
    writeAppIni(m_server);
    return !QTest::currentTestFailed();
}

void tst_ClassServerClass::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

QStringList tst_ClassServerClass::joinedUsers() const
{
    return recordedUsers("/quillmoor/class/join");
}

QStringList tst_ClassServerClass::recordedUsers(const QString &path) const
{
    QStringList users;
    for (const QJsonObject &record : m_server.records(path)) {
        if (record.value("class_id").toString() == kClassId)
            users.append(record.value("user_id").toString());
    }
    return users;
}

void tst_ClassServerClass::teacherAndStudentEnterTheClassAndLeave()
{
    const auto teacherRun = ProgramRun::inFreshHome(m_program);
    const auto studentRun = ProgramRun::inFreshHome(m_program);
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("the student", *studentRun);
    QProcess *teacher = startClient(m_server, *teacherRun, m_server.logIn("teacher", "pw-t"));
    QProcess *student = startClient(m_server, *studentRun, m_server.logIn("student", "pw-s"));
    QVERIFY(teacher && student);
    QVERIFY(within(
            [&] { return joinedUsers().contains(kTeacher) && joinedUsers().contains(kStudent); }));
    const QString studentRegistered
            = QStringLiteral("ClassBoard::userJoined: %1 student").arg(kStudent);
    QVERIFY(within([&] { return teacherRun->clientLog().contains(studentRegistered); }));

    // A student whose client dies during the class is seen dropping out by
    // the teacher (the broker ends its presence in the room) and enters again.
    ::kill(pid_t(student->processId()), SIGKILL);
    QVERIFY(ProgramRun::finished(student));
    QVERIFY(within([&] {
        return teacherRun->clientLog().contains(
                QStringLiteral("TeacherClassBoard::slotMemberOffline offline %1 false")
                        .arg(kStudent));
    }));
    QProcess *again = startClient(m_server, *studentRun, m_server.logIn("student", "pw-s"));
    QVERIFY(again);
    QVERIFY(within([&] { return joinedUsers().count(kStudent) == 2; }));
    QVERIFY(studentRun->clientLog().contains("classId=3001"));
    QVERIFY(within([&] { return teacherRun->clientLog().count(studentRegistered) == 2; }));

    for (QProcess *client : {teacher, again}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);
    }
}

void tst_ClassServerClass::teacherRunsTheClassAndTheStudentFollows()
{
    // A server of its own: the story before leaves its broker with sessions
    // kept for clients that went without a word, and the reload for the
    // log-ins below would end them. After such a reload the broker (2.0.11)
    // has been seen to expire a connection made a second later ("Expiring
    // client ... due to timeout" in its log), and with it what waited for
    // that client: a story of its own must not hang on that.
    QVERIFY(restartServer());
    const auto teacherRun = clientOnDisplay(m_program, kTeacherPicture);
    const auto studentRun = clientOnDisplay(m_program, kStudentPicture);
    std::unique_ptr<QProcess> subscriber;
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("the student", *studentRun);
    report.addSubscriber(subscriber);
    QProcess *teacher = startClient(m_server, *teacherRun, m_server.logIn("teacher", "pw-t"));
    QVERIFY(teacher);
    // The student enters once the teacher is in the room, so that the
    // teacher answers its join; a subscriber with the student's log-in
    // watches the room's broadcast and the student's own topic meanwhile.
    QVERIFY(within([&] { return teacherRun->clientLog().contains(kInRoom); }));
    const QString studentToken = m_server.logIn("student", "pw-s");
    // Each message's topic ends in its sender's id.
    const QString room = QStringLiteral("classdesk/%1/").arg(kClassId);
    const QString studentTopic = room + "user/" + kStudent + '/';
    subscriber = m_server.subscribe(kStudent, studentToken, {room + "all/+", studentTopic + '+'});
    QVERIFY(subscriber);
    QProcess *student = startClient(m_server, *studentRun, studentToken);
    QVERIFY(student);

    // Each client's board logs the channel in on the class's broker, says
    // its join there, and registers the other from the join or its answer.
    QVERIFY(within([&] {
        return teacherRun->clientLog().contains(
                QStringLiteral("ClassBoard::userJoined: %1 student").arg(kStudent));
    }));
    QVERIFY(within([&] {
        return studentRun->clientLog().contains(
                QStringLiteral("ClassBoard::userJoined: %1 teacher").arg(kTeacher));
    }));
    QVERIFY(within(
            [&] { return crossed(*subscriber, room + "all/" + kStudent, "join", kStudent); }));
    QVERIFY(within(
            [&] { return crossed(*subscriber, studentTopic + kTeacher, "joinAck", kTeacher); }));

    // The teacher starts the class and confirms; the student's board hears
    // the start over the broker.
    QVERIFY(press(teacher, "Start"));
    QVERIFY(press(teacher, "Start class"));
    QVERIFY(within([&] { return recordedUsers("/quillmoor/class/start").contains(kTeacher); }));
    QVERIFY(within([&] { return studentRun->clientLog().contains("ClassBoard::classStarted"); }));

    // Each sees the other in a seat: the student's camera plays in a seat
    // on the teacher's screen, named after the student, and the teacher's
    // engine draws into it; the same the other way round.
    QVERIFY(find(teacher, "Tom"));
    QVERIFY(find(student, "Ms Lin"));
    const QRegularExpression drawnIntoASeat(QStringLiteral("SetView, view=0x[0-9a-f]+"));
    QVERIFY(within([&] { return teacherRun->engineLog().contains(drawnIntoASeat); }));
    // Each sees the other's picture there, sent through the class's media
    // room server, not a placeholder over the seat.
    QColor shown;
    QVERIFY2(seatShows(teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(student, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));

    // The student raises its hand with the pointer at the button's centre,
    // under a window manager without compositing: no window over the room
    // takes the click. The teacher's client takes it into the student's
    // state.
    QVERIFY(bringToFront(student));
    const QRect hand = where(student, "Raise hand");
    QVERIFY(hand.isValid());
    QVERIFY(WindowManager::xdotool({"mousemove",
                                    "--sync",
                                    QString::number(hand.center().x()),
                                    QString::number(hand.center().y()),
                                    "click",
                                    "1"}));
    const QRegularExpression raisedHand(
            QStringLiteral(R"(UserManager::onUserStatesUpdated:userId= %1 , states= \{\s*)"
                           R"("cmd": "handup",\s*"needAck": 0,\s*"result": 1\s*\})")
                    .arg(kStudent));
    QVERIFY(within([&] { return teacherRun->clientLog().contains(raisedHand); }));
    // The student's room, on top, holds no black rectangle where a window
    // over it should be clear.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QRect black = blackBlock(screen, kLargeBlackSide);
    if (!black.isNull())
        screen.save(TestEnvironment::root() + "/student-room.png");
    QVERIFY2(black.isNull(),
             qPrintable(QStringLiteral("black at %1,%2").arg(black.x()).arg(black.y())));

    // The teacher ends the class and confirms; the student's board hears the
    // end over the broker and shows that the class is over.
    QVERIFY(press(teacher, "End"));
    QVERIFY(press(teacher, "Ok"));
    QVERIFY(within([&] { return recordedUsers("/quillmoor/class/end").contains(kTeacher); }));
    QVERIFY(within([&] { return studentRun->clientLog().contains("ClassBoard::classEnd"); }));
    QVERIFY(find(student, "The class is over"));

    for (QProcess *client : {teacher, student}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);
    }
    subscriber->terminate();
    QVERIFY(ProgramRun::finished(subscriber.get()));
}

void tst_ClassServerClass::lostChannelShowsTheNetworkNotice_data()
{
    QTest::addColumn<int>("cut");
    // The broker ends: its connections close at once.
    QTest::newRow("broker gone") << int(SIGKILL);
    // The broker stops answering, as behind a cut network: the channel's
    // keep-alive finds it out. Last, so that the server lives on after it.
    QTest::newRow("broker silent") << int(SIGSTOP);
}

// The channel is lost while the student waits in the class room: the room
// says that it reconnects, and a channel that comes back reconnects.
void tst_ClassServerClass::lostChannelShowsTheNetworkNotice()
{
    QFETCH(int, cut);
    // The class of the story before is over: a server started anew renews
    // it to waiting, when a lost channel is worth a notice.
    QVERIFY(restartServer());
    const auto studentRun = ProgramRun::inFreshHome(m_program);
    onDisplay(*studentRun);
    FailureReport report(m_server);
    report.addClient("the student", *studentRun);
    QProcess *student = startClient(m_server, *studentRun, m_server.logIn("student", "pw-s"));
    QVERIFY(student);
    QVERIFY(within([&] { return studentRun->clientLog().contains(kInRoom); }));
    QVERIFY(within([&] { return studentRun->clientLog().contains("ConnectStateHandler::start"); }));

    const pid_t broker = pid_t(m_server.brokerProcessId());
    // The server starts a broker that ended again within about a second, and
    // the notice goes with the channel's return: the server is held while the
    // notice is looked at, so that a look on a busy machine does not miss it.
    const pid_t held = cut == SIGKILL ? pid_t(m_server.processId()) : broker;
    QCOMPARE(::kill(held, SIGSTOP), 0);
    auto release = qScopeGuard([held] { ::kill(held, SIGCONT); });
    if (cut == SIGKILL)
        QCOMPARE(::kill(broker, SIGKILL), 0);
    // On screen, not under a window over the room: light text on the
    // notice's dark ground, and no black block. Other toasts come and go
    // beside it and move it, so each look finds it again, while the channel
    // is still cut.
    const QString text = QStringLiteral("Network error, reconnecting...");
    QRect notice = where(student, text);
    QImage shown;
    const QDeadlineTimer bound(ProgramRun::kRunBoundMs);
    auto readable = [&] {
        shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(notice);
        return blackBlock(shown, notice.height() / 2).isNull() && hasLightText(shown);
    };
    while (notice.isValid() && !readable() && !bound.hasExpired()) {
        QTest::qWait(200);
        notice = where(student, text, kShortBoundMs);
    }
    release.dismiss();
    QCOMPARE(::kill(held, SIGCONT), 0);
    QVERIFY(notice.isValid());
    QVERIFY2(blackBlock(shown, notice.height() / 2).isNull(), "a black block over the notice");
    QVERIFY2(hasLightText(shown), "no light text where the notice stands");
    QVERIFY(within([&] {
        return studentRun->clientLog().contains("ConnectStateHandler::onChannelReconnect");
    }));

    student->terminate();
    QVERIFY(ProgramRun::finished(student));
    QCOMPARE(student->exitStatus(), QProcess::NormalExit);
}

// The classes of every kind, each with the teacher and the student of the
// demonstration and its own id.
static QJsonObject kindsSeed()
{
    QJsonObject seed = ClassServerRun::demonstrationSeed();
    const QList<QPair<const char *, QJsonObject>> kinds = {
            {"3101", {{"scenario", "1vs1"}}},
            {"3102", {{"scenario", "1vsN"}}},
            {"3103", {{"scenario", "smallClass"}}},
            {"3104", {{"scenario", "largeClass"}, {"watermark", true}}},
            {"3105", {{"scenario", "largeGroupClass"}}},
            {"3106", {{"scenario", "largeGroupClass"}, {"sameCity", true}}},
            {"3107", {{"scenario", "1vsN"}, {"streamService", "trtc"}}},
            {"3108", {{"scenario", "1vsN"}, {"streamService", "qx"}}},
    };
    QJsonArray classes;
    for (const auto &kind : kinds) {
        QJsonObject cls = kind.second;
        cls.insert("id", kind.first);
        cls.insert("title", QStringLiteral("Class %1").arg(kind.first));
        cls.insert("teacher", ClassServerRun::kDemoTeacher);
        cls.insert("students", QJsonArray{ClassServerRun::kDemoStudent});
        classes.append(cls);
    }
    seed.insert("classes", classes);
    return seed;
}

void tst_ClassServerClass::everyKindOfClassRuns_data()
{
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("service");
    // What each client's class room is made of: mode, board, panel, bar, seats.
    QTest::addColumn<QString>("teacherParts");
    QTest::addColumn<QString>("studentParts");
    // The start's confirmation: a large class's says no more than its
    // question.
    QTest::addColumn<QString>("confirmStart");
    // What the teacher sees of the student: "seat", her seat of him showing
    // his picture; "member list", the large class's panel counting him among
    // its students, with no seat of his; "no seat", none of his at all. A
    // student of the large and the large-group classes publishes nothing
    // before the teacher grants him a stream or the stage, which this story
    // does not do.
    QTest::addColumn<QString>("studentSeen");
    // Where the student sees the teacher's picture: "seat", his seat of her;
    // "mixed stream", the class's mixed stream played over his board from the
    // class's start, her camera its main input while nothing else is in her
    // main area, and still once she makes her camera the main content (a
    // double click on her seat).
    QTest::addColumn<QString>("teacherSeen");
    // Whether the teacher has the main stream to open ("open stream"): it
    // shows her camera over the board, far larger than her seat.
    QTest::addColumn<bool>("opensMainStream");
    // Whether the student's stage carries the watermark, over the class's
    // video with the panel and the streamer's name.
    QTest::addColumn<bool>("watermarked");
    QTest::newRow("one-to-one")
            << "3101"
            << "zego"
            << "mode 1 board TeacherClassBoard panel ExploreFrame bar FloatExploreFrame seats "
               "Actors1vs1PreviewFrame"
            << "mode 1 board StudentClassBoard panel ExploreFrame bar FloatExploreFrame seats "
               "Actors1vs1PreviewFrame"
            << "Start class"
            << "seat"
            << "seat" << false << false;
    QTest::newRow("1-to-N") << "3102"
                            << "zego"
                            << "mode 2 board TeacherClassBoard panel none bar "
                               "SmallClassDockExploreFrame seats Actors1vsNPreviewFrame"
                            << "mode 2 board StudentClassBoard panel none bar "
                               "SmallClassDockExploreFrame seats Actors1vsNPreviewFrame"
                            << "Start class"
                            << "seat"
                            << "seat" << false << false;
    QTest::newRow("small class")
            << "3103"
            << "zego"
            << "mode 4 board TeacherClassBoard panel none bar SmallClassDockExploreFrame seats "
               "ActorsSmall32ClassPreviewFrameFlexible"
            << "mode 4 board StudentClassBoard panel none bar SmallClassDockExploreFrame seats "
               "ActorsSmallClassPreviewFrameStudentFlexible"
            << "Start class"
            << "seat"
            << "seat" << false << false;
    QTest::newRow("large class")
            << "3104"
            << "zego"
            << "mode 3 board TeacherClassBoard panel LargeClassExploreFrame bar "
               "FloatExploreFrame seats ActorsLargeClassPreviewFrame"
            << "mode 3 board StudentClassBoard panel StudentLargeClassExploreFrame bar "
               "FloatExploreFrame seats ActorsLargeClassPreviewFrame"
            << "Ok"
            << "member list"
            << "mixed stream" << false << true;
    QTest::newRow("large-group class")
            << "3105"
            << "zego"
            << "mode 4 board LargeGroupClassTeacherClassBoard panel none bar "
               "LargeGroupClassTeacherFloatExploreFrame seats LargeGroupClassTeacherPreviewFrame"
            << "mode 4 board LargeGroupClassStudentClassBoard panel none bar "
               "LargeGroupClassStudentFloatExploreFrame seats LargeGroupClassStudentPreviewFrame"
            << "Start class"
            << "no seat"
            << "seat" << false << false;
    QTest::newRow("same-city class")
            << "3106"
            << "zego"
            << "mode 4 board SameCityClassTeacherBoard panel none bar "
               "LargeGroupClassTeacherFloatExploreFrame seats LargeGroupClassTeacherPreviewFrame"
            << "mode 4 board SameCityClassStudentBoard panel none bar "
               "LargeGroupClassStudentFloatExploreFrame seats LargeGroupClassStudentPreviewFrame"
            << "Start class"
            << "no seat"
            << "seat" << true << false;
    QTest::newRow("TRTC engine") << "3107"
                                 << "trtc"
                                 << "mode 2 board TeacherClassBoard panel none bar "
                                    "SmallClassDockExploreFrame seats Actors1vsNPreviewFrame"
                                 << "mode 2 board StudentClassBoard panel none bar "
                                    "SmallClassDockExploreFrame seats Actors1vsNPreviewFrame"
                                 << "Start class"
                                 << "seat"
                                 << "seat" << false << false;
    // The maker engine's class, its pictures and its sound both ways, is the
    // engines story's (tst_classstoryengines), on sound servers of its own:
    // here, seventh of the rows on a loaded machine, its student's seat of
    // the teacher now and then stayed empty past the bound.
}

// The teacher and the student enter a class of each kind from the server's
// class list: each client builds that kind's class room, starts the class's
// engine, and once the class runs each sees the other's picture in a seat.
void tst_ClassServerClass::everyKindOfClassRuns()
{
    QFETCH(QString, classId);
    QFETCH(QString, service);
    QFETCH(QString, teacherParts);
    QFETCH(QString, studentParts);
    QFETCH(QString, confirmStart);
    QFETCH(QString, studentSeen);
    QFETCH(QString, teacherSeen);
    QFETCH(bool, opensMainStream);
    QFETCH(bool, watermarked);
    // One server for all the rows: each row has a class of its own.
    if (m_server.launchLink(m_server.logIn("teacher", "pw-t"), "3101").isEmpty())
        QVERIFY(restartServer(kindsSeed()));
    const TeacherAndStudent runs(m_server, m_program);
    ProgramRun *teacherRun = runs.teacher.get();
    ProgramRun *studentRun = runs.student.get();
    // The teacher's room in the screen's left half, as the README's first
    // command puts it: there the whiteboard reaches the board's right edge,
    // under the main stream's button.
    if (opensMainStream)
        teacherRun->setEnvironment("CLASSDESK_ROOM_GEOMETRY", "960x1080+0+0");
    QProcess *teacher
            = startClient(m_server, *teacherRun, m_server.logIn("teacher", "pw-t"), classId);
    QVERIFY(teacher);
    QVERIFY(within([&] { return teacherRun->clientLog().contains(kInRoom); }));
    QProcess *student
            = startClient(m_server, *studentRun, m_server.logIn("student", "pw-s"), classId);
    QVERIFY(student);

    const QString parts = QStringLiteral("ClassRoomPage::parts: ");
    QVERIFY(within([&] { return teacherRun->clientLog().contains(parts + teacherParts); }));
    QVERIFY(within([&] { return studentRun->clientLog().contains(parts + studentParts); }));
    const QString engine = QStringLiteral("StreamContextManager::updateStreamContext: ") + service;
    QVERIFY(teacherRun->clientLog().contains(engine));
    QVERIFY(studentRun->clientLog().contains(engine));
    QVERIFY(within([&] {
        return teacherRun->clientLog().contains(
                QStringLiteral("ClassBoard::userJoined: %1 student").arg(kStudent));
    }));

    QVERIFY(press(teacher, "Start"));
    QVERIFY(press(teacher, confirmStart));
    QVERIFY(within([&] { return studentRun->clientLog().contains("ClassBoard::classStarted"); }));
    QColor shown;
    // The teacher's own seat shows her picture (a large class's in the
    // panel).
    QVERIFY2(seatShows(teacher, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (watermarked) {
        // Nothing of what lies over the class's video sheets the stage over,
        // with or without a compositor.
        QVERIFY(bringToFront(student));
        const int sheet = pixelsNear(screen, kOpaqueSheet);
        QVERIFY2(sheet < screen.width() * screen.height() / 4, qPrintable(QString::number(sheet)));
    }
    // How much of the teacher's picture a client's screen shows.
    const auto picture = [&](QProcess *client) {
        return bringToFront(client) ? pixelsNear(screen, kTeacherPicture) : 0;
    };
    // Far more than a seat holds: the picture fills a board's main area.
    const int large = screen.width() * screen.height() / 20;
    if (opensMainStream) {
        const int inTheSeat = picture(teacher);
        const int beforeTheStream = picture(student);
        // With the pointer, as a user: the button shows over the whiteboard,
        // and only a click shows that it is the one that takes it.
        QVERIFY(clickOn(teacher, "open stream"));
        QVERIFY(within([&] { return picture(teacher) > inTheSeat * 3; }));
        // The students follow the teacher: the main stream plays over their
        // board too.
        QVERIFY(within([&] { return picture(student) > qMax(beforeTheStream * 3, large); }));
    }
    if (teacherSeen == "seat") {
        QVERIFY2(seatShows(student, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    } else {
        QVERIFY(playsTheMix(student, *studentRun, classId));
        QVERIFY(teacherMixesHerCamera(teacher, *teacherRun, classId));
        QVERIFY(playsTheMix(student, *studentRun, classId));
        // Her own main area shows her camera as she puts it there, not her
        // name alone: the camera draws where she shows it.
        QVERIFY(within([&] { return picture(teacher) > large; }));
    }
    if (studentSeen == "seat") {
        QVERIFY2(seatShows(teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    } else if (studentSeen == "member list") {
        QVERIFY(press(teacher, "Students(0)", kShortBoundMs)
                || press(teacher, "Students(1)", kShortBoundMs));
        QVERIFY(find(teacher, "Students(1)"));
    }
    if (studentSeen != "seat")
        QCOMPARE(countShown(teacher, "Tom", 1000), 0);

    for (QProcess *client : {teacher, student}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

// A large-class student who enters once the teacher's camera is in the
// mix is told of the mix all the same, and plays it; the media room server
// dies and the class server starts it again: the teacher's engine
// publishes the mix anew, and his plays it again.
void tst_ClassServerClass::lateLargeClassStudentPlaysTheMixAlsoAfterTheRoomServer()
{
    const QString classId = QStringLiteral("3104");
    // The large class not started yet.
    QVERIFY(restartServer(kindsSeed()));
    const TeacherAndStudent runs(m_server, m_program);
    ProgramRun *teacherRun = runs.teacher.get();
    ProgramRun *studentRun = runs.student.get();
    QProcess *teacher
            = enterTheRoom(m_server, *teacherRun, m_server.logIn("teacher", "pw-t"), classId);
    QVERIFY(teacher);
    QVERIFY(press(teacher, "Start"));
    QVERIFY(press(teacher, "Ok"));
    QColor shown;
    QVERIFY2(seatShows(teacher, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    QVERIFY(teacherMixesHerCamera(teacher, *teacherRun, classId));

    QProcess *student
            = startClient(m_server, *studentRun, m_server.logIn("student", "pw-s"), classId);
    QVERIFY(student);
    QVERIFY(playsTheMix(student, *studentRun, classId));

    // A first picture drawn anew after the loss: the screen alone would
    // look the same with the last picture kept.
    const char drawn[] = "ZEGO callback OnRenderRemoteVideoFirstFrame";
    const int drawnBefore = studentRun->engineLog().count(drawn);
    QCOMPARE(::kill(pid_t(m_server.mediaProcessId()), SIGKILL), 0);
    QVERIFY(within(
            [&] { return studentRun->engineLog().contains("ZEGO callback OnDisconnected"); }));
    QVERIFY(within([&] { return studentRun->engineLog().count(drawn) > drawnBefore; }));
    QVERIFY(playsTheMix(student, *studentRun, classId));

    for (QProcess *client : {teacher, student}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
    }
}

// The mix's stream ids in the class: the teacher's camera's ends in 1, the
// mix's output in 7.
static QString teacherStreamPrefix(const QString &classId)
{
    return QStringLiteral("classdesk-local_%1_%2_").arg(classId, kTeacher);
}

// The teacher makes her camera the main content (a double click on her
// seat): her camera goes into the class's mix.
bool tst_ClassServerClass::teacherMixesHerCamera(const QProcess *teacher,
                                                 const ProgramRun &teacherRun,
                                                 const QString &classId)
{
    return clickOn(teacher, "Ms Lin", 2) && within([&] {
               return teacherRun.clientLog().contains(
                       "TeacherClassBoard::mixStreams: primaryStream="
                       + teacherStreamPrefix(classId) + '1');
           });
}

// The student's client is told the mix's id, plays it as the main content,
// and the mix carries her picture to his screen.
bool tst_ClassServerClass::playsTheMix(const QProcess *student,
                                       const ProgramRun &studentRun,
                                       const QString &classId)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int large = screen.width() * screen.height() / 20;
    return within([&] {
               return studentRun.clientLog().contains(
                       QStringLiteral("ClassBoard::doAddStream: %1 %2 type 7 mode 1")
                               .arg(kTeacher, teacherStreamPrefix(classId) + '7'));
           })
           && within([&] {
                  return bringToFront(student) && pixelsNear(screen, kTeacherPicture) > large;
              });
}

void tst_ClassServerClass::serverStopsWithItsBroker()
{
    const qint64 broker = m_server.brokerProcessId();
    QCOMPARE(m_server.stop(), 0);
    QCOMPARE(::kill(pid_t(broker), 0), -1);
}

QTEST_MAIN(tst_ClassServerClass)
#include "tst_classserverclass.moc"
