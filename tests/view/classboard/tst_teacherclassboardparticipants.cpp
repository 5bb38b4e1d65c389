#include "boardprobe.h"
#include "businessreplies.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "view/classboard/playerentry.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

const QString kChangePath = QStringLiteral("/service/changeStreamService");

// A student's join (or answer to the teacher's join) as its client sends it.
QString studentJoin(const QString &service, const QString &supported)
{
    const QJsonObject message{{"api", "join"},
                              {"actorId", "s1"},
                              {"actorName", "Sam"},
                              {"actorType", "student"},
                              {"clientType", "mac"},
                              {"version", 160},
                              {"streamService", service},
                              {"supportStreamServices", supported}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QString studentLeave()
{
    return QStringLiteral(R"({"api":"leave","actorId":"s1","actorType":"student"})");
}

// The student's camera stream announced in the class.
QString studentStream()
{
    const QJsonObject message{{"api", "addStream"},
                              {"roomId", "c1"},
                              {"actorId", "s1"},
                              {"actorName", "Sam"},
                              {"actorType", "student"},
                              {"streamUrl", "c1_s1_cam"},
                              {"streamType", "3"},
                              {"playMode", "2"},
                              {"streamService", "zego"}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

} // namespace

using ParticipantsTeacherBoard = TeacherBoardProbe<>;

class tst_TeacherClassBoardParticipants : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void studentEngineMatching_data();
    void studentEngineMatching();
    void joinAndLeaveInASuperClass();
    void largeClassJoinSkipsTheEngine();
    void coHostStreamGate_data();
    void coHostStreamGate();
    void partialClassRelaysGrantedSeats_data();
    void partialClassRelaysGrantedSeats();
    void cameraClosesAreCountedWhenAsked();
    void lineChoiceAsksTheServerOnce();

private:
    LoopbackContext m_loopback;
    StreamRoomWindow m_roomWindow;
    ParticipantsTeacherBoard *m_board = nullptr;
};

void tst_TeacherClassBoardParticipants::initTestCase()
{
    qRegisterMetaType<StreamType>("StreamType");
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    // The server keeps the class where it is: no leave follows a request.
    m_loopback.server().route(kChangePath, [](const HttpServer::Request &) {
        return BusinessReplies::response(R"({"status":1,"data":{"stream_name":""}})", 200);
    });
}

void tst_TeacherClassBoardParticipants::init()
{
    QVERIFY(m_roomWindow.open(m_loopback, QStringLiteral("teacher")));
    m_board = m_roomWindow.addBoard<ParticipantsTeacherBoard>();
}

void tst_TeacherClassBoardParticipants::cleanup()
{
    m_board = nullptr;
    QVERIFY(m_roomWindow.close());
}

void tst_TeacherClassBoardParticipants::studentEngineMatching_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("supported");
    QTest::addColumn<QString>("student");
    QTest::addColumn<int>("sinceEntering");
    QTest::addColumn<bool>("isAck");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("tip");
    QTest::addColumn<QString>("asked");

    const int oneToN = AppMode1vsN;
    const QString all = QStringLiteral("trtc;zego;rtc;qx");
    // The teacher runs "trtc".
    QTest::newRow("late join on zego")
            << oneToN << all << "zego" << 60001 << false << true << true << "zego";
    QTest::newRow("exactly a minute in")
            << oneToN << all << "zego" << 60000 << false << true << false << QString();
    QTest::newRow("late answer") << oneToN << all << "zego" << 600000 << true << true << false
                                 << QString();
    QTest::newRow("late join on another engine")
            << oneToN << all << "qx" << 60001 << false << true << false << QString();
    QTest::newRow("student on the teacher's engine")
            << oneToN << all << "trtc" << 60001 << false << true << false << QString();
    QTest::newRow("no engine named, empty list")
            << oneToN << ""
            << "" << 60001 << false << true << false << QString();
    QTest::newRow("teacher's engine unsupported") << int(AppModeSmallClass) << "qx;zego"
                                                  << "zego" << 0 << false << false << false << "qx";
    QTest::newRow("unknown engine passed through") << oneToN << "agx"
                                                   << "agx" << 0 << true << false << false << "agx";
    QTest::newRow("nothing in common") << oneToN << "agx"
                                       << "zego" << 0 << false << true << false << QString();
    QTest::newRow("large class never matches")
            << int(AppModeLargeClass) << "qx;zego"
            << "zego" << 60001 << false << true << false << QString();
}

void tst_TeacherClassBoardParticipants::studentEngineMatching()
{
    QFETCH(int, appMode);
    QFETCH(QString, supported);
    QFETCH(QString, student);
    QFETCH(int, sinceEntering);
    QFETCH(bool, isAck);
    QFETCH(bool, goesOn);
    QFETCH(bool, tip);
    QFETCH(QString, asked);
    m_roomWindow.context->appMode = appMode;
    m_roomWindow.context->streamService = QStringLiteral("trtc");
    m_board->setRoomClock([sinceEntering] { return sinceEntering; });
    DialogAnswerer dialogs;

    QCOMPARE(m_board->matchStudentStreamService(studentJoin(student, supported), isAck), goesOn);
    QCOMPARE(dialogs.count(), tip ? 1 : 0);
    if (tip)
        QCOMPARE(dialogs.texts().constFirst(),
                 QStringLiteral("Sam is in another line, Switching lines is necessary"));
    // A change the board asks for is forced: it holds off any other until
    // the server answers.
    QCOMPARE(m_roomWindow.context->classController->isChangingStreamSdk(), !asked.isEmpty());
    if (!asked.isEmpty()) {
        QTRY_COMPARE(m_loopback.server().requests(kChangePath).size(), 1);
        const HttpServer::Request request = m_loopback.server().requests(kChangePath).constFirst();
        QCOMPARE(request.formField("stream_name"), asked.toUtf8());
        QCOMPARE(request.formField("force"), QByteArray("1"));
        QTRY_VERIFY(!m_roomWindow.context->classController->isChangingStreamSdk());
    }
}

void tst_TeacherClassBoardParticipants::joinAndLeaveInASuperClass()
{
    m_roomWindow.context->appMode = AppModeSmallClass;
    m_roomWindow.context->setParameter(QStringLiteral("smallClassMode"), QStringLiteral("super"));
    DeviceController *devices = m_roomWindow.context->classController->getDeviceController();

    const User *joined = m_board->userJoined(studentJoin("zego", "trtc;zego;rtc;qx"));
    QVERIFY(joined);
    QCOMPARE(joined->id, QStringLiteral("s1"));
    UserState *state = UserManager::soleInstance->getUserState(QStringLiteral("s1"));
    QVERIFY(state->isOnline() && state->isJoined());
    // The newcomer's microphone is muted and its client told so, also by
    // the mute state the teacher re-sends to every student who joins.
    QTRY_COMPARE(m_roomWindow.room->sent(QStringLiteral("muteAudio")).size(), 2);
    for (const QJsonObject &mute : m_roomWindow.room->sent(QStringLiteral("muteAudio"))) {
        QCOMPARE(mute.value("actorId").toVariant().toString(), QStringLiteral("s1"));
        QCOMPARE(mute.value("muted").toVariant().toInt(), 1);
    }
    QVERIFY(devices->isAudioMuted(QStringLiteral("s1")));

    // A student the teacher had granted a stream loses it with the leave.
    m_board->m_authorizedStreams.insert(QStringLiteral("s1"), StreamType_Video);
    QCOMPARE(m_board->userLeft(studentLeave()), QStringLiteral("s1"));
    QVERIFY(!state->isOnline() && !state->isJoined());
    QVERIFY(devices->isAudioMuted(QStringLiteral("s1")));
}

void tst_TeacherClassBoardParticipants::largeClassJoinSkipsTheEngine()
{
    m_roomWindow.context->appMode = AppModeLargeClass;
    m_roomWindow.context->currentClass->status = 1;

    // A student who cannot run the teacher's engine joins all the same.
    const User *joined = m_board->userJoined(studentJoin("agx", "agx"));
    QVERIFY(joined);
    QVERIFY(!m_roomWindow.context->classController->isChangingStreamSdk());
    QVERIFY(UserManager::soleInstance->getUserState(QStringLiteral("s1"))->isJoined());
    QVERIFY(m_roomWindow.room->sent(QStringLiteral("muteAudio")).isEmpty());
}

void tst_TeacherClassBoardParticipants::coHostStreamGate_data()
{
    QTest::addColumn<bool>("coHostClass");
    QTest::addColumn<bool>("coHost");
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<bool>("played");
    QTest::addColumn<int>("acceptedType");

    QTest::newRow("the co-host") << true << true << "" << true << 3;
    QTest::newRow("co-host link cancelled") << true << false << "" << false << 0;
    QTest::newRow("backup mixed stream") << true << false << "true" << true << 0;
    QTest::newRow("class without co-hosts") << false << false << "" << true << 0;
}

void tst_TeacherClassBoardParticipants::coHostStreamGate()
{
    QFETCH(bool, coHostClass);
    QFETCH(bool, coHost);
    QFETCH(QString, backupMixStream);
    QFETCH(bool, played);
    QFETCH(int, acceptedType);
    m_roomWindow.context->appMode = AppModeLargeClass;
    m_roomWindow.context->currentClass->needLianMai = coHostClass;
    m_roomWindow.context->setParameter(QStringLiteral("backupMixStream"), backupMixStream);
    if (coHost)
        m_board->m_authorizedStreams.insert(QStringLiteral("s1"),
                                            StreamType(StreamType_Video | StreamType_Audio));
    QSignalSpy accepted(NotificationCenter::instance(),
                        &NotificationCenter::signal_userStreamAuthorizationAccept);

    m_board->streamAdded(studentStream());
    QCOMPARE(m_board->m_playerEntries.size(), played ? 1 : 0);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.constFirst().at(0).toString(), QStringLiteral("s1"));
    QCOMPARE(int(accepted.constFirst().at(1).value<StreamType>()), acceptedType);
    // A refused stream is revoked with its student.
    const QList<QJsonObject> revokes = m_roomWindow.room->sent(QStringLiteral("authorizeStream"));
    QCOMPARE(revokes.size(), played ? 0 : 1);
    if (!played) {
        QCOMPARE(revokes.constFirst().value("actorId").toString(), QStringLiteral("s1"));
        QCOMPARE(revokes.constFirst().value("streamType").toInt(), 0);
    }
    // The co-host's stream is mixed with the teacher's for the viewers.
    const bool mixed = coHost && coHostClass;
    QCOMPARE(m_board->m_mixStreamIds,
             mixed ? QStringList{QStringLiteral("c1_s1_cam")} : QStringList());
    QCOMPARE(m_roomWindow.context->classController->isLianMai(), mixed);
}

void tst_TeacherClassBoardParticipants::partialClassRelaysGrantedSeats_data()
{
    QTest::addColumn<bool>("granted");

    QTest::newRow("granted seat") << true;
    QTest::newRow("seat without a grant") << false;
}

void tst_TeacherClassBoardParticipants::partialClassRelaysGrantedSeats()
{
    QFETCH(bool, granted);
    m_roomWindow.context->appMode = AppModeSmallClass;
    m_roomWindow.context->setParameter(QStringLiteral("smallClassMode"), QStringLiteral("partial"));
    if (granted)
        m_board->m_authorizedStreams.insert(QStringLiteral("s1"),
                                            StreamType(StreamType_Video | StreamType_Audio));
    QSignalSpy accepted(NotificationCenter::instance(),
                        &NotificationCenter::signal_userStreamAuthorizationAccept);

    // The teacher plays the seat and, when granted, shows it to everybody.
    m_board->streamAdded(studentStream());
    QCOMPARE(m_board->m_playerEntries.size(), 1);
    const QList<QJsonObject> relayed = m_roomWindow.room->sent(QStringLiteral("addStream"));
    QCOMPARE(relayed.size(), granted ? 1 : 0);
    if (granted) {
        QCOMPARE(relayed.constFirst().value("actorId").toString(), QStringLiteral("s1"));
        QCOMPARE(relayed.constFirst().value("streamUrl").toString(), QStringLiteral("c1_s1_cam"));
    }
    QCOMPARE(accepted.constLast().at(1).value<StreamType>(),
             granted ? StreamType(StreamType_Video | StreamType_Audio) : StreamType_None);

    // So are the seat's device states.
    m_board->streamDeviceStatusUpdated(QStringLiteral(
            R"({"actorId":"s1","streamUrl":"c1_s1_cam","streamType":2,"status":2})"));
    QCOMPARE(m_roomWindow.room->sent(QStringLiteral("updateStreamDeviceStatus")).size(),
             granted ? 1 : 0);

    // The seat's end ends its relay and its grant.
    m_board->streamRemoved(QStringLiteral(R"({"api":"removeStream","streamUrl":"c1_s1_cam"})"));
    QVERIFY(m_board->m_playerEntries.isEmpty());
    QCOMPARE(m_roomWindow.room->sent(QStringLiteral("removeStream")).size(), granted ? 1 : 0);
    QVERIFY(!m_board->m_authorizedStreams.contains(QStringLiteral("s1")));
    QCOMPARE(accepted.constLast().at(1).value<StreamType>(), StreamType_None);
}

void tst_TeacherClassBoardParticipants::cameraClosesAreCountedWhenAsked()
{
    m_board->slot_TeacherCammeraToggle(false);
    QCOMPARE(m_board->m_cameraCloseCount, 0);
    m_board->m_countCameraClose = true;
    m_board->slot_TeacherCammeraToggle(false);
    m_board->slot_TeacherCammeraToggle(true);
    m_board->slot_TeacherCammeraToggle(false);
    QCOMPARE(m_board->m_cameraCloseCount, 2);
}

// A line chosen in the header bar's pop-up reaches the teacher's board once,
// so the server is asked once for it.
void tst_TeacherClassBoardParticipants::lineChoiceAsksTheServerOnce()
{
    m_roomWindow.context->streamService = QStringLiteral("trtc");
    const int before = m_loopback.server().requests(kChangePath).size();
    LogCapture logs;

    emit NotificationCenter::instance()->signal_changeStreamService(QStringLiteral("trtc"),
                                                                    QStringLiteral("zego"));
    QCOMPARE(logs.count(QStringLiteral("doChangeStreamSdk: trtc -> zego")), 1);
    QTRY_COMPARE(m_loopback.server().requests(kChangePath).size(), before + 1);
    QCOMPARE(m_loopback.server().requests(kChangePath).constLast().formField("stream_name"),
             QByteArray("zego"));
}

QTEST_MAIN(tst_TeacherClassBoardParticipants)
#include "tst_teacherclassboardparticipants.moc"
