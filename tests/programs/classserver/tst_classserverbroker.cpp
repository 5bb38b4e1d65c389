#include "classserverrun.h"
#include "janusclient.h"
#include "mediaroom.h"
#include "testenvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QtTest>

#include <functional>

#include <signal.h>
#include <sys/stat.h>

namespace {

const int kWaitMs = 60000;
const char kClassId[] = "3001";
const char kTeacher[] = "1001";
const char kStudent[] = "2001";
// A student of another class only.
const char kNewcomer[] = "2002";

QJsonObject seed()
{
    const auto user = &ClassServerRun::seedUser;
    return {{"users",
             QJsonArray{user(kTeacher, "teacher", "teacher"),
                        user(kStudent, "student", "student"),
                        user(kNewcomer, "newcomer", "student")}},
            {"classes",
             QJsonArray{QJsonObject{{"id", kClassId},
                                    {"title", "Maths"},
                                    {"teacher", kTeacher},
                                    {"students", QJsonArray{kStudent}}},
                        QJsonObject{{"id", "3002"},
                                    {"title", "Art"},
                                    {"teacher", kTeacher},
                                    {"students", QJsonArray{kNewcomer}}}}}};
}

QString freshFolder(const char *name)
{
    return TestEnvironment::freshDir(
            QStringLiteral("%1-%2").arg(name).arg(QRandomGenerator::global()->generate(), 0, 16));
}

// The permission bits of a file or folder; -1 when it is not there.
int modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// A process counts as gone once it is a zombie: nobody may be left to reap
// an orphan in a container.
bool isAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end > 0 && line.size() > end + 2 && line.at(end + 2) != 'Z';
}

qint64 pidInFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

bool listens(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

// A member's way into the class's media room, as its client is told it.
QJsonObject mediaRoomOf(const ClassServerRun &server, const char *login)
{
    const ClassServerRun::Reply config = server.post(
            "/service/ini/class",
            {{"app_id", "app"}, {"room_id", kClassId}, {"user_id", ""}, {"version", "1.0.0"}},
            server.logIn(login));
    return config.body.value("data").toObject();
}

QJsonObject teachersMediaRoom(const ClassServerRun &server)
{
    return mediaRoomOf(server, "teacher");
}

// What the room server answers a publisher joining the class's room with
// that way in, asked at once and once: "joined", or the refusal.
QString publisherJoin(const QJsonObject &room)
{
    MediaCore::JanusClient client;
    QString answer = QStringLiteral("no session");
    bool done = false;
    client.open(QUrl(room.value("mediaVideoServer").toString()), [&](bool opened) {
        if (!opened) {
            done = true;
            return;
        }
        client.attach({}, [&](qint64 handle) {
            const QJsonObject join{{"request", "join"},
                                   {"ptype", "publisher"},
                                   {"room", kClassId},
                                   {"display", "probe"},
                                   {"pin", room.value("mediaVideoPin")},
                                   {"token", room.value("mediaVideoToken")}};
            client.message(handle, join, {}, [&](const QJsonObject &message) {
                const QJsonObject data
                        = message.value("plugindata").toObject().value("data").toObject();
                answer = data.value("videoroom").toString() == QLatin1String("joined")
                                 ? QStringLiteral("joined")
                                 : data.value("error").toString(message.value("janus").toString());
                done = true;
            });
        });
    });
    static_cast<void>(QTest::qWaitFor([&] { return done; }, kWaitMs));
    return answer;
}

// Whether the teacher comes to publish in the class's media room within the
// bound: a room server started again may still be getting its rooms.
bool publishesIn(const QJsonObject &room)
{
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        MediaPeer teacher;
        if (teacher.startAsMember(room, kClassId, "teacher-camera", "#00c800", 440)
            && teacher.waitForLine("published 0"))
            return true;
    }
    return false;
}

} // namespace

/*
 * The class server's broker as the server's own child: its files and the
 * server's data are its user's alone, a broker that dies is started again
 * on its port (its address is not handed out meanwhile), a broker never
 * outlives the server, and one an earlier run left behind is ended. Its
 * media room server likewise: started again on its port with the classes'
 * rooms, and never outliving the server.
 */
class tst_ClassServerBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dataIsTheUsersAlone_data();
    void dataIsTheUsersAlone();
    void deadBrokerIsStartedAgainOnItsPort();
    void childEndsWithTheServer_data();
    void childEndsWithTheServer();
    void secondServerOnTheSameDataFolderIsRefused();
    void deadMediaServerIsStartedAgainWithItsRooms();
    void memberAddedLaterJoinsTheMediaRoomAtOnce();
    void mediaRoomWaysOutliveAServerRestart();
    void brokerLeftByAnEarlierRunIsEnded_data();
    void brokerLeftByAnEarlierRunIsEnded();
    void secondLogInTellsTheFirstSessionToLeave();
    void onlyTheTeacherIsRelayed_data();
    void onlyTheTeacherIsRelayed();
    void idsThatAreNoTopicLevelGetNoBrokerAccess_data();
    void idsThatAreNoTopicLevelGetNoBrokerAccess();

private:
    // Whether the teacher's class start on the server's broker comes back to
    // the room as the server's class-operation push.
    static bool relaysClassStart(const ClassServerRun &server)
    {
        return !pushesUntilClassStart(server).isEmpty();
    }
    // What the room hears from the server until the teacher's class start
    // comes back as its push; empty when it does not. The room listens as
    // the student; `first` is said then, with the student's token (a new
    // log-in would end the listening one), before the teacher's start.
    using First = std::function<bool(const QString &studentToken)>;
    static QByteArray pushesUntilClassStart(const ClassServerRun &server, const First &first = {});
};

// The relay may still be on its way back to a restarted broker: the start
// is said again each second until its push is heard.
QByteArray tst_ClassServerBroker::pushesUntilClassStart(const ClassServerRun &server,
                                                        const First &first)
{
    const QString room = QStringLiteral("classdesk/%1/").arg(kClassId);
    const QString studentToken = server.logIn("student", "pw-student");
    const auto subscriber = server.subscribe(kStudent, studentToken, {room + "push"});
    if (!subscriber || (first && !first(studentToken)))
        return QByteArray();
    const QString teacherToken = server.logIn("teacher", "pw-teacher");
    QByteArray heard;
    const QDeadlineTimer deadline(kWaitMs);
    while (!heard.contains("classoperate") && !deadline.hasExpired()) {
        server.publish(kTeacher,
                       teacherToken,
                       room + "all/" + kTeacher,
                       R"({"kind":"stream","type":"class","content":"{\"cmdtype\":\"start\"}"})");
        static_cast<void>(QTest::qWaitFor(
                [&] {
                    heard += subscriber->readAll();
                    return heard.contains("classoperate");
                },
                1000));
    }
    TestEnvironment::stopProcess(*subscriber);
    return heard.contains("classoperate") ? heard : QByteArray();
}

void tst_ClassServerBroker::dataIsTheUsersAlone_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::newRow("folder-made-by-the-server") << false;
    QTest::newRow("folder-given-by-the-user") << true;
}

void tst_ClassServerBroker::dataIsTheUsersAlone()
{
    QFETCH(bool, folderExists);
    // A private folder of the user's, the data folder some levels below it.
    const QString home = freshFolder("private-home");
    QVERIFY(QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString classes = home + "/classes";
    const QString data = classes + "/data";
    if (folderExists) {
        QVERIFY(QDir().mkpath(data));
        QVERIFY(::chmod(QFile::encodeName(data).constData(), 0750) == 0);
    }
    const int classesMode = modeOf(classes);
    ClassServerRun server;
    ClassServerRun::Options options;
    options.dataFolder = data;
    QVERIFY(server.start(seed(), options));

    // No folder the server did not make changes; what it makes is owner-only.
    QCOMPARE(modeOf(home), 0700);
    QCOMPARE(modeOf(classes), folderExists ? classesMode : 0700);
    QCOMPARE(modeOf(data), folderExists ? 0750 : 0700);
    QCOMPARE(modeOf(data + "/classserver.sqlite"), 0600);
    QCOMPARE(modeOf(data + "/broker"), 0700);
    for (const char *file : {"passwd", "acl", "mosquitto.conf", "mosquitto.pid"})
        QCOMPARE(modeOf(data + "/broker/" + file), 0600);

    // The broker reads its files there: the teacher's log-in is good for it.
    QVERIFY(relaysClassStart(server));
    QCOMPARE(server.stop(), 0);
}

void tst_ClassServerBroker::deadBrokerIsStartedAgainOnItsPort()
{
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const quint16 port = server.brokerPort();
    const auto chat = [&server] {
        return server.get("/service/chat?i=0&t=1&l=3001&sign=0&version=1.0.0&trace_id=win_1_2");
    };
    // The channel's address as clients are given it.
    const QString address = chat().body.value("data").toString();
    QCOMPARE(QUrl(address).port(), int(port));

    // The broker dies while another program holds its port for a while:
    // the server says so instead of naming it.
    QCOMPARE(::kill(pid_t(server.processId()), SIGSTOP), 0);
    QCOMPARE(::kill(pid_t(server.brokerProcessId()), SIGKILL), 0);
    QTcpServer squatter;
    QVERIFY(QTest::qWaitFor(
            [&] {
                return squatter.isListening() || squatter.listen(QHostAddress::LocalHost, port);
            },
            kWaitMs));
    QCOMPARE(::kill(pid_t(server.processId()), SIGCONT), 0);
    QTRY_COMPARE_WITH_TIMEOUT(chat().body.value("status").toInt(), 0, kWaitMs);
    QCOMPARE(chat().body.value("data"), QJsonValue(QJsonValue::Undefined));

    // Once the port is free the broker runs there again, and all is as before.
    squatter.close();
    QTRY_VERIFY_WITH_TIMEOUT(chat().ok(), kWaitMs);
    QCOMPARE(chat().body.value("data").toString(), address);
    const qint64 restarted = pidInFile(server.dataFolder() + "/broker/mosquitto.pid");
    QVERIFY(restarted != server.brokerProcessId() && isAlive(restarted));
    QVERIFY(relaysClassStart(server));
    QCOMPARE(server.stop(), 0);
    QVERIFY(!isAlive(restarted));
}

void tst_ClassServerBroker::childEndsWithTheServer_data()
{
    QTest::addColumn<bool>("media");
    QTest::newRow("broker") << false;
    QTest::newRow("media room server") << true;
}

void tst_ClassServerBroker::childEndsWithTheServer()
{
    QFETCH(bool, media);
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const qint64 child = media ? server.mediaProcessId() : server.brokerProcessId();
    QVERIFY(isAlive(child));
    QCOMPARE(::kill(pid_t(server.processId()), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!isAlive(child), kWaitMs);
}

// A second server on the data folder of a running one is refused before it
// touches the broker's files: the first one's broker keeps serving. Once
// the first one is gone, however it ended, the folder is free again.
void tst_ClassServerBroker::secondServerOnTheSameDataFolderIsRefused()
{
    const QString data = freshFolder("shared-data");
    ClassServerRun::Options options;
    options.dataFolder = data;
    ClassServerRun first;
    QVERIFY(first.start(seed(), options));
    const qint64 broker = first.brokerProcessId();

    ClassServerRun second;
    QVERIFY(!second.start(seed(), options));
    QVERIFY(isAlive(broker));
    QVERIFY(relaysClassStart(first));

    QCOMPARE(::kill(pid_t(first.processId()), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!isAlive(broker), kWaitMs);
    ClassServerRun third;
    QVERIFY(third.start(seed(), options));
    QCOMPARE(third.stop(), 0);
}

void tst_ClassServerBroker::deadMediaServerIsStartedAgainWithItsRooms()
{
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const QJsonObject room = teachersMediaRoom(server);
    const QUrl address = server.mediaAddress();
    QCOMPARE(room.value("mediaVideoServer").toString(), address.toString());
    QVERIFY(publishesIn(room));

    // Killed, it runs again on its port, and the class's room is there again
    // for the members' pin and tokens they were given before.
    const qint64 first = server.mediaProcessId();
    QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!isAlive(first), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(listens(quint16(address.port())), kWaitMs);
    QVERIFY(publishesIn(room));
    QCOMPARE(teachersMediaRoom(server), room);
    QCOMPARE(server.stop(), 0);
}

// A student put in the class while the server runs (its room made long
// before) is let into the room the moment it is told its way in.
void tst_ClassServerBroker::memberAddedLaterJoinsTheMediaRoomAtOnce()
{
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    QCOMPARE(publisherJoin(teachersMediaRoom(server)), QStringLiteral("joined"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "added member");
        db.setDatabaseName(server.databasePath());
        QVERIFY(db.open());
        QSqlQuery insert(db);
        QVERIFY(insert.exec(
                QStringLiteral("INSERT INTO members VALUES('%1', '%2')").arg(kClassId, kNewcomer)));
    }
    QSqlDatabase::removeDatabase("added member");
    QCOMPARE(publisherJoin(mediaRoomOf(server, "newcomer")), QStringLiteral("joined"));
    QCOMPARE(server.stop(), 0);
}

// Killed and started again on its data and ports, the server hands out the
// same ways into the class's media room, and the ones its members were told
// before let them publish again: their clients get back in by themselves.
// The key they derive from is the server's user's alone.
void tst_ClassServerBroker::mediaRoomWaysOutliveAServerRestart()
{
    ClassServerRun::Options options;
    options.dataFolder = freshFolder("media-restart");
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        options.mediaPort = probe.serverPort();
    }
    ClassServerRun server;
    QVERIFY(server.start(seed(), options));
    const QJsonObject room = teachersMediaRoom(server);
    QVERIFY(publishesIn(room));
    const qint64 media = server.mediaProcessId();
    server.kill();
    QTRY_VERIFY_WITH_TIMEOUT(!isAlive(media), kWaitMs);
    QVERIFY(server.restart());
    QVERIFY(publishesIn(room));
    const QJsonObject again = teachersMediaRoom(server);
    for (const char *key : {"mediaVideoServer", "mediaVideoPin", "mediaVideoToken"})
        QCOMPARE(again.value(key), room.value(key));
    QCOMPARE(QFile::permissions(options.dataFolder + "/janus/rooms.key")
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                        | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QCOMPARE(server.stop(), 0);
}

void tst_ClassServerBroker::brokerLeftByAnEarlierRunIsEnded_data()
{
    QTest::addColumn<bool>("leftBroker");
    QTest::newRow("broker-left-running") << true;
    QTest::newRow("pid-file-naming-another-process") << false;
}

// The kernel ends the broker with the server; a broker of an older run, or
// one started by hand on the server's files, is still ended by the next
// start on the same data folder, which then takes its port.
void tst_ClassServerBroker::brokerLeftByAnEarlierRunIsEnded()
{
    QFETCH(bool, leftBroker);
    const QString data = freshFolder("classserver-left");
    ClassServerRun::Options options;
    options.dataFolder = data;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        options.brokerPort = probe.serverPort();
    }
    ClassServerRun earlier;
    QVERIFY(earlier.start(seed(), options));
    QCOMPARE(earlier.stop(), 0);

    const QString configuration = data + "/broker/mosquitto.conf";
    QProcess left;
    if (leftBroker)
        left.start("mosquitto", {"-c", configuration});
    else
        left.start("sleep", {"600"});
    QVERIFY(left.waitForStarted(kWaitMs));
    if (leftBroker)
        QTRY_VERIFY_WITH_TIMEOUT(listens(options.brokerPort), kWaitMs);
    TestEnvironment::writeFile(data + "/broker/mosquitto.pid",
                               QByteArray::number(left.processId()) + '\n');

    ClassServerRun later;
    QVERIFY(later.start(seed(), options));
    QCOMPARE(later.brokerPort(), options.brokerPort);
    QVERIFY(relaysClassStart(later));
    if (leftBroker) {
        QTRY_COMPARE_WITH_TIMEOUT(left.state(), QProcess::NotRunning, kWaitMs);
    } else {
        QCOMPARE(left.state(), QProcess::Running);
        TestEnvironment::stopProcess(left);
    }
    QCOMPARE(later.stop(), 0);
}

// A student's class end or reward, said on the server's broker in the
// student's own name, is not turned into the server's push: the teacher's
// class start said after it is the first push the room hears.
// The same account signs in again (another client): the session still in
// the class room hears that it signed in elsewhere, before the broker stops
// taking its token; the class's other members hear nothing of it.
void tst_ClassServerBroker::secondLogInTellsTheFirstSessionToLeave()
{
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const QString room = QStringLiteral("classdesk/%1/").arg(kClassId);
    const QString firstToken = server.logIn("student", "pw-student");
    const auto first = server.subscribe(kStudent, firstToken, {room + "push/" + kStudent});
    QVERIFY(first);
    const QString teacherToken = server.logIn("teacher", "pw-teacher");
    const auto teacher = server.subscribe(kTeacher, teacherToken, {room + "push", room + "push/+"});
    QVERIFY(teacher);

    QVERIFY(!server.logIn("student", "pw-student").isEmpty());
    QByteArray heard;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         heard += first->readAll();
                         return heard.contains("force_exit");
                     },
                     kWaitMs),
             heard.constData());
    QVERIFY(heard.contains(room.toUtf8() + "push/" + kStudent));
    // What the teacher hears next is the room's own push of a class start,
    // and nothing was told the teacher before it.
    QByteArray teacherHeard;
    server.publish(kTeacher,
                   teacherToken,
                   room + "all/" + kTeacher,
                   R"({"kind":"stream","type":"class","content":"{\"cmdtype\":\"start\"}"})");
    QVERIFY(QTest::qWaitFor(
            [&] {
                teacherHeard += teacher->readAll();
                return teacherHeard.contains("classoperate");
            },
            kWaitMs));
    QVERIFY2(!teacherHeard.contains("force_exit"), teacherHeard.constData());
    TestEnvironment::stopProcess(*first);
    TestEnvironment::stopProcess(*teacher);
}

void tst_ClassServerBroker::onlyTheTeacherIsRelayed_data()
{
    QTest::addColumn<QString>("leaf");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("push");
    QTest::newRow("class-end")
            << QStringLiteral("all/")
            << R"({"kind":"stream","type":"class","content":"{\"cmdtype\":\"end\",\"userId\":\"1001\"}"})"
            << QByteArray(R"("type":"end")");
    QTest::newRow("reward")
            << QStringLiteral("reward/")
            << R"({"kind":"reward","type":"award_new","content":"{\"stars\":5}","from":"1001"})"
            << QByteArray(R"("type":"award")");
}

void tst_ClassServerBroker::onlyTheTeacherIsRelayed()
{
    QFETCH(QString, leaf);
    QFETCH(QString, message);
    QFETCH(QByteArray, push);
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const QByteArray heard = pushesUntilClassStart(server, [&](const QString &studentToken) {
        return server.publish(kStudent,
                              studentToken,
                              QStringLiteral("classdesk/%1/%2%3").arg(kClassId, leaf, kStudent),
                              message);
    });
    QVERIFY(heard.contains("classoperate"));
    QVERIFY2(!heard.contains(push), heard.constData());
    QCOMPARE(server.stop(), 0);
}

// An id that cannot stand as a topic level gets nothing on the broker: a
// wildcard would let its user write on everyone's topics, a line break
// would add a line of its own to the broker's files.
void tst_ClassServerBroker::idsThatAreNoTopicLevelGetNoBrokerAccess_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("brokerUser");
    QTest::addColumn<QString>("topic");
    QTest::newRow("one-level-wildcard") << "+"
                                        << "+"
                                        << "classdesk/3001/all/1001";
    QTest::newRow("many-level-wildcard") << "#"
                                         << "#"
                                         << "classdesk/3001/all/1001";
    QTest::newRow("line-break") << "x\nclassdesk-server"
                                << "classdesk-server"
                                << "classdesk/3001/push";
}

void tst_ClassServerBroker::idsThatAreNoTopicLevelGetNoBrokerAccess()
{
    QFETCH(QString, id);
    QFETCH(QString, brokerUser);
    QFETCH(QString, topic);
    QJsonObject seeded = seed();
    QJsonArray users = seeded.value("users").toArray();
    QJsonObject odd = ClassServerRun::seedUser("", "odd", "student");
    odd.insert("id", id);
    users.append(odd);
    seeded.insert("users", users);
    QJsonArray classes = seeded.value("classes").toArray();
    QJsonObject maths = classes.at(0).toObject();
    maths.insert("students", QJsonArray{kStudent, id});
    classes.replace(0, maths);
    seeded.insert("classes", classes);
    ClassServerRun server;
    QVERIFY(server.start(seeded));

    const QString token = server.logIn("odd", "pw-odd");
    QVERIFY(!token.isEmpty());
    QVERIFY(!server.publish(brokerUser, token, topic, "probe"));
    // The others are let in as before.
    QVERIFY(relaysClassStart(server));
    QCOMPARE(server.stop(), 0);
}

QTEST_GUILESS_MAIN(tst_ClassServerBroker)
#include "tst_classserverbroker.moc"
