#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/upplatformlistmanager.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/user.h"
#include "view/classboard/playerentry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kOwnId = QStringLiteral("S1");
const QString kTeacher = QStringLiteral("T1");

QString floatstream(const QString &command, const QString &extra = QString())
{
    return QStringLiteral(R"({"api": "floatstream",%2"command": %1,"version": "2"})")
            .arg(command, extra);
}

QString join(const QString &actorId, const QString &actorType, const QString &version)
{
    return QStringLiteral(R"({"api":"join", "actorId": "%1", "actorType": "%2", "version": "%3"})")
            .arg(actorId, actorType, version);
}

QString leave(const QString &actorId, const QString &actorType)
{
    return QStringLiteral(R"({"api":"leave", "actorId": "%1", "actorType": "%2"})")
            .arg(actorId, actorType);
}

} // namespace

/*
 * The on-stage list of a student's client over a real stream session: lists
 * come in as received "floatstream" texts, teacher joins and departures as
 * the in-class session's signals, and geometry requests go out as the
 * messages the in-class session is handed.
 */
class tst_UpplatformListManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void floatstreamList_data();
    void floatstreamList();
    void listedStudentsOnlyBeforeAnyTeacherJoin();
    void teacherVersionPutsEveryoneOnStage();
    void teacherMessagesFromSomeoneElseAreIgnored();
    void leavingUsers();
    void changUpPlatform();
    void resetAndEnter();
    void largeClassIsIdle();
    void finishedClassAsksForNoGeometry();

private:
    void addEntry(const QString &userId, StreamPlayMode mode, StreamType type);
    QStringList onStage() const;
    // "actorId streamType streamUrl from -> target" of every geometry request.
    QStringList geometryRequests() const;

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    std::vector<std::unique_ptr<User>> m_users;
    std::vector<std::unique_ptr<PlayerEntry>> m_entryStore;
    QList<PlayerEntry *> m_entries;
    std::unique_ptr<UpplatformListManager> m_manager;
};

void tst_UpplatformListManager::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppModeSmallClass;
    m_context->currentClass = new ClassEntry(R"({"id":"c1","teacher_id":"T1"})");
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = 2;
    m_room = std::make_unique<LoopbackStreamRoom>(kOwnId, "student");

    addEntry("u1", StreamPlayMode_Seat, StreamType_Video);
    addEntry("u2", StreamPlayMode_Main, StreamType_Screen);
    addEntry("u3", StreamPlayMode_Seat, StreamType(StreamType_Video | StreamType_Audio));
    m_entries.append(nullptr);
    m_manager = std::make_unique<UpplatformListManager>(m_entries);
    m_manager->enter();
}

void tst_UpplatformListManager::cleanup()
{
    m_manager.reset();
    m_entries.clear();
    m_entryStore.clear();
    m_users.clear();
    m_room.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_UpplatformListManager::addEntry(const QString &userId,
                                         StreamPlayMode mode,
                                         StreamType type)
{
    m_users.push_back(std::make_unique<User>(QStringLiteral(R"({"id":"%1"})").arg(userId)));
    auto entry = std::make_unique<PlayerEntry>();
    entry->user = m_users.back().get();
    entry->streamUrl = "stream-" + userId;
    entry->streamType = type;
    entry->playMode = mode;
    m_entries.append(entry.get());
    m_entryStore.push_back(std::move(entry));
}

QStringList tst_UpplatformListManager::onStage() const
{
    QStringList ids = m_manager->onStageIds();
    std::sort(ids.begin(), ids.end());
    return ids;
}

QStringList tst_UpplatformListManager::geometryRequests() const
{
    QStringList requests;
    for (const LoopbackImSession::Message &message : qAsConst(m_room->im.messages)) {
        const QJsonObject object = QJsonDocument::fromJson(message.message.toUtf8()).object();
        if (object.value("api").toString() != QLatin1String("requestStreamGeometry"))
            continue;
        requests.append(QStringLiteral("%1 %2 %3 %4 -> %5")
                                .arg(object.value("actorId").toString())
                                .arg(object.value("streamType").toInt())
                                .arg(object.value("streamUrl").toString(),
                                     object.value("from").toString(),
                                     message.target));
    }
    return requests;
}

void tst_UpplatformListManager::floatstreamList_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("onStage");
    QTest::addColumn<QStringList>("requests");

    QTest::newRow("the teacher's list") << floatstream(
            R"({"requestID": 3,"needAck": 0,"cmd": "floatPreviewList","seats":"u1,,u2"})")
                                        << QStringList{"", "u1", "u2"}
                                        << QStringList{"u1 1 stream-u1 S1 -> T1"};
    QTest::newRow("a command in a text")
            << floatstream(R"("{\"cmd\":\"floatPreviewList\",\"seats\":\"u3\"}")")
            << QStringList{"u3"} << QStringList{"u3 3 stream-u3 S1 -> T1"};
    QTest::newRow("an empty list") << floatstream(R"({"cmd":"floatPreviewList","seats":""})")
                                   << QStringList{""} << QStringList();
    QTest::newRow("another cmd empties the list")
            << floatstream(R"({"cmd":"floatPreviewLayoutMode","seats":"u1"})") << QStringList()
            << QStringList();
    QTest::newRow("no command empties the list")
            << floatstream("0") << QStringList() << QStringList();
    QTest::newRow("sent by the teacher")
            << floatstream(R"({"cmd":"floatPreviewList","seats":"u1"})", R"("msg_sender":"T1",)")
            << QStringList{"u1"} << QStringList{"u1 1 stream-u1 S1 -> T1"};
    QTest::newRow("sent by a student")
            << floatstream(R"({"cmd":"floatPreviewList","seats":"S2"})", R"("msg_sender":"S2",)")
            << QStringList{"u9"} << QStringList();
    QTest::newRow("a student as actor")
            << floatstream(R"({"cmd":"floatPreviewList","seats":"S2"})", R"("actorId":"S2",)")
            << QStringList{"u9"} << QStringList();
}

void tst_UpplatformListManager::floatstreamList()
{
    QFETCH(QString, message);
    m_manager->changUpPlatform("u9", true);

    m_room->receive(message);

    QTEST(onStage(), "onStage");
    QTEST(geometryRequests(), "requests");
}

void tst_UpplatformListManager::listedStudentsOnlyBeforeAnyTeacherJoin()
{
    QCOMPARE(m_manager->teacherVersion(), QStringLiteral("2"));
    QVERIFY(!m_manager->isUpPlatForm("u1"));
    m_room->receive(floatstream(R"({"cmd":"floatPreviewList","seats":"u1"})"));
    QVERIFY(m_manager->isUpPlatForm("u1"));
    QVERIFY(!m_manager->isUpPlatForm("u3"));
}

void tst_UpplatformListManager::teacherVersionPutsEveryoneOnStage()
{
    m_manager->changUpPlatform("u1", true);
    Q_EMIT m_room->im.signal_teacherJoined(join(kTeacher, "teacher", "1.0"));
    QCOMPARE(m_manager->teacherVersion(), QStringLiteral("1.0"));
    // The join empties the list, yet everyone counts as on stage.
    QVERIFY(m_manager->onStageIds().isEmpty());
    QVERIFY(m_manager->isUpPlatForm("u3"));
    QVERIFY(geometryRequests().isEmpty());

    // The acknowledgement asks for the geometry of every seat stream.
    Q_EMIT m_room->im.signal_teacherJoinedAck(join(kTeacher, "teacher", "1.0"));
    QCOMPARE(geometryRequests(),
             (QStringList{"u1 1 stream-u1 S1 -> T1", "u3 3 stream-u3 S1 -> T1"}));

    // A later client version counts the list again, and keeps it.
    m_manager->changUpPlatform("u1", true);
    Q_EMIT m_room->im.signal_teacherJoinedAck(join(kTeacher, "teacher", "2"));
    QCOMPARE(onStage(), QStringList{"u1"});
    QVERIFY(!m_manager->isUpPlatForm("u3"));
    QCOMPARE(geometryRequests().size(), 2);
}

void tst_UpplatformListManager::teacherMessagesFromSomeoneElseAreIgnored()
{
    m_manager->changUpPlatform("u1", true);
    Q_EMIT m_room->im.signal_teacherJoined(join("S2", "teacher", "1.0"));
    Q_EMIT m_room->im.signal_teacherJoinedAck(join("S2", "teacher", "1"));
    QCOMPARE(m_manager->teacherVersion(), QStringLiteral("2"));
    QCOMPARE(onStage(), QStringList{"u1"});
    QVERIFY(geometryRequests().isEmpty());

    // Nor does a student who says it is the teacher take the list away.
    Q_EMIT m_room->im.signal_userLeft(leave("S2", "teacher"));
    QCOMPARE(onStage(), QStringList{"u1"});
}

void tst_UpplatformListManager::leavingUsers()
{
    m_room->receive(floatstream(R"({"cmd":"floatPreviewList","seats":"u1,u3"})"));
    Q_EMIT m_room->im.signal_userLeft(leave("u3", "student"));
    QCOMPARE(onStage(), QStringList{"u1"});
    Q_EMIT m_room->im.signal_userLeft(leave(kTeacher, "teacher"));
    QVERIFY(onStage().isEmpty());
}

void tst_UpplatformListManager::changUpPlatform()
{
    m_manager->changUpPlatform("u1", true);
    m_manager->changUpPlatform("u2", true);
    m_manager->changUpPlatform("u1", false);
    m_manager->changUpPlatform("u7", false);
    QCOMPARE(onStage(), QStringList{"u2"});
}

void tst_UpplatformListManager::resetAndEnter()
{
    const QString list = floatstream(R"({"cmd":"floatPreviewList","seats":"u1"})");
    m_manager->changUpPlatform("u3", true);
    m_manager->reset();
    QVERIFY(onStage().isEmpty());
    m_room->receive(list);
    Q_EMIT m_room->im.signal_teacherJoined(join(kTeacher, "teacher", "1.0"));
    QVERIFY(onStage().isEmpty());
    QCOMPARE(m_manager->teacherVersion(), QStringLiteral("2"));

    // Entered twice, it still hears each message once.
    m_manager->enter();
    m_manager->enter();
    m_room->receive(list);
    QCOMPARE(onStage(), QStringList{"u1"});
    QCOMPARE(geometryRequests().size(), 1);

    // A new engine's stream session is followed after the next enter.
    auto next = std::make_unique<DefaultStreamSession>();
    StreamContext::streamSession = next.get();
    m_manager->enter();
    m_room->receive(floatstream(R"({"cmd":"floatPreviewList","seats":"u3"})"));
    QCOMPARE(onStage(), QStringList{"u1"});
    next->processReceivedMessage(floatstream(R"({"cmd":"floatPreviewList","seats":"u3"})"));
    QCOMPARE(onStage(), QStringList{"u3"});
    StreamContext::streamSession = &m_room->stream;
}

void tst_UpplatformListManager::largeClassIsIdle()
{
    m_manager.reset();
    m_context->appMode = AppModeLargeClass;
    m_manager = std::make_unique<UpplatformListManager>(m_entries);
    m_manager->enter();
    m_manager->changUpPlatform("u1", true);
    m_room->receive(floatstream(R"({"cmd":"floatPreviewList","seats":"u3"})"));
    Q_EMIT m_room->im.signal_teacherJoined(join(kTeacher, "teacher", "1.0"));
    QVERIFY(m_manager->onStageIds().isEmpty());
    QVERIFY(!m_manager->isUpPlatForm("u1"));
    QCOMPARE(m_manager->teacherVersion(), QStringLiteral("2"));
}

void tst_UpplatformListManager::finishedClassAsksForNoGeometry()
{
    m_context->currentClass->status = 3;
    m_room->receive(floatstream(R"({"cmd":"floatPreviewList","seats":"u1"})"));
    QCOMPARE(onStage(), QStringList{"u1"});
    QVERIFY(geometryRequests().isEmpty());
}

QTEST_GUILESS_MAIN(tst_UpplatformListManager)
#include "tst_upplatformlistmanager.moc"
