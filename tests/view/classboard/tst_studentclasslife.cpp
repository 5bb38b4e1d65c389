#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/defaulttimersession.h"
#include "boardprobe.h"
#include "businessreplies.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/handsuphandler.h"
#include "controller/joinstatehandler.h"
#include "controller/studentclasscontroller.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "profile.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/animationbutton.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/scribbleviews/scribbleframe.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kTeacher = QStringLiteral("t1");
const QString kRoom = QStringLiteral("c1");

// A join (or acknowledgement) as a participant's client sends it.
QString joinText(const QString &actorId, const QString &actorType, const QString &sender = {})
{
    QJsonObject message{{"api", "join"},
                        {"actorId", actorId},
                        {"actorName", "Tess"},
                        {"actorType", actorType},
                        {"clientType", "mac"},
                        {"version", 160}};
    if (!sender.isEmpty())
        message.insert("msg_sender", sender);
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QString leaveText(const QString &actorId)
{
    return QStringLiteral(R"({"api":"leave","actorId":"%1","actorType":"teacher"})").arg(actorId);
}

} // namespace

// The student board with the members the tests read.
using TestStudentBoard = StudentBoardProbe<>;

class tst_StudentClassLife : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void joiningAnOngoingClassMutesTheMicrophone_data();
    void joiningAnOngoingClassMutesTheMicrophone();
    void teachersDecisionDuringTheJoinStays_data();
    void teachersDecisionDuringTheJoinStays();
    void teachersLaterDecisionIsShown();
    void statusShowsItsMaskAndButtons_data();
    void statusShowsItsMaskAndButtons();
    void scribblingBeforeClassOpensABlankPage();
    void absentTeacherMasksAfterTenSeconds_data();
    void absentTeacherMasksAfterTenSeconds();
    void teacherPresenceCountsOnlyFromTheClassTeacher_data();
    void teacherPresenceCountsOnlyFromTheClassTeacher();
    void teacherLeavingAnOngoingClassMasksIt();
    void startAndEndAreFollowed();
    void teacherChangeEntersAgainUnlessLeaving();
    void networkLossWithdrawsTheCoursewareRight();
    void resumedNetworkAsksForTheTeacherTimer();
    void resumedLargeClassReadsTheStatus_data();
    void resumedLargeClassReadsTheStatus();
    void unknownCommandToast_data();
    void unknownCommandToast();
    void leavingLowersTheHand();
    void largeClassStaysMaskedUntilTheStreamShows();
    void classEndKeepsTheDocumentsOfARunningClass_data();
    void classEndKeepsTheDocumentsOfARunningClass();

private:
    void setClass(int status, int appMode);
    TestStudentBoard *makeBoard();
    // The text over the content area; empty when nothing masks it.
    QString maskText() const;
    bool isMasked() const;
    // Runs the events until a timer of ms (already scaled) started now has fired.
    void passTime(int ms);

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    TestStudentBoard *m_board = nullptr;
    int m_serverStatus = 0; // the server's 0 waiting .. 3 expired
    QString m_serverTeacher = kTeacher;
    // Runs as the server answers the class status, while the join waits.
    std::function<void()> m_whileStatusIsAsked;
};

void tst_StudentClassLife::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    m_loopback.server().route(
            QStringLiteral("/quillmoor/class/info"), [this](const HttpServer::Request &) {
                if (m_whileStatusIsAsked)
                    m_whileStatusIsAsked();
                const QJsonObject data{{"id", kRoom},
                                       {"room_id", kRoom},
                                       {"status", m_serverStatus},
                                       {"teacher_id", m_serverTeacher}};
                const QJsonObject reply{{"status", "ok"},
                                        {"message", ""},
                                        {"time", "2026-03-02 09:00:00"},
                                        {"data", data}};
                return BusinessReplies::response(
                        QJsonDocument(reply).toJson(QJsonDocument::Compact), 200, 0);
            });
    // Students of a one-to-N class draw, and may before class; those of a
    // small class draw only once it runs.
    const QString profile = QStringLiteral("studentclasslife-profile.ini");
    TestEnvironment::writeResource(profile, R"({"1vsN": {"control": {"scribble": "enabled"}},
        "smallClass": {"control": {"scribble": "enabled",
                                   "studentScribbleBeforeClass": "disabled"}}})");
    m_loopback.reset()->setParameter(QStringLiteral("profile"), profile);
    Profile::instance();
    DefaultTimerSession::initialize();
}

void tst_StudentClassLife::init()
{
    m_serverStatus = 0;
    m_serverTeacher = kTeacher;
    m_context = m_loopback.reset();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"student","token":"tok"})"));
    m_context->classController = new StudentClassController(m_context);
    setClass(1, AppMode1vsN);
    m_room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("me"), QStringLiteral("student"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
}

void tst_StudentClassLife::cleanup()
{
    m_whileStatusIsAsked = {};
    JoinStateHandler::instance()->reset();
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_board = nullptr;
    m_room.reset();
}

void tst_StudentClassLife::setClass(int status, int appMode)
{
    delete m_context->currentClass;
    m_context->currentClass
            = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1","teacher_name":"Tess"})"));
    m_context->currentClass->setParent(m_context);
    m_context->currentClass->status = status;
    m_context->currentClass->teacherId = kTeacher;
    // After the record: a new record applies its own scenario's mode.
    m_context->appMode = appMode;
    m_serverStatus = status - 1;
}

TestStudentBoard *tst_StudentClassLife::makeBoard()
{
    m_board = new TestStudentBoard(m_window.get());
    m_board->setTimeScale(0.001);
    m_board->setup();
    m_board->resize(800, 600);
    m_window->show();
    return m_board;
}

QString tst_StudentClassLife::maskText() const
{
    auto *label = m_board->findChild<QLabel *>(QStringLiteral("contentMaskLabel"));
    return label && !label->isHidden() && !label->parentWidget()->isHidden() ? label->text()
                                                                             : QString();
}

bool tst_StudentClassLife::isMasked() const
{
    auto *mask = m_board->findChild<QWidget *>(QStringLiteral("contentMaskFrame"));
    return mask && !mask->isHidden();
}

void tst_StudentClassLife::passTime(int ms)
{
    // Timers fire in the order they are due: one due later than the board's
    // has fired only after the board's.
    bool passed = false;
    QTimer::singleShot(ms, m_board, [&passed] { passed = true; });
    QTRY_VERIFY(passed);
}

void tst_StudentClassLife::joiningAnOngoingClassMutesTheMicrophone_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QString>("contextMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("muted");
    QTest::newRow("1vsN ongoing") << 2 << QString() << QString() << 2 << true;
    QTest::newRow("1vsN waiting") << 2 << QString() << QString() << 1 << false;
    QTest::newRow("small ongoing") << 4 << "smallClass" << QString() << 2 << true;
    QTest::newRow("small waiting") << 4 << "smallClass" << QString() << 1 << false;
    QTest::newRow("small partial") << 4 << "partial" << QString() << 2 << false;
    QTest::newRow("small super") << 4 << "super" << QString() << 2 << false;
    QTest::newRow("large group") << 4 << QString() << "largeGroupClass" << 2 << false;
    QTest::newRow("1vs1") << 1 << QString() << QString() << 2 << false;
    QTest::newRow("large class") << 3 << QString() << QString() << 2 << false;
}

void tst_StudentClassLife::joiningAnOngoingClassMutesTheMicrophone()
{
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(QString, contextMode);
    QFETCH(int, status);
    QFETCH(bool, muted);
    setClass(status, appMode);
    m_context->setParameter(QStringLiteral("smallClassMode"), smallClassMode);
    m_context->smallClassMode = contextMode;
    makeBoard();
    DeviceController *devices = m_context->classController->getDeviceController();
    QSignalSpy mutes(devices, &DeviceController::signal_audioMuted);

    // The status comes from the server as the room is joined.
    QVERIFY(m_board->joinClassRoom(kRoom));

    QCOMPARE(m_context->currentClass->status, status);
    QCOMPARE(devices->isAudioMuted(QStringLiteral("me")), muted);
    QCOMPARE(mutes.count(), muted ? 1 : 0);
}

void tst_StudentClassLife::teachersDecisionDuringTheJoinStays_data()
{
    QTest::addColumn<bool>("muted");
    QTest::newRow("let speak") << false;
    QTest::newRow("muted") << true;
}

// The teacher answers a student's entry with its decision on the
// student's microphone; on a rejoin that answer can come while the join
// still waits for the class status. It is newer than muting on entry, so
// it stays: a student the teacher lets speak is not left muted (both sides
// showed its microphone crossed out although it was heard).
void tst_StudentClassLife::teachersDecisionDuringTheJoinStays()
{
    QFETCH(bool, muted);
    setClass(2, AppMode1vsN);
    makeBoard();
    DeviceController *devices = m_context->classController->getDeviceController();
    devices->listenToStreamSession(&m_room->stream);
    bool answered = false;
    m_whileStatusIsAsked = [&] {
        const QJsonObject decision{{"api", "muteAudio"},
                                   {"actorId", "me"},
                                   {"muted", muted ? 1 : 0},
                                   {"forAll", 0},
                                   {"msg_sender", kTeacher}};
        m_room->receive(QString::fromUtf8(QJsonDocument(decision).toJson(QJsonDocument::Compact)));
        answered = true;
    };

    QVERIFY(m_board->joinClassRoom(kRoom));

    QVERIFY(answered);
    QCOMPARE(m_context->currentClass->status, 2);
    QCOMPARE(devices->isAudioMuted(QStringLiteral("me")), muted);
}

// Entering an ongoing class mutes; the teacher's answer that lets the
// student speak comes after it, as it mostly does. The change is in the
// class: the own seat and the others are told the microphone works again
// (they kept showing it crossed out).
void tst_StudentClassLife::teachersLaterDecisionIsShown()
{
    setClass(2, AppMode1vsN);
    makeBoard();
    DeviceController *devices = m_context->classController->getDeviceController();
    devices->listenToStreamSession(&m_room->stream);
    QVERIFY(m_board->joinClassRoom(kRoom));
    QVERIFY(devices->isAudioMuted(QStringLiteral("me")));
    QSignalSpy told(devices, &DeviceController::signal_streamDeviceStatusUpdated);

    const QJsonObject decision{{"api", "muteAudio"},
                               {"actorId", "me"},
                               {"muted", 0},
                               {"forAll", 0},
                               {"msg_sender", kTeacher}};
    m_room->receive(QString::fromUtf8(QJsonDocument(decision).toJson(QJsonDocument::Compact)));

    QVERIFY(!devices->isAudioMuted(QStringLiteral("me")));
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.first().value(0).toString(), QStringLiteral("me"));
    QCOMPARE(told.first().value(1).value<StreamType>(), StreamType_Audio);
    // No longer muted: what the device is (this machine may have none).
    QCOMPARE(told.first().value(2).value<StreamDeviceStatus>(),
             devices->getMicrophoneStatus(QString()));
    QVERIFY(devices->getMicrophoneStatus(QString()) != StreamDeviceStatus_Muted);
}

void tst_StudentClassLife::statusShowsItsMaskAndButtons_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("buttons");
    // A small class lets nobody draw before class: the waiting mask shows.
    QTest::newRow("waiting") << 1 << "welcomeToClassRoom" << true;
    QTest::newRow("ongoing") << 2 << "welcomeToClassRoom" << true;
    QTest::newRow("finished") << 3 << "classOver" << false;
    QTest::newRow("expired") << 4 << "classexpirehint" << false;
}

void tst_StudentClassLife::statusShowsItsMaskAndButtons()
{
    QFETCH(int, status);
    QFETCH(QString, key);
    QFETCH(bool, buttons);
    setClass(status, AppModeSmallClass);
    makeBoard();

    QVERIFY(m_board->joinClassRoom(kRoom));

    QCOMPARE(m_board->m_contentStateKey, key);
    QCOMPARE(maskText(), UISettings::soleInstance()->getString(key));
    QVERIFY(m_board->m_studentChatButton);
    QCOMPARE(m_board->m_studentChatButton->isVisible(), buttons);
    QCOMPARE(m_board->m_studentSaveBlackboardButton->isVisible(), buttons);
    QVERIFY(!m_board->m_handsUpButton->isVisible());
}

void tst_StudentClassLife::scribblingBeforeClassOpensABlankPage()
{
    setClass(1, AppMode1vsN);
    makeBoard();
    QVERIFY(m_board->joinClassRoom(kRoom));

    // The profile leaves the switch out: scribbling before class is on.
    QCOMPARE(m_board->m_mainContent, 2);
    QCOMPARE(maskText(), QString());
    QVERIFY(m_board->findChild<ScribbleFrame *>()->isVisible());
}

void tst_StudentClassLife::absentTeacherMasksAfterTenSeconds_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("teacherMessage"); // "join", "ack" or none
    QTest::addColumn<QString>("key");
    QTest::newRow("no teacher") << 2 << QString() << "teacherOutofClassRoom";
    QTest::newRow("teacher joined") << 2 << "join"
                                    << "onGoing_teacherJoined";
    QTest::newRow("teacher acknowledged") << 2 << "ack"
                                          << "onGoing_teacherJoined";
    QTest::newRow("waiting class") << 1 << QString() << "welcomeToClassRoom";
}

void tst_StudentClassLife::absentTeacherMasksAfterTenSeconds()
{
    QFETCH(int, status);
    QFETCH(QString, teacherMessage);
    QFETCH(QString, key);
    setClass(status, AppModeSmallClass);
    makeBoard();
    QVERIFY(m_board->joinClassRoom(kRoom));
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("welcomeToClassRoom"));

    if (teacherMessage == QLatin1String("join"))
        Q_EMIT m_room->im.signal_userJoined(joinText(kTeacher, "teacher"));
    else if (teacherMessage == QLatin1String("ack"))
        Q_EMIT m_room->im.signal_userJoinedAck(joinText(kTeacher, "teacher"));
    passTime(20); // the board's 10 s are 10 ms here

    QCOMPARE(m_board->m_contentStateKey, key);
    const bool masked = key != QLatin1String("onGoing_teacherJoined");
    QCOMPARE(maskText(), masked ? UISettings::soleInstance()->getString(key) : QString());
    QCOMPARE(m_board->m_handsUpButton->isVisible(), !masked);
}

void tst_StudentClassLife::teacherPresenceCountsOnlyFromTheClassTeacher_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ack");
    QTest::addColumn<QString>("teacherId");
    QTest::addColumn<int>("serverRequests");
    QTest::newRow("class teacher") << joinText(kTeacher, "teacher") << false << kTeacher << 0;
    QTest::newRow("class teacher ack") << joinText(kTeacher, "teacher") << true << kTeacher << 0;
    QTest::newRow("sent by another")
            << joinText(kTeacher, "teacher", QStringLiteral("s9")) << false << QString() << 0;
    QTest::newRow("student calling itself teacher")
            << joinText(QStringLiteral("s9"), "teacher") << false << QString() << 1;
    QTest::newRow("ack of a student calling itself teacher")
            << joinText(QStringLiteral("s9"), "teacher") << true << QString() << 1;
    QTest::newRow("a student") << joinText(QStringLiteral("s9"), "student") << false << QString()
                               << 0;
}

void tst_StudentClassLife::teacherPresenceCountsOnlyFromTheClassTeacher()
{
    QFETCH(QString, message);
    QFETCH(bool, ack);
    QFETCH(QString, teacherId);
    QFETCH(int, serverRequests);
    setClass(2, AppMode1vsN);
    makeBoard();
    QVERIFY(m_board->joinClassRoom(kRoom));
    m_loopback.server().clearRequests();
    QSignalSpy left(m_board, &ClassBoard::signal_leave);

    if (ack)
        Q_EMIT m_room->im.signal_userJoinedAck(message);
    else
        Q_EMIT m_room->im.signal_userJoined(message);
    passTime(20);

    QCOMPARE(m_board->m_teacherId, teacherId);
    QCOMPARE(m_context->currentClass->teacherId, kTeacher);
    QCOMPARE(m_board->m_contentStateKey,
             teacherId.isEmpty() ? QStringLiteral("teacherOutofClassRoom")
                                 : QStringLiteral("onGoing_teacherJoined"));
    QCOMPARE(m_loopback.server().requests(QStringLiteral("/quillmoor/class/info")).size(),
             serverRequests);
    QCOMPARE(left.count(), 0);
}

void tst_StudentClassLife::teacherLeavingAnOngoingClassMasksIt()
{
    setClass(2, AppMode1vsN);
    makeBoard();
    QVERIFY(m_board->joinClassRoom(kRoom));
    Q_EMIT m_room->im.signal_userJoined(joinText(kTeacher, "teacher"));
    QCOMPARE(maskText(), QString());
    QVERIFY(m_board->m_handsUpButton->isVisible());

    // Someone else leaving changes nothing.
    Q_EMIT m_room->im.signal_userLeft(leaveText(QStringLiteral("s9")));
    QCOMPARE(m_board->m_teacherId, kTeacher);

    Q_EMIT m_room->im.signal_userLeft(leaveText(kTeacher));
    QVERIFY(m_board->m_teacherId.isEmpty());
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("teacherOutofClassRoom"));
    QCOMPARE(maskText(), UISettings::soleInstance()->getString("teacherOutofClassRoom"));
    QVERIFY(!m_board->m_handsUpButton->isVisible());
    QVERIFY(!m_context->classController->getTeacherJoined());
}

void tst_StudentClassLife::startAndEndAreFollowed()
{
    setClass(1, AppModeSmallClass);
    makeBoard();
    QVERIFY(m_board->joinClassRoom(kRoom));
    Q_EMIT m_room->im.signal_userJoined(joinText(kTeacher, "teacher"));
    QCOMPARE(maskText(), UISettings::soleInstance()->getString("welcomeToClassRoom"));
    NotificationCenter *hub = NotificationCenter::instance();

    m_context->currentClass->status = 2;
    Q_EMIT hub->signal_classStarted(m_context->currentClass);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("onGoing_teacherJoined"));
    QCOMPARE(maskText(), QString());
    QVERIFY(m_board->m_handsUpButton->isVisible());
    QVERIFY(m_board->m_studentChatButton->isVisible());

    m_context->currentClass->status = 3;
    Q_EMIT hub->signal_classEnd(m_context->currentClass);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("classOver"));
    QCOMPARE(maskText(), UISettings::soleInstance()->getString("classOver"));
    QVERIFY(!m_board->m_studentChatButton->isVisible());
    QVERIFY(!m_board->m_studentSaveBlackboardButton->isVisible());
    QVERIFY(!m_board->m_handsUpButton->isVisible());
}

void tst_StudentClassLife::teacherChangeEntersAgainUnlessLeaving()
{
    setClass(2, AppMode1vsN);
    makeBoard();
    QVERIFY(m_board->joinClassRoom(kRoom));
    QSignalSpy left(m_board, &ClassBoard::signal_leave);

    // The server names the new teacher: the student enters the class again.
    m_serverTeacher = QStringLiteral("t2");
    Q_EMIT m_room->im.signal_userJoined(joinText(QStringLiteral("t2"), "teacher"));
    QCOMPARE(m_context->currentClass->teacherId, QStringLiteral("t2"));
    QTRY_COMPARE(left.count(), 1);
    QCOMPARE(left.first().at(1).value<eLeaveFrom>(), eLeaveFromTeacherChanged);

    // While leaving, a teacher change starts no second leave.
    m_board->onTeacherIdChanged();
    QCOMPARE(left.count(), 1);
}

void tst_StudentClassLife::networkLossWithdrawsTheCoursewareRight()
{
    setClass(2, AppMode1vsN);
    makeBoard();
    UserState *self = UserManager::soleInstance->getUserState(QStringLiteral("me"));
    self->setAuthorizeCoursware(true);
    QSignalSpy rights(self, &UserState::signal_userAuthorizedCoursware);
    NotificationCenter *hub = NotificationCenter::instance();

    Q_EMIT hub->signal_networkStateChanged(false);
    QVERIFY(!self->getAuthorizeCoursware());
    QCOMPARE(rights.count(), 1);
    QCOMPARE(rights.first(), (QVariantList{"me", false}));

    // Still offline: nothing is announced again.
    self->setAuthorizeCoursware(true);
    Q_EMIT hub->signal_networkStateChanged(false);
    QVERIFY(self->getAuthorizeCoursware());
    QCOMPARE(rights.count(), 1);
}

void tst_StudentClassLife::resumedNetworkAsksForTheTeacherTimer()
{
    setClass(2, AppMode1vsN);
    makeBoard();
    QVERIFY(m_board->joinClassRoom(kRoom));
    m_room->im.messages.clear();

    Q_EMIT NotificationCenter::instance()->signal_networkReconnected();
    Q_EMIT NotificationCenter::instance()->signal_networkReconnected();

    // One connection however often the room was joined: one request a return.
    QStringList targets;
    for (const LoopbackImSession::Message &sent : m_room->im.messages) {
        if (sent.message.contains(QLatin1String("reqsyncstate")))
            targets << sent.target;
    }
    QCOMPARE(targets, (QStringList{kTeacher, kTeacher}));
}

void tst_StudentClassLife::resumedLargeClassReadsTheStatus_data()
{
    QTest::addColumn<int>("serverStatus");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("starts");
    QTest::newRow("started meanwhile") << 1 << 2 << 1;
    QTest::newRow("still waiting") << 0 << 1 << 0;
}

void tst_StudentClassLife::resumedLargeClassReadsTheStatus()
{
    QFETCH(int, serverStatus);
    QFETCH(int, status);
    QFETCH(int, starts);
    setClass(1, AppModeLargeClass);
    makeBoard();
    QVERIFY(m_board->joinClassRoom(kRoom));
    QSignalSpy started(NotificationCenter::instance(), &NotificationCenter::signal_classStarted);
    m_loopback.server().clearRequests();
    LogCapture log;

    m_serverStatus = serverStatus;
    Q_EMIT NotificationCenter::instance()->signal_networkReconnected();

    QVERIFY(log.contains("--current class is waiting, get class status"));
    QCOMPARE(m_loopback.server().requests(QStringLiteral("/quillmoor/class/info")).size(), 1);
    QCOMPARE(m_context->currentClass->status, status);
    QCOMPARE(started.count(), starts);
}

void tst_StudentClassLife::unknownCommandToast_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("name");
    const QString both = QStringLiteral(
            R"({"api":"quiz2","command":{"CHName":"抢答","ENName":"<b>Quiz</b>"}})");
    QTest::newRow("english") << "en" << both << "<b>Quiz</b>";
    QTest::newRow("chinese") << "ch" << both << "抢答";
    QTest::newRow("command as text") << "en"
                                     << R"({"api":"quiz2","command":"{\"ENName\":\"Quiz\"}"})"
                                     << "Quiz";
    QTest::newRow("no name") << "en"
                             << R"({"api":"quiz2","command":{"cmd":"open"}})" << QString();
    QTest::newRow("other language only")
            << "en"
            << R"({"api":"quiz2","command":{"CHName":"抢答"}})" << QString();
    QTest::newRow("no command") << "en"
                                << R"({"api":"quiz2"})" << QString();
    QTest::newRow("not json") << "en"
                              << R"({"api":)" << QString();
}

void tst_StudentClassLife::unknownCommandToast()
{
    QFETCH(QString, language);
    QFETCH(QString, message);
    QFETCH(QString, name);
    m_context->setParameter(QStringLiteral("language"), language);
    makeBoard();
    ToastTipManager *toasts = ToastTipManager::instance();

    Q_EMIT m_room->im.signal_onRecievedUnKnownCmd(QStringLiteral("quiz2"), message);

    const QList<int> shown = toasts->shownToastIds();
    if (name.isEmpty()) {
        QVERIFY(shown.isEmpty());
        QVERIFY(m_room->im.messages.isEmpty());
        return;
    }
    QCOMPARE(shown.size(), 1);
    auto *label = toasts->toastWidget(shown.first())->findChild<QLabel *>();
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), UISettings::soleInstance()->getString("toast_unknowunmsg").arg(name));
    QVERIFY(m_room->im.messages.isEmpty());
}

void tst_StudentClassLife::leavingLowersTheHand()
{
    setClass(2, AppMode1vsN);
    makeBoard();
    QVERIFY(m_board->joinClassRoom(kRoom));
    m_board->m_handsUpHandler = std::make_unique<HandsUpHandler>(0);
    m_board->m_handsUpHandler->press();
    UserState *self = UserManager::soleInstance->getUserState(QStringLiteral("me"));
    QVERIFY(self->isHandup());

    m_board->exitClassRoom(eLeaveFromHeaderBar);
    QVERIFY(!m_board->m_handsUpHandler || !m_board->m_handsUpHandler->isRaised());
    QVERIFY(!self->isHandup());
}

void tst_StudentClassLife::largeClassStaysMaskedUntilTheStreamShows()
{
    setClass(2, AppModeLargeClass);
    makeBoard();
    QVERIFY(m_board->joinClassRoom(kRoom));
    QSignalSpy largeMasks(NotificationCenter::instance(),
                          &NotificationCenter::signal_largeClassMask);

    // The teacher's join alone shows no stream yet.
    Q_EMIT m_room->im.signal_userJoined(joinText(kTeacher, "teacher"));
    QCOMPARE(m_board->m_teacherId, kTeacher);
    QVERIFY(isMasked());

    // Offline, the teacher's mask; back online, the stream is awaited again.
    NotificationCenter *hub = NotificationCenter::instance();
    Q_EMIT hub->signal_TeacherOffLine();
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("teacherOutofClassRoom"));
    QCOMPARE(maskText(), UISettings::soleInstance()->getString("teacherOutofClassRoom"));
    Q_EMIT hub->signal_TeacherJoin();
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("largeClassStreamAdded"));
    QVERIFY(isMasked());
    QVERIFY(largeMasks.isEmpty());

    // The first decoded frame lifts the mask, and it stays lifted.
    m_board->m_contentStateKey = QStringLiteral("firstVideoFrameDecoded");
    m_board->unmaskContentFrame();
    QVERIFY(!isMasked());
    QCOMPARE(largeMasks.count(), 1);
    QCOMPARE(largeMasks.first().first().toString(), QString());
    Q_EMIT hub->signal_classStatusUpdated(m_context->currentClass);
    QVERIFY(!isMasked());
}

void tst_StudentClassLife::classEndKeepsTheDocumentsOfARunningClass_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("documents");
    QTest::newRow("finished") << 3 << 0;
    QTest::newRow("still running") << 2 << 2;
}

void tst_StudentClassLife::classEndKeepsTheDocumentsOfARunningClass()
{
    QFETCH(int, status);
    QFETCH(int, documents);
    setClass(2, AppMode1vsN);
    makeBoard();
    QVERIFY(m_board->joinClassRoom(kRoom));
    for (const char *id : {"d1", "d2"})
        m_board->m_slideAdapters.insert(QLatin1String(id), QSharedPointer<SlideAdapter>::create());
    m_board->m_currentDocAdapter = m_board->m_slideAdapters.value(QStringLiteral("d1")).data();

    m_context->currentClass->status = status;
    Q_EMIT NotificationCenter::instance()->signal_classEnd(m_context->currentClass);

    QCOMPARE(m_board->m_slideAdapters.size(), documents);
    QVERIFY(!m_board->m_currentDocAdapter);
}

QTEST_MAIN(tst_StudentClassLife)
#include "tst_studentclasslife.moc"
