#include "brokersetup.h"
#include "classserverrun.h"
#include "mediaroom.h"
#include "testenvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <QtTest>

#include <functional>
#include <utility>

#include <signal.h>
#include <sys/stat.h>

namespace {

const int kWaitMs = 60000;
const char kClassId[] = "3001";
const char kTeacher[] = "1001";
const char kStudent[] = "2001";
// A student of another class only.
const char kNewcomer[] = "2002";
// The stream the teacher's client publishes its camera under.
const char kTeachersCamera[] = "1001_1";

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

// A member's way into a class's media room, as its client is told it.
QJsonObject
mediaRoomOf(const ClassServerRun &server, const char *login, const QString &classId = kClassId)
{
    const ClassServerRun::Reply config = server.post(
            "/service/ini/class",
            {{"app_id", "app"}, {"room_id", classId}, {"user_id", ""}, {"version", "1.0.0"}},
            server.logIn(login));
    return config.body.value("data").toObject();
}

QJsonObject teachersMediaRoom(const ClassServerRun &server)
{
    return mediaRoomOf(server, "teacher");
}

// The room server's code for a refused request.
const int kUnauthorized = 433;

/*
 * A client of the class's media room that speaks the room server's
 * protocol one message at a time, as any program may: a session with one
 * VideoRoom handle. Requests go as text, so that a test can send what no
 * JSON writer would.
 */
class RoomProbe
{
public:
    explicit RoomProbe(const QUrl &server)
    {
        QObject::connect(&m_socket,
                         &QWebSocket::textMessageReceived,
                         &m_socket,
                         [this](const QString &text) {
                             m_received.append(QJsonDocument::fromJson(text.toUtf8()).object());
                         });
        QNetworkRequest request(server);
        request.setRawHeader("Sec-WebSocket-Protocol", "janus-protocol");
        m_socket.open(request);
        if (!QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; },
                             kWaitMs))
            return;
        m_session = idOf(send(R"("janus":"create")"));
        if (m_session != 0)
            m_handle = idOf(send(
                    QStringLiteral(
                            R"("janus":"attach","plugin":"janus.plugin.videoroom","session_id":%1)")
                            .arg(m_session)));
    }

    bool isAttached() const { return m_handle != 0; }

    // The plugin's answer ("data") to a request of its own, or the room
    // server's error as "error_code" and "error".
    QJsonObject ask(const QString &body)
    {
        const QJsonObject answer = send(
                QStringLiteral(R"("janus":"message","session_id":%1,"handle_id":%2,"body":%3)")
                        .arg(m_session)
                        .arg(m_handle)
                        .arg(body));
        if (answer.value("janus").toString() == QLatin1String("error")) {
            const QJsonObject error = answer.value("error").toObject();
            return {{"error_code", error.value("code")}, {"error", error.value("reason")}};
        }
        return answer.value("plugindata").toObject().value("data").toObject();
    }
    QJsonObject ask(const QJsonObject &body)
    {
        return ask(QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    }
    // The session description the room server answers a request with (an
    // offer of its own, or its answer to the one given); empty when none.
    QString describe(const QJsonObject &body, const QString &offer = QString())
    {
        QJsonObject fields{{"janus", "message"},
                           {"session_id", m_session},
                           {"handle_id", m_handle},
                           {"body", body}};
        if (!offer.isEmpty())
            fields.insert("jsep", QJsonObject{{"type", "offer"}, {"sdp", offer}});
        const QByteArray text = QJsonDocument(fields).toJson(QJsonDocument::Compact);
        // Without its braces: send() adds the transaction.
        return send(QString::fromUtf8(text.mid(1, text.size() - 2)))
                .value("jsep")
                .toObject()
                .value("sdp")
                .toString();
    }

private:
    static qint64 idOf(const QJsonObject &answer)
    {
        return answer.value("data").toObject().value("id").toVariant().toLongLong();
    }

    // The answer to a message of those fields (an event for a request the
    // room server acknowledges first); empty when none comes.
    QJsonObject send(const QString &fields)
    {
        const QString transaction = QString::number(++m_transactions);
        m_socket.sendTextMessage(
                QStringLiteral(R"({"transaction":"%1",%2})").arg(transaction, fields));
        QJsonObject answer;
        static_cast<void>(QTest::qWaitFor(
                [&] {
                    for (const QJsonObject &message : std::exchange(m_received, {})) {
                        if (message.value("transaction").toString() == transaction
                            && message.value("janus").toString() != QLatin1String("ack"))
                            answer = message;
                    }
                    return !answer.isEmpty();
                },
                kWaitMs));
        return answer;
    }

    QWebSocket m_socket;
    QList<QJsonObject> m_received;
    int m_transactions = 0;
    qint64 m_session = 0;
    qint64 m_handle = 0;
};

// A publisher's join of the class's room, with that way in.
QJsonObject publisherJoinBody(const QJsonObject &room, const QString &streamId)
{
    return {{"request", "join"},
            {"ptype", "publisher"},
            {"room", kClassId},
            {"id", streamId},
            {"display", "probe"},
            {"pin", room.value("mediaVideoPin")},
            {"token", room.value("mediaVideoToken")}};
}

// What the room server answers a publisher joining the class's room with
// that way in, under the member's own camera stream id, asked at once and
// once: "joined", or the refusal.
QString publisherJoin(const QJsonObject &room)
{
    RoomProbe probe(QUrl(room.value("mediaVideoServer").toString()));
    if (!probe.isAttached())
        return QStringLiteral("no session");
    const QJsonObject answer = probe.ask(
            publisherJoinBody(room, room.value("trtcUserId").toString() + QLatin1String("_1")));
    return answer.value("videoroom").toString() == QLatin1String("joined")
                   ? QStringLiteral("joined")
                   : answer.value("error").toString(QStringLiteral("no answer"));
}

// A publisher's offer of sound and pictures, as a browser makes one: its
// ICE credentials, a fingerprint, and one loopback candidate.
QString publishersOffer()
{
    QStringList fingerprint;
    for (int i = 0; i < 32; ++i)
        fingerprint.append(QStringLiteral("%1").arg(i * 7, 2, 16, QLatin1Char('0')).toUpper());
    QStringList lines{"v=0", "o=- 1 1 IN IP4 127.0.0.1", "s=-", "t=0 0", "a=group:BUNDLE 0 1"};
    const QStringList media{"audio 40000 UDP/TLS/RTP/SAVPF 111",
                            "video 40000 UDP/TLS/RTP/SAVPF 96"};
    for (int mid = 0; mid < media.size(); ++mid) {
        lines << "m=" + media.at(mid) << "c=IN IP4 127.0.0.1" << QStringLiteral("a=mid:%1").arg(mid)
              << "a=sendonly"
              << "a=rtcp-mux"
              << "a=ice-ufrag:probe"
              << "a=ice-pwd:probeprobeprobeprobeprobe"
              << "a=fingerprint:sha-256 " + fingerprint.join(QLatin1Char(':')) << "a=setup:actpass"
              << (mid == 0 ? "a=rtpmap:111 opus/48000/2" : "a=rtpmap:96 VP8/90000")
              << "a=candidate:1 1 udp 2130706431 127.0.0.1 40000 typ host"
              << "a=end-of-candidates";
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The addresses a session description sends media to or takes it from:
// those of its candidates and of its connection lines.
QStringList addressesIn(const QString &sdp)
{
    QStringList addresses;
    for (const QString &line : sdp.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(' '));
        if (line.startsWith(QLatin1String("a=candidate:")) && fields.size() > 4)
            addresses.append(fields.at(4));
        else if (line.startsWith(QLatin1String("c=")) && fields.size() > 2)
            addresses.append(fields.at(2));
    }
    return addresses;
}

// A WebSocket upgrade on a raw connection, as a browser's client writes it,
// asking for the subprotocols given (none when empty); the answer's
// headers, up to the empty line that ends them.
QByteArray upgradeAnswer(QTcpSocket &socket, const QUrl &address, const QByteArray &protocols)
{
    socket.connectToHost(address.host(), quint16(address.port()));
    if (!socket.waitForConnected(kWaitMs))
        return QByteArray();
    QByteArray request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                         "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                         "Sec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1\r\n";
    if (!protocols.isEmpty())
        request += "Sec-WebSocket-Protocol: " + protocols + "\r\n";
    socket.write(request + "\r\n");
    // Nothing follows the headers until the client sends.
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(kWaitMs))
        answer += socket.readAll();
    return answer;
}

// The values of a header in an answer's headers.
QByteArrayList headerValues(const QByteArray &headers, const QByteArray &name)
{
    QByteArrayList values;
    for (const QByteArray &line : headers.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            values.append(line.mid(colon + 1).trimmed());
    }
    return values;
}

// One text message as a client sends it: in one frame, masked.
QByteArray clientTextFrame(const QByteArray &text)
{
    const QByteArray mask = "\x12\x34\x56\x78";
    QByteArray frame("\x81");
    frame.append(char(0x80 | text.size())); // short messages only
    frame.append(mask);
    for (int i = 0; i < text.size(); ++i)
        frame.append(char(text.at(i) ^ mask.at(i % 4)));
    return frame;
}

// The next text message the server sends, unmasked in one frame; empty
// when none comes.
QByteArray serverTextMessage(QTcpSocket &socket)
{
    const auto waitFor = [&socket](int bytes) {
        return QTest::qWaitFor([&] { return socket.bytesAvailable() >= bytes; }, kWaitMs);
    };
    if (!waitFor(2))
        return QByteArray();
    const QByteArray head = socket.read(2);
    if (quint8(head.at(0)) != 0x81)
        return QByteArray();
    int length = quint8(head.at(1)) & 0x7f;
    if (length == 127) // longer than any answer to a ping
        return QByteArray();
    if (length == 126) {
        if (!waitFor(2))
            return QByteArray();
        const QByteArray extended = socket.read(2);
        length = quint8(extended.at(0)) << 8 | quint8(extended.at(1));
    }
    return waitFor(length) ? socket.read(length) : QByteArray();
}

// Whether the teacher comes to publish in the class's media room within the
// bound: a room server started again may still be getting its rooms.
bool publishesIn(const QJsonObject &room)
{
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        MediaPeer teacher;
        if (teacher.startAsMember(room, kClassId, kTeachersCamera, "#00c800", 440)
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
    void streamIdsAreTheirMembersOwn_data();
    void streamIdsAreTheirMembersOwn();
    void teacherPublishesAfterAStudentTriedItsStream();
    void playingNeedsAMembersToken_data();
    void playingNeedsAMembersToken();
    void askingAboutARoomNeedsItsPinOrAToken_data();
    void askingAboutARoomNeedsItsPinOrAToken();
    void roomServersOwnPortAnswersOnlyTheDoor();
    void recordingIsNoMembersToAskFor_data();
    void recordingIsNoMembersToAskFor();
    void mediaRoomRefusalsAreLoggedAtABoundedRate();
    void mediaRoomDoorAnswersTheRoomServersSubprotocol_data();
    void mediaRoomDoorAnswersTheRoomServersSubprotocol();
    void mediaRoomServersAddressesAreLoopbackOnly_data();
    void mediaRoomServersAddressesAreLoopbackOnly();
    void brokerLeftByAnEarlierRunIsEnded_data();
    void brokerLeftByAnEarlierRunIsEnded();
    void secondLogInTellsTheFirstSessionToLeave();
    void onlyTheTeacherIsRelayed_data();
    void onlyTheTeacherIsRelayed();
    void idsThatAreNoTopicLevelGetNoBrokerAccess_data();
    void idsThatAreNoTopicLevelGetNoBrokerAccess();
    void aMemberWhoFloodsTheClassIsHeldToItsRate();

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

    // The folder's lock goes with the last of the first server's threads,
    // and its broker can end before that (its death signal follows the
    // thread that started it): the third starts once the first is reaped.
    first.kill();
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

void tst_ClassServerBroker::streamIdsAreTheirMembersOwn_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("request");
    // The join's fields after its room, pin and token; %1 the token.
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("joins");
    const QString token = QStringLiteral(R"("token":"%1")");
    const auto row = [&](const char *name,
                         const char *login,
                         const char *request,
                         const QString &fields,
                         bool joins) {
        QTest::newRow(name) << login << request << fields << joins;
    };
    row("student-as-the-teacher", "student", "join", token + R"(,"id":"1001_1")", false);
    row("student-as-the-teacher-joining-and-configuring",
        "student",
        "joinandconfigure",
        token + R"(,"id":"1001_1")",
        false);
    row("student-as-the-teacher-in-capitals",
        "student",
        "JOIN",
        token + R"(,"id":"1001_1")",
        false);
    row("student-as-the-teacher-by-the-long-form",
        "student",
        "join",
        token + R"(,"id":"app_3001_1001_1")",
        false);
    row("student-as-the-teacher-after-its-own-id",
        "student",
        "join",
        token + R"(,"id":"2001_1","id":"1001_1")",
        false);
    row("student-as-the-teacher-before-its-own-id",
        "student",
        "join",
        token + R"(,"id":"1001_1","id":"2001_1")",
        true);
    row("student-under-a-longer-id-ending-like-its-own",
        "student",
        "join",
        token + R"(,"id":"x_2001_1")",
        false);
    row("student-without-a-stream-id", "student", "join", token, false);
    row("no-token", "student", "join", R"("id":"1001_1")", false);
    row("student-as-itself", "student", "join", token + R"(,"id":"2001_1")", true);
    row("student-as-itself-by-the-long-form",
        "student",
        "join",
        token + R"(,"id":"app_3001_2001_4")",
        true);
    row("teacher-as-itself", "teacher", "join", token + R"(,"id":"1001_4")", true);
}

// Whatever a member's token joins with, it publishes only under a stream id
// of its own member's, and the teacher still takes its own afterwards.
void tst_ClassServerBroker::streamIdsAreTheirMembersOwn()
{
    QFETCH(QString, login);
    QFETCH(QString, request);
    QFETCH(QString, fields);
    QFETCH(bool, joins);
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const QJsonObject room = mediaRoomOf(server, login.toUtf8().constData());
    RoomProbe member(QUrl(room.value("mediaVideoServer").toString()));
    QVERIFY(member.isAttached());
    const QJsonObject answer = member.ask(
            QStringLiteral(R"({"request":"%1","ptype":"publisher","room":"%2","pin":"%3",%4})")
                    .arg(request,
                         kClassId,
                         room.value("mediaVideoPin").toString(),
                         QString(fields).replace("%1", room.value("mediaVideoToken").toString())));
    if (joins) {
        QCOMPARE(answer.value("videoroom").toString(), QStringLiteral("joined"));
        QVERIFY(answer.value("id").toString().contains(room.value("trtcUserId").toString()));
    } else {
        QCOMPARE(answer.value("error_code").toInt(), kUnauthorized);
    }

    // The member stays in the room meanwhile.
    RoomProbe teacher(server.mediaAddress());
    QVERIFY(teacher.isAttached());
    QCOMPARE(teacher.ask(publisherJoinBody(teachersMediaRoom(server), kTeachersCamera))
                     .value("videoroom")
                     .toString(),
             QStringLiteral("joined"));
    QCOMPARE(server.stop(), 0);
}

// A student's try at the teacher's stream keeps nobody from the teacher's
// pictures: the teacher publishes under it, and the student plays it.
void tst_ClassServerBroker::teacherPublishesAfterAStudentTriedItsStream()
{
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const QJsonObject studentsRoom = mediaRoomOf(server, "student");
    RoomProbe student(server.mediaAddress());
    QVERIFY(student.isAttached());
    QCOMPARE(student.ask(publisherJoinBody(studentsRoom, kTeachersCamera))
                     .value("error_code")
                     .toInt(),
             kUnauthorized);

    const QJsonObject room = teachersMediaRoom(server);
    MediaPeer teacher;
    teacher.setPin(room.value("mediaVideoPin").toString());
    QVERIFY(teacher.start(server.mediaAddress(),
                          kClassId,
                          room.value("mediaVideoToken").toString(),
                          kTeachersCamera,
                          "#00c800",
                          440));
    QVERIFY(teacher.waitForLine("published 0"));
    RoomProbe player(server.mediaAddress());
    QVERIFY(player.isAttached());
    const QJsonObject played = player.ask(
            QJsonObject{{"request", "join"},
                        {"ptype", "subscriber"},
                        {"room", kClassId},
                        {"pin", studentsRoom.value("mediaVideoPin")},
                        {"token", studentsRoom.value("mediaVideoToken")},
                        {"streams", QJsonArray{QJsonObject{{"feed", kTeachersCamera}}}}});
    QCOMPARE(played.value("videoroom").toString(), QStringLiteral("attached"));
    QCOMPARE(server.stop(), 0);
}

void tst_ClassServerBroker::playingNeedsAMembersToken_data()
{
    QTest::addColumn<QString>("credentials");
    QTest::addColumn<bool>("played");
    QTest::newRow("nothing") << "none" << false;
    QTest::newRow("the-rooms-pin") << "pin" << false;
    QTest::newRow("a-members-token-for-another-room") << "other-token" << false;
    QTest::newRow("a-members-token") << "token" << true;
}

// The room's pin lets nobody play; a member's token for the room does (to
// a stream not published yet, the room server's own "no such feed").
void tst_ClassServerBroker::playingNeedsAMembersToken()
{
    QFETCH(QString, credentials);
    QFETCH(bool, played);
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const QJsonObject room = mediaRoomOf(server, "student");
    QJsonObject join{{"request", "join"},
                     {"ptype", "subscriber"},
                     {"room", kClassId},
                     {"streams", QJsonArray{QJsonObject{{"feed", kTeachersCamera}}}}};
    if (credentials != QLatin1String("none"))
        join.insert("pin", room.value("mediaVideoPin"));
    if (credentials == QLatin1String("token"))
        join.insert("token", room.value("mediaVideoToken"));
    if (credentials == QLatin1String("other-token"))
        join.insert("token", mediaRoomOf(server, "newcomer", "3002").value("mediaVideoToken"));
    RoomProbe player(server.mediaAddress());
    QVERIFY(player.isAttached());
    const int code = player.ask(join).value("error_code").toInt();
    if (played)
        QVERIFY2(code != kUnauthorized && code != 0, qPrintable(QString::number(code)));
    else
        QCOMPARE(code, kUnauthorized);
    QCOMPARE(server.stop(), 0);
}

void tst_ClassServerBroker::askingAboutARoomNeedsItsPinOrAToken_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("credentials");
    QTest::addColumn<bool>("answered");
    for (const char *request : {"listparticipants", "exists"}) {
        const QByteArray name = request;
        QTest::newRow(name + "-with-nothing") << request << "none" << false;
        QTest::newRow(name + "-with-another-rooms-pin") << request << "other-pin" << false;
        QTest::newRow(name + "-with-the-pin") << request << "pin" << true;
        QTest::newRow(name + "-with-a-members-token") << request << "token" << true;
        QTest::newRow(name + "-after-a-join") << request << "earlier-join" << true;
    }
    QTest::newRow("list-with-nothing") << "list"
                                       << "none" << false;
    QTest::newRow("list-after-a-join") << "list"
                                       << "earlier-join" << true;
}

// Who publishes in a room, and which rooms there are, is told only to who
// showed the room's pin or a member's token, in the request or earlier on
// the same connection.
void tst_ClassServerBroker::askingAboutARoomNeedsItsPinOrAToken()
{
    QFETCH(QString, request);
    QFETCH(QString, credentials);
    QFETCH(bool, answered);
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const QJsonObject room = mediaRoomOf(server, "student");
    RoomProbe probe(server.mediaAddress());
    QVERIFY(probe.isAttached());
    QJsonObject asked{{"request", request}, {"room", kClassId}};
    if (credentials == QLatin1String("pin"))
        asked.insert("pin", room.value("mediaVideoPin"));
    if (credentials == QLatin1String("other-pin"))
        asked.insert("pin", mediaRoomOf(server, "newcomer", "3002").value("mediaVideoPin"));
    if (credentials == QLatin1String("token"))
        asked.insert("token", room.value("mediaVideoToken"));
    if (credentials == QLatin1String("earlier-join")) {
        QCOMPARE(probe.ask(publisherJoinBody(room, QStringLiteral("2001_1")))
                         .value("videoroom")
                         .toString(),
                 QStringLiteral("joined"));
    }
    const QJsonObject answer = probe.ask(asked);
    if (answered)
        QVERIFY2(!answer.contains("error_code"), qPrintable(answer.value("error").toString()));
    else
        QCOMPARE(answer.value("error_code").toInt(), kUnauthorized);
    QCOMPARE(server.stop(), 0);
}

// Any process of the machine finds the room server's own port (ss -ltnp
// names it); there, without the token only the door holds, it gets no
// session, so it cannot publish as another member or list a room.
void tst_ClassServerBroker::roomServersOwnPortAnswersOnlyTheDoor()
{
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    QFile transport(server.dataFolder() + "/janus/janus.transport.websockets.jcfg");
    QVERIFY(transport.open(QIODevice::ReadOnly));
    static const QRegularExpression portLine(QStringLiteral("ws_port = (\\d+)"));
    const QString ownPort = portLine.match(QString::fromUtf8(transport.readAll())).captured(1);
    QVERIFY(!ownPort.isEmpty());
    RoomProbe around(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(ownPort)));
    QVERIFY(!around.isAttached());
    RoomProbe through(server.mediaAddress());
    QVERIFY(through.isAttached());
    QCOMPARE(server.stop(), 0);
}

void tst_ClassServerBroker::recordingIsNoMembersToAskFor_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("refused");
    QTest::newRow("configure-record") << "configure"
                                      << R"("record":true)" << true;
    QTest::newRow("configure-filename") << "configure"
                                        << R"("record":true,"filename":"%1/x")" << true;
    QTest::newRow("publish-record") << "publish"
                                    << R"("record":true,"filename":"%1/x")" << true;
    QTest::newRow("enable-recording") << "enable_recording"
                                      << R"("room":"3001","record":true)" << true;
    QTest::newRow("configure-bitrate") << "configure"
                                       << R"("bitrate":128000)" << false;
}

// A member who publishes cannot have the room server record, nor write a
// file where the member says: the answer is the room's refusal, and
// nothing is written there.
void tst_ClassServerBroker::recordingIsNoMembersToAskFor()
{
    QFETCH(QString, request);
    QFETCH(QString, fields);
    QFETCH(bool, refused);
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const QJsonObject room = mediaRoomOf(server, "student");
    RoomProbe member(QUrl(room.value("mediaVideoServer").toString()));
    QVERIFY(member.isAttached());
    QCOMPARE(member.ask(publisherJoinBody(room, room.value("trtcUserId").toString() + "_1"))
                     .value("videoroom")
                     .toString(),
             QStringLiteral("joined"));
    const QString target = TestEnvironment::freshDir("recordings");
    const QJsonObject answer
            = member.ask(QStringLiteral(R"({"request":"%1",%2})")
                                 .arg(request, QString(fields).replace("%1", target)));
    if (refused) {
        QCOMPARE(answer.value("error_code").toInt(), kUnauthorized);
    } else {
        QCOMPARE(answer.value("configured").toString(), QStringLiteral("ok"));
    }
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList());
    QCOMPARE(server.stop(), 0);
}

// A client repeating refused requests cannot grow the server's log as fast
// as it sends them.
void tst_ClassServerBroker::mediaRoomRefusalsAreLoggedAtABoundedRate()
{
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    RoomProbe probe(server.mediaAddress());
    QVERIFY(probe.isAttached());
    const int refusals = 40;
    for (int i = 0; i < refusals; ++i) {
        QCOMPARE(probe.ask(QJsonObject{{"request", "listparticipants"}, {"room", kClassId}})
                         .value("error_code")
                         .toInt(),
                 kUnauthorized);
    }
    QTRY_VERIFY_WITH_TIMEOUT(server.output().contains("media room requests refused"), kWaitMs);
    QVERIFY(server.output().count("media room requests refused") < refusals / 4);
    QCOMPARE(server.stop(), 0);
}

void tst_ClassServerBroker::mediaRoomDoorAnswersTheRoomServersSubprotocol_data()
{
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<QByteArrayList>("answered");
    QTest::newRow("the-room-servers")
            << QByteArray("janus-protocol") << QByteArrayList{"janus-protocol"};
    QTest::newRow("the-room-servers-among-others")
            << QByteArray("chat, janus-protocol") << QByteArrayList{"janus-protocol"};
    QTest::newRow("another-only") << QByteArray("chat") << QByteArrayList{};
    QTest::newRow("none") << QByteArray() << QByteArrayList{};
}

// A browser's client of the room server asks for its subprotocol and
// refuses an answer that does not name it: the door names it when asked
// for it (and no other), and the connection then carries messages to the
// room server and back.
void tst_ClassServerBroker::mediaRoomDoorAnswersTheRoomServersSubprotocol()
{
    QFETCH(QByteArray, asked);
    QFETCH(QByteArrayList, answered);
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    QTcpSocket socket;
    const QByteArray headers = upgradeAnswer(socket, server.mediaAddress(), asked);
    QVERIFY2(headers.startsWith("HTTP/1.1 101"), headers.constData());
    QCOMPARE(headerValues(headers, "Sec-WebSocket-Accept"),
             QByteArrayList{"s3pPLMBiTxaQ9kYGzzhZRbK+xOo="});
    QCOMPARE(headerValues(headers, "Sec-WebSocket-Protocol"), answered);
    socket.write(clientTextFrame(R"({"janus":"ping","transaction":"door"})"));
    const QJsonObject answer = QJsonDocument::fromJson(serverTextMessage(socket)).object();
    QCOMPARE(answer.value("janus").toString(), QStringLiteral("pong"));
    QCOMPARE(answer.value("transaction").toString(), QStringLiteral("door"));
    // A Qt client asking for it, as ours do, still comes in.
    RoomProbe probe(server.mediaAddress());
    QVERIFY(probe.isAttached());
    QCOMPARE(server.stop(), 0);
}

void tst_ClassServerBroker::mediaRoomServersAddressesAreLoopbackOnly_data()
{
    QTest::addColumn<bool>("publishing");
    QTest::newRow("its-answer-to-a-publisher") << true;
    QTest::newRow("its-offer-to-a-player") << false;
}

// The class server serves on loopback, so the room server offers nothing
// but loopback addresses: neither a publisher nor a player is asked to send
// its media beyond 127.0.0.0/8, whatever other addresses the machine has.
void tst_ClassServerBroker::mediaRoomServersAddressesAreLoopbackOnly()
{
    QFETCH(bool, publishing);
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const QJsonObject teachersRoom = teachersMediaRoom(server);
    MediaPeer teacher;
    RoomProbe probe(server.mediaAddress());
    QVERIFY(probe.isAttached());
    QString description;
    if (publishing) {
        QCOMPARE(probe.ask(publisherJoinBody(teachersRoom, kTeachersCamera))
                         .value("videoroom")
                         .toString(),
                 QStringLiteral("joined"));
        description = probe.describe({{"request", "publish"}}, publishersOffer());
    } else {
        QVERIFY(teacher.startAsMember(teachersRoom, kClassId, kTeachersCamera, "#00c800", 440));
        QVERIFY(teacher.waitForLine("published 0"));
        const QJsonObject studentsRoom = mediaRoomOf(server, "student");
        description
                = probe.describe({{"request", "join"},
                                  {"ptype", "subscriber"},
                                  {"room", kClassId},
                                  {"pin", studentsRoom.value("mediaVideoPin")},
                                  {"token", studentsRoom.value("mediaVideoToken")},
                                  {"streams", QJsonArray{QJsonObject{{"feed", kTeachersCamera}}}}});
    }
    QVERIFY2(description.contains(QLatin1String("a=candidate:")), qPrintable(description));
    const QStringList addresses = addressesIn(description);
    for (const QString &address : addresses) {
        QVERIFY2(address == QLatin1String("127.0.0.1") || address == QLatin1String("::1"),
                 qPrintable(addresses.join(QLatin1Char(' '))));
    }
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

// One student sends as fast as the broker takes it: the class hears what the
// student's rate lets through, and the others still speak.
void tst_ClassServerBroker::aMemberWhoFloodsTheClassIsHeldToItsRate()
{
    const int flood = 20000;
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const QString room = QStringLiteral("classdesk/%1/all/").arg(kClassId);
    const QString teacherToken = server.logIn("teacher", "pw-teacher");
    const auto teacher = server.subscribe(kTeacher, teacherToken, {room + "+"});
    QVERIFY(teacher);

    QElapsedTimer sending;
    sending.start();
    QProcess flooder;
    flooder.setProcessChannelMode(QProcess::MergedChannels);
    flooder.start("mosquitto_pub",
                  server.brokerLogIn(kStudent, server.logIn("student", "pw-student"))
                          + QStringList{"-q", "0", "-t", room + kStudent, "-l"});
    QVERIFY(flooder.waitForStarted(kWaitMs));
    for (int i = 0; i < flood; ++i)
        flooder.write(QByteArray::number(i) + '\n');
    flooder.closeWriteChannel();
    QVERIFY(flooder.waitForFinished(kWaitMs));
    QCOMPARE(flooder.exitCode(), 0);

    // The teacher's own message comes after what the broker had read of the
    // student's; the rest of the student's is heard once the room is quiet.
    QVERIFY(server.publish(kTeacher, teacherToken, room + kTeacher, "still-heard"));
    QByteArray heard;
    QVERIFY(QTest::qWaitFor(
            [&] {
                heard += teacher->readAll();
                return heard.contains("still-heard");
            },
            kWaitMs));
    while (teacher->waitForReadyRead(2000))
        heard += teacher->readAll();
    const double seconds = sending.elapsed() / 1000.0;
    const int relayed = heard.count(QByteArray(room.toUtf8() + kStudent + ' '));
    qInfo("%d of %d messages relayed in %.1f s", relayed, flood, seconds);
    QVERIFY(relayed > 0);
    QVERIFY2(relayed <= BrokerSetup::MemberBurstMessages
                                + BrokerSetup::MemberMessagesPerSecond * (seconds + 1),
             qPrintable(QString::number(relayed)));
    TestEnvironment::stopProcess(*teacher);
    QCOMPARE(server.stop(), 0);
}

QTEST_GUILESS_MAIN(tst_ClassServerBroker)
#include "tst_classserverbroker.moc"
