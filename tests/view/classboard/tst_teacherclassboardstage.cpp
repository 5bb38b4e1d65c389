#include "adapter/imsession/imsession.h"
#include "boardprobe.h"
#include "businessreplies.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/streamtalkerwatch.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/largeclassstudentinfo.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "view/classboard/playerentry.h"
#include "view/classboard/streamtalktracker.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/lianmaipreviewframe.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoholder.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QJsonObject>
#include <QLabel>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

constexpr StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

QString textOf(const QJsonObject &message, const char *key)
{
    return message.value(QLatin1String(key)).toVariant().toString();
}

int numberOf(const QJsonObject &message, const char *key)
{
    return message.value(QLatin1String(key)).toVariant().toInt();
}

// The (actor, type, prompt) of every "authorizeStream" sent, in order.
QStringList grantsOf(const QList<QJsonObject> &messages)
{
    QStringList grants;
    for (const QJsonObject &message : messages)
        grants << QStringLiteral("%1:%2:%3")
                          .arg(textOf(message, "actorId"),
                               textOf(message, "streamType"),
                               textOf(message, "prompt"));
    return grants;
}

} // namespace

// A seat container whose students can float: the strip has a seat for every
// id in seated, refuses the ids in refused and floats on request.
class StageSeats : public ActorsPreviewFrame
{
public:
    using ActorsPreviewFrame::ActorsPreviewFrame;

    PreviewVideoHolder *getFloatActorPreview(const QString &userId, StreamType type) const override
    {
        return type == kCamera ? m_floating.value(userId) : nullptr;
    }
    PreviewFrame *getPreviewFrameByID(const QString &userId) const override
    {
        return seated.contains(userId) ? m_seat : nullptr;
    }
    bool upToPlatformOK(const User *user, bool) override
    {
        checked << user->id;
        return !refused.contains(user->id);
    }
    FloatPreviewFrame *changePreviewToFloat(const QString &userId, StreamType type) override
    {
        floated << userId;
        m_floating.insert(
                userId,
                new PreviewVideoHolder(nullptr, VideoSourceNone, nullptr, m_seat, type, false));
        return m_floatFrame;
    }
    void changeFloatToPreview(const QString &userId, StreamType) override
    {
        delete m_floating.take(userId);
    }

    QSet<QString> seated;
    QSet<QString> refused;
    QStringList checked;
    QStringList floated;

private:
    PreviewFrame *m_seat = new PreviewFrame(this);
    FloatPreviewFrame *m_floatFrame = new FloatPreviewFrame(this);
    QMap<QString, PreviewVideoHolder *> m_floating;
};

using StageTeacherBoard = TeacherBoardProbe<>;

class tst_TeacherClassBoardStage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void seatingOneStudent_data();
    void seatingOneStudent();
    void groupSeatingStopsAtARefusal();
    void groupSeatingWhileSharing();
    void partialClassGrantsUpToEight();
    void partialClassGrantChanges_data();
    void partialClassGrantChanges();
    void coHostReplacesTheEarlierCoHost();
    void coHostInvitationPrompt_data();
    void coHostInvitationPrompt();
    void coHostGrantNeedsAnOngoingClassAndTheSwitch();
    void pendingTime_data();
    void pendingTime();
    void pendingTimeoutRevokes();
    void refusalFromTheInvitedStudent_data();
    void refusalFromTheInvitedStudent();
    void monitorAnswerEndsTheLink_data();
    void monitorAnswerEndsTheLink();
    void monitorSilenceEndsTheLink();
    void switchingInvitationsOff_data();
    void switchingInvitationsOff();
    void switchSentOncePerChange();
    void coHostPreviewGeometry();
    void memberDropOutTakesRightsAndHand();

private:
    User *addStudent(const QString &id, bool online);
    void playStudent(const QString &id);
    void enterLargeCoHostClass();

    LoopbackContext m_loopback;
    StreamRoomWindow m_roomWindow;
    StageTeacherBoard *m_board = nullptr;
    StageSeats *m_seats = nullptr;
};

void tst_TeacherClassBoardStage::initTestCase()
{
    qRegisterMetaType<StreamType>("StreamType");
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    m_loopback.server().route(
            QStringLiteral("/service/changeStreamService"), [](const HttpServer::Request &) {
                return BusinessReplies::response(R"({"status":1,"data":{"stream_name":""}})", 200);
            });
}

void tst_TeacherClassBoardStage::init()
{
    QVERIFY(m_roomWindow.open(m_loopback, QStringLiteral("teacher")));
    m_board = m_roomWindow.addBoard<StageTeacherBoard>();
    m_seats = new StageSeats(m_roomWindow.window.get());
    m_board->attachActorsPreviewFrame(m_seats, false);
    StreamTalkerMonitor::setRepingDelayScale(0.0);
}

void tst_TeacherClassBoardStage::cleanup()
{
    m_board = nullptr;
    m_seats = nullptr;
    QVERIFY(m_roomWindow.close());
    LargeClassStudentInfo::instance()->clearData();
}

User *tst_TeacherClassBoardStage::addStudent(const QString &id, bool online)
{
    User *user = ::addStudent(id, online);
    m_seats->seated.insert(id);
    return user;
}

// The teacher plays the student's camera.
void tst_TeacherClassBoardStage::playStudent(const QString &id)
{
    auto *entry = new PlayerEntry;
    entry->user = UserManager::soleInstance->getUser(id);
    entry->actorId = id;
    entry->actorType = QStringLiteral("student");
    entry->streamUrl = QStringLiteral("c1_%1_cam").arg(id);
    entry->streamType = kCamera;
    entry->playMode = StreamPlayMode_Seat;
    m_board->m_playerEntries << entry;
}

void tst_TeacherClassBoardStage::enterLargeCoHostClass()
{
    m_roomWindow.context->appMode = AppModeLargeClass;
    m_roomWindow.context->currentClass->needLianMai = true;
    m_roomWindow.context->classController->setStreamTalkEnabled(true);
    addStudent(QStringLiteral("a"), true);
    addStudent(QStringLiteral("b"), true);
}

void tst_TeacherClassBoardStage::seatingOneStudent_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("alreadyFloated");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("floats");

    QTest::newRow("online student") << "s1" << true << false << true << true;
    QTest::newRow("offline student") << "s1" << false << false << true << false;
    QTest::newRow("already floated") << "s1" << true << true << true << false;
    QTest::newRow("unknown user") << "nobody" << true << false << false << false;
}

void tst_TeacherClassBoardStage::seatingOneStudent()
{
    QFETCH(QString, userId);
    QFETCH(bool, online);
    QFETCH(bool, alreadyFloated);
    QFETCH(bool, result);
    QFETCH(bool, floats);
    addStudent(QStringLiteral("s1"), online);
    if (alreadyFloated)
        m_seats->changePreviewToFloat(QStringLiteral("s1"), kCamera);
    m_seats->floated.clear();
    ReportRecorder reports;

    QCOMPARE(m_board->seatUp(userId, true), result);
    QCOMPARE(m_seats->floated, floats ? QStringList{userId} : QStringList());
    // Only a seating that was tried is reported.
    QCOMPARE(reports.arguments("ReportKeyInfoWithParas").size(), floats ? 1 : 0);
    QCOMPARE(m_board->isSeatUp(QStringLiteral("s1")), floats || alreadyFloated);
}

void tst_TeacherClassBoardStage::groupSeatingStopsAtARefusal()
{
    m_roomWindow.context->appMode = AppModeSmallClass;
    for (const char *id : {"a", "b", "c"})
        addStudent(QLatin1String(id), true);
    m_seats->refused.insert(QStringLiteral("b"));

    QVERIFY(m_board->groupSeatUp({"a", "b", "c"}, true));
    QCOMPARE(m_seats->floated, QStringList{"a"});
    QVERIFY(!m_seats->checked.contains(QStringLiteral("c")));

    // Taking down a student not on stage succeeds without anything to do.
    QVERIFY(m_board->groupSeatUp({"c"}, false));
}

void tst_TeacherClassBoardStage::groupSeatingWhileSharing()
{
    addStudent(QStringLiteral("a"), true);
    m_board->m_isScreenSharing = true;
    DialogAnswerer dialogs;

    QVERIFY(!m_board->groupSeatUp({"a"}, true));
    QCOMPARE(dialogs.texts(),
             QStringList{QStringLiteral("Screen sharing, the podium function suspended.")});
    QVERIFY(m_seats->floated.isEmpty());
}

void tst_TeacherClassBoardStage::partialClassGrantsUpToEight()
{
    m_roomWindow.context->appMode = AppModeSmallClass;
    m_roomWindow.context->setParameter(QStringLiteral("smallClassMode"), QStringLiteral("partial"));
    for (int i = 0; i < 9; ++i) {
        addStudent(QStringLiteral("s%1").arg(i), true);
        playStudent(QStringLiteral("s%1").arg(i));
    }
    for (int i = 0; i < 8; ++i)
        m_board->controlUserStream(QStringLiteral("s%1").arg(i), kCamera);
    QCOMPARE(m_board->m_authorizedStreams.size(), 8);
    QVERIFY(!m_board->canAuthorizeStreamToUser(QStringLiteral("s8")));
    const int sentBefore = m_roomWindow.room->sent(QStringLiteral("authorizeStream")).size();
    QSignalSpy accepted(NotificationCenter::instance(),
                        &NotificationCenter::signal_userStreamAuthorizationAccept);
    DialogAnswerer dialogs;

    m_board->controlUserStream(QStringLiteral("s8"), kCamera);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Out of max student num(8)")});
    QCOMPARE(m_roomWindow.room->sent(QStringLiteral("authorizeStream")).size(), sentBefore);
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(accepted.constFirst().at(1).value<StreamType>(), StreamType_None);
    QVERIFY(!m_board->m_authorizedStreams.contains(QStringLiteral("s8")));

    // A student whose stream is not played is not granted at all.
    addStudent(QStringLiteral("quiet"), true);
    m_board->m_authorizedStreams.remove(QStringLiteral("s0"));
    m_board->controlUserStream(QStringLiteral("quiet"), kCamera);
    QVERIFY(!m_board->m_authorizedStreams.contains(QStringLiteral("quiet")));
}

void tst_TeacherClassBoardStage::partialClassGrantChanges_data()
{
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("stillGranted");
    QTest::addColumn<int>("announcedPlayMode");

    QTest::newRow("same type again revokes") << int(kCamera) << false << 0;
    QTest::newRow("none revokes") << int(StreamType_None) << false << 0;
    QTest::newRow("audio only changes the grant") << int(StreamType_Audio) << true << 3;
}

void tst_TeacherClassBoardStage::partialClassGrantChanges()
{
    QFETCH(int, second);
    QFETCH(bool, stillGranted);
    QFETCH(int, announcedPlayMode);
    m_roomWindow.context->appMode = AppModeSmallClass;
    m_roomWindow.context->setParameter(QStringLiteral("smallClassMode"), QStringLiteral("partial"));
    addStudent(QStringLiteral("s1"), true);
    playStudent(QStringLiteral("s1"));

    m_board->controlUserStream(QStringLiteral("s1"), kCamera);
    QList<QJsonObject> announced = m_roomWindow.room->sent(QStringLiteral("addStream"));
    QCOMPARE(announced.size(), 1);
    QCOMPARE(textOf(announced.constLast(), "actorId"), QStringLiteral("s1"));
    QCOMPARE(numberOf(announced.constLast(), "playMode"), 2);
    QCOMPARE(m_roomWindow.room->sent(QStringLiteral("updateStreamDeviceStatus")).size(), 2);

    m_board->controlUserStream(QStringLiteral("s1"), StreamType(second));
    QCOMPARE(m_board->m_authorizedStreams.contains(QStringLiteral("s1")), stillGranted);
    announced = m_roomWindow.room->sent(QStringLiteral("addStream"));
    const QStringList grants = grantsOf(m_roomWindow.room->sent(QStringLiteral("authorizeStream")));
    if (stillGranted) {
        QCOMPARE(announced.size(), 2);
        QCOMPARE(numberOf(announced.constLast(), "playMode"), announcedPlayMode);
        QCOMPARE(grants, (QStringList{"s1:3:0", "s1:2:0"}));
    } else {
        QCOMPARE(announced.size(), 1);
        QCOMPARE(m_roomWindow.room->sent(QStringLiteral("removeStream")).size(), 1);
        QCOMPARE(grants, (QStringList{"s1:3:0", "s1:0:0"}));
    }
}

void tst_TeacherClassBoardStage::coHostReplacesTheEarlierCoHost()
{
    enterLargeCoHostClass();
    m_board->controlUserStream(QStringLiteral("a"), kCamera);
    m_roomWindow.context->classController->setLianMai(true);
    QCOMPARE(m_board->m_streamTalkTracker->userId(), QStringLiteral("a"));
    QVERIFY(!m_board->canAuthorizeStreamToUser(QStringLiteral("b")));

    m_board->controlUserStream(QStringLiteral("b"), kCamera);
    QCOMPARE(grantsOf(m_roomWindow.room->sent(QStringLiteral("authorizeStream"))),
             (QStringList{"a:3:1", "a:0:0", "b:3:1"}));
    QVERIFY(!m_roomWindow.context->classController->isLianMai());
    QCOMPARE(m_board->m_authorizedStreams.keys(), QStringList{"b"});
    QCOMPARE(m_board->m_streamTalkTracker->userId(), QStringLiteral("b"));
    QVERIFY(shownToastTexts().contains(QStringLiteral("Waiting to accept the invitation")));
}

void tst_TeacherClassBoardStage::coHostInvitationPrompt_data()
{
    QTest::addColumn<bool>("handUp");
    QTest::addColumn<QString>("testLianMai");
    QTest::addColumn<QString>("prompt");

    QTest::newRow("asked") << false << ""
                           << "1";
    QTest::newRow("hand raised") << true << ""
                                 << "0";
    QTest::newRow("test link") << false << "true"
                               << "0";
}

void tst_TeacherClassBoardStage::coHostInvitationPrompt()
{
    QFETCH(bool, handUp);
    QFETCH(QString, testLianMai);
    QFETCH(QString, prompt);
    enterLargeCoHostClass();
    MemberNode member;
    member.uid = QStringLiteral("a");
    member.handup = handUp;
    LargeClassStudentInfo::instance()->addOnstudent(member);
    m_roomWindow.context->setParameter(QStringLiteral("testLianMai"), testLianMai);

    m_board->controlUserStream(QStringLiteral("a"), kCamera);
    QCOMPARE(grantsOf(m_roomWindow.room->sent(QStringLiteral("authorizeStream"))),
             QStringList{QStringLiteral("a:3:") + prompt});
    QVERIFY(shownToastTexts().contains(prompt == QLatin1String("1")
                                               ? QStringLiteral("Waiting to accept the invitation")
                                               : QStringLiteral("Creating video-chat")));
}

void tst_TeacherClassBoardStage::coHostGrantNeedsAnOngoingClassAndTheSwitch()
{
    enterLargeCoHostClass();
    m_roomWindow.context->currentClass->status = 1;
    DialogAnswerer dialogs;
    m_board->controlUserStream(QStringLiteral("a"), kCamera);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("the course is not ongoing")});

    m_roomWindow.context->currentClass->status = 2;
    m_roomWindow.context->classController->setStreamTalkEnabled(false);
    m_board->controlUserStream(QStringLiteral("a"), kCamera);
    QVERIFY(m_roomWindow.room->sent(QStringLiteral("authorizeStream")).isEmpty());
    QVERIFY(m_board->m_authorizedStreams.isEmpty());
    QCOMPARE(dialogs.count(), 1);
}

void tst_TeacherClassBoardStage::pendingTime_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("prompt");
    QTest::addColumn<int>("ms");

    QTest::newRow("prompt 20") << "lianMaiPromptTime"
                               << "20" << true << 22000;
    QTest::newRow("prompt 0") << "lianMaiPromptTime"
                              << "0" << true << 12000;
    QTest::newRow("prompt -5") << "lianMaiPromptTime"
                               << "-5" << true << 12000;
    QTest::newRow("prompt text") << "lianMaiPromptTime"
                                 << "soon" << true << 12000;
    QTest::newRow("connecting missing") << "lianMaiConnectingTime"
                                        << "" << false << 3000;
    QTest::newRow("connecting 4") << "lianMaiConnectingTime"
                                  << "4" << false << 6000;
}

void tst_TeacherClassBoardStage::pendingTime()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, prompt);
    QFETCH(int, ms);
    enterLargeCoHostClass();
    m_roomWindow.context->setParameter(key, value);
    m_roomWindow.context->setParameter(QStringLiteral("testLianMai"), prompt ? QString() : "true");

    m_board->controlUserStream(QStringLiteral("a"), kCamera);
    QVERIFY(m_board->m_streamTalkTracker);
    QCOMPARE(m_board->m_streamTalkTracker->intervalMs(), ms);
}

void tst_TeacherClassBoardStage::pendingTimeoutRevokes()
{
    enterLargeCoHostClass();
    m_board->setTimeScale(0.001);
    m_board->controlUserStream(QStringLiteral("a"), kCamera);

    QTRY_VERIFY_WITH_TIMEOUT(m_board->m_authorizedStreams.isEmpty(), 30000);
    QCOMPARE(grantsOf(m_roomWindow.room->sent(QStringLiteral("authorizeStream"))),
             (QStringList{"a:3:1", "a:0:0"}));
    QVERIFY(shownToastTexts().contains(QStringLiteral(
            "Timeout to wait the invited user to connect, have cancelled the video-chat.")));
    QVERIFY(!m_board->m_streamTalkTracker);
}

void tst_TeacherClassBoardStage::refusalFromTheInvitedStudent_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("toast");

    QTest::newRow("refused") << "a"
                             << "manual"
                             << "Student refused the invitation";
    QTest::newRow("busy") << "a"
                          << "busy"
                          << "Student refused the invitation";
    QTest::newRow("no microphone") << "a"
                                   << "notSupport"
                                   << "Student's microphone is not available";
    QTest::newRow("prompt ran out") << "a"
                                    << "timeout"
                                    << "invitation timeout";
    QTest::newRow("in another's name") << "b"
                                       << "manual" << QString();
}

void tst_TeacherClassBoardStage::refusalFromTheInvitedStudent()
{
    QFETCH(QString, sender);
    QFETCH(QString, reason);
    QFETCH(QString, toast);
    enterLargeCoHostClass();
    m_board->controlUserStream(QStringLiteral("a"), kCamera);
    QSignalSpy accepted(NotificationCenter::instance(),
                        &NotificationCenter::signal_userStreamAuthorizationAccept);

    m_roomWindow.room->receive(
            QStringLiteral(R"({"api":"rejectTalk","reason":"%1","actorId":"a",)"
                           R"("actorName":"Stu a","version":"1.0","msg_sender":"%2"})")
                    .arg(reason, sender));
    const bool counted = !toast.isEmpty();
    QCOMPARE(m_board->m_authorizedStreams.contains(QStringLiteral("a")), !counted);
    QCOMPARE(bool(m_board->m_streamTalkTracker), !counted);
    QCOMPARE(accepted.size(), counted ? 1 : 0);
    if (counted)
        QVERIFY(shownToastTexts().contains(toast));
    // No revocation follows a refusal: the student publishes nothing.
    QCOMPARE(m_roomWindow.room->sent(QStringLiteral("authorizeStream")).size(), 1);

    // The next grant invites the student again at once.
    if (counted) {
        m_board->controlUserStream(QStringLiteral("a"), kCamera);
        QCOMPARE(grantsOf(m_roomWindow.room->sent(QStringLiteral("authorizeStream"))),
                 (QStringList{"a:3:1", "a:3:1"}));
    }
}

void tst_TeacherClassBoardStage::monitorAnswerEndsTheLink_data()
{
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("ends");

    QTest::newRow("co-host stopped talking") << "a"
                                             << "a" << true;
    QTest::newRow("another user's answer") << "b"
                                           << "b" << false;
    QTest::newRow("answer in the co-host's name") << "a"
                                                  << "b" << false;
}

void tst_TeacherClassBoardStage::monitorAnswerEndsTheLink()
{
    QFETCH(QString, actor);
    QFETCH(QString, sender);
    QFETCH(bool, ends);
    enterLargeCoHostClass();
    m_board->controlUserStream(QStringLiteral("a"), kCamera);
    m_roomWindow.context->classController->setLianMai(true);
    m_board->startMonitorStreamTalker(QStringLiteral("a"));
    QCOMPARE(m_roomWindow.room->sent(QStringLiteral("pingStreamTalker")).size(), 1);

    m_roomWindow.room->receive(
            QStringLiteral(R"({"api":"streamTalkerAck","actorId":"%1","talking":0,)"
                           R"("version":"1.0","msg_sender":"%2"})")
                    .arg(actor, sender));
    QCOMPARE(m_board->m_authorizedStreams.isEmpty(), ends);
    QCOMPARE(m_roomWindow.context->classController->isLianMai(), !ends);
    QCOMPARE(bool(m_board->m_streamTalkerMonitor), !ends);
    QCOMPARE(grantsOf(m_roomWindow.room->sent(QStringLiteral("authorizeStream"))),
             (ends ? QStringList{"a:3:1", "a:0:0"} : QStringList{"a:3:1"}));
}

void tst_TeacherClassBoardStage::monitorSilenceEndsTheLink()
{
    enterLargeCoHostClass();
    m_board->controlUserStream(QStringLiteral("a"), kCamera);
    m_board->startMonitorStreamTalker(QStringLiteral("a"));
    ReportRecorder reports;

    for (int tick = 0; tick < 9; ++tick)
        m_board->m_streamTalkerMonitor->tick();
    QVERIFY(!m_board->m_authorizedStreams.isEmpty());
    m_board->m_streamTalkerMonitor->tick();

    QVERIFY(m_board->m_authorizedStreams.isEmpty());
    QVERIFY(!m_board->m_streamTalkerMonitor);
    QVERIFY(shownToastTexts().contains(
            QStringLiteral("The student has exception, so it's video-chat has been disconnected")));
    QCOMPARE(grantsOf(m_roomWindow.room->sent(QStringLiteral("authorizeStream"))),
             (QStringList{"a:3:1", "a:0:0"}));
    QVariantList ended;
    for (const QVariantList &call : reports.arguments("ReportUserOptWithParas")) {
        if (call.value(2).toString() == QLatin1String("end_lianmaiStu"))
            ended = call;
    }
    QVERIFY(!ended.isEmpty());
    QCOMPARE(ended.at(0).toString(), QStringLiteral("media"));
    QCOMPARE(ended.at(1).toString(), QStringLiteral("1012"));
    const auto params = ended.at(3).value<QMap<QString, QString>>();
    QCOMPARE(params.value("guestid"), QStringLiteral("a"));
    QCOMPARE(params.value("reason"), QStringLiteral("3"));
}

void tst_TeacherClassBoardStage::switchingInvitationsOff_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("revoked");

    // Two members are online.
    QTest::newRow("below the limit") << "3" << true;
    QTest::newRow("at the limit") << "2" << false;
    QTest::newRow("above the limit") << "1" << false;
    QTest::newRow("limit missing") << "" << false;
    QTest::newRow("limit not a number") << "many" << false;
}

void tst_TeacherClassBoardStage::switchingInvitationsOff()
{
    QFETCH(QString, limit);
    QFETCH(bool, revoked);
    enterLargeCoHostClass();
    for (const char *id : {"a", "b"}) {
        MemberNode member;
        member.uid = QLatin1String(id);
        LargeClassStudentInfo::instance()->addOnstudent(member);
    }
    m_roomWindow.context->setParameter(QStringLiteral("large_stop_connect_student"), limit);
    m_board->controlUserStream(QStringLiteral("a"), kCamera);

    m_board->onEnableStreamTalk(false);
    QVERIFY(!m_roomWindow.context->classController->isStreamTalkEnabled());
    QCOMPARE(m_board->m_authorizedStreams.isEmpty(), revoked);
    QCOMPARE(m_roomWindow.room->sent(QStringLiteral("authorizeStream")).size(), revoked ? 2 : 1);
}

void tst_TeacherClassBoardStage::switchSentOncePerChange()
{
    m_roomWindow.context->appMode = AppModeLargeClass;
    m_board->onEnableStreamTalk(true);
    m_board->onEnableStreamTalk(true);
    QList<QJsonObject> sent = m_roomWindow.room->sent(QStringLiteral("enableTalk"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(numberOf(sent.constFirst(), "enabled"), 1);
    m_board->onEnableStreamTalk(false);
    sent = m_roomWindow.room->sent(QStringLiteral("enableTalk"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(numberOf(sent.constLast(), "enabled"), 0);
}

void tst_TeacherClassBoardStage::coHostPreviewGeometry()
{
    User *student = addStudent(QStringLiteral("a"), true);
    QWidget *container = m_board->getLianMaiContainerWidget();
    QVERIFY(container);
    container->resize(1001, 600);

    m_board->addLianMaiPreview(student, nullptr, VideoSourceNone, kCamera);
    QVERIFY(m_board->m_lianMaiPreviewFrame);
    // A quarter of the container, fitted to a 240 x 180 picture in its rim.
    QCOMPARE(m_board->m_lianMaiPreviewFrame->size(), QSize(246, 186));
    // At the container's top left corner.
    QCOMPARE(m_board->m_lianMaiPreviewFrame->mapToGlobal(QPoint(0, 0)),
             container->mapToGlobal(QPoint(0, 0)));
}

void tst_TeacherClassBoardStage::memberDropOutTakesRightsAndHand()
{
    addStudent(QStringLiteral("s1"), true);
    UserState *state = UserManager::soleInstance->getUserState(QStringLiteral("s1"));
    state->setAuthorizeCoursware(true);
    QSignalSpy hands(ImSession::imSession, &ImSession::signal_onReceivedUserState);

    m_board->slotMemberOffline(QStringLiteral("s1"), false);
    QVERIFY(!state->isOnline());
    QVERIFY(!state->getAuthorizeCoursware());
    QCOMPARE(hands.size(), 1);
    QCOMPARE(hands.constFirst().at(0).toString(), QStringLiteral("s1"));
    QVERIFY(hands.constFirst().at(1).toString().contains(QStringLiteral("\"handup\"")));
}

QTEST_MAIN(tst_TeacherClassBoardStage)
#include "tst_teacherclassboardstage.moc"
