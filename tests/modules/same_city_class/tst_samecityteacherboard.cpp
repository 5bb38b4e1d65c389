#include "boardprobe.h"
#include "logcapture.h"
#include "samecityroom.h"
#include "uisupport.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "modules/large_group_class/groupmanager.h"
#include "modules/same_city_class/same_city_class_teacher_board.h"
#include "notificationcenter.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 30000;
const QString kRoom = QStringLiteral("900");
const QString kTeacher = QStringLiteral("T1");
const QString kStudent = QStringLiteral("S1");
const QString kLateStudent = QStringLiteral("S2");
const QString kLiveUrl = QStringLiteral("rtmp://127.0.0.1/live/900_main");
const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

QString joinOf(const QString &userId)
{
    const QJsonObject join{{"api", "join"},
                           {"actorId", userId},
                           {"actorName", userId.toLower()},
                           {"actorType", "student"},
                           {"groupId", "g1"},
                           {"groupName", "One"}};
    return QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact));
}

} // namespace

class CityTeacherBoard : public TeacherBoardProbe<SameCityClassTeacherBoard>
{
public:
    using TeacherBoardProbe::TeacherBoardProbe;

    PlayerAdapter *mainPlayer() const { return m_mainStreamPlayer; }
    bool mainStreamShown() const { return m_mainStreamInCoreVideo; }
    int mainContent() const { return m_mainContent; }
};

/*
 * The same-city teacher's main-stream switch over the real channel: this
 * process is the teacher's client on a real broker, a student is a channel
 * peer in a process of its own, and the main stream plays on the test
 * engine's live context.
 */
class tst_SameCityTeacherBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void switchReachesTheRoom();
    void joinerHearsTheState_data();
    void joinerHearsTheState();
    void startAnnouncesAStreamThatIsOn();
    void switchRefused_data();
    void switchRefused();
    void reenteringTurnsTheStreamOnAgain();
    void endBeforeTheScheduledEnd_data();
    void endBeforeTheScheduledEnd();

private:
    // The main-stream messages the student heard, parsed.
    QList<QJsonObject> heard(const QString &api) const;

    ClassEntry &classEntry() { return m_room.client().classEntry(); }

    SameCityRoom m_room;
    std::unique_ptr<MainWindow> m_window;
    CityTeacherBoard *m_board = nullptr;
};

ClassController *makeTeacherController(ClientContext *context)
{
    return new TeacherClassController(context);
}

void tst_SameCityTeacherBoard::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_room.start(kRoom,
                         {kTeacher, "Tess", "teacher"},
                         {kStudent, "Sam", "student"},
                         kTeacher,
                         kLiveUrl,
                         &makeTeacherController));
}

void tst_SameCityTeacherBoard::cleanupTestCase()
{
    m_room.stop();
}

void tst_SameCityTeacherBoard::init()
{
    ClassEntry &entry = classEntry();
    entry.roomId = kRoom;
    entry.status = 2;
    entry.startTime = kNow.addSecs(-600);
    entry.endTime = kNow.addSecs(1800);
    ClientContext::clientContext->classController->setLargeClassPlayUrl(kLiveUrl);
    ClientContext::clientContext->classController->setMainStreamLiving(entry.getClassId(), false);
    GroupManager::instance()->reset();
    // Tip dialogs show over the main window.
    m_window = std::make_unique<MainWindow>();
    m_window->resize(1280, 800);
    ToastTipManager::instance()->init(m_window.get());
    m_board = new CityTeacherBoard(m_window.get());
    m_board->setClock([] { return kNow; });
    m_board->setup();
    m_board->resize(1280, 760);
    m_board->showFullScreen();
}

void tst_SameCityTeacherBoard::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_board = nullptr;
    GroupManager::instance()->reset();
}

QList<QJsonObject> tst_SameCityTeacherBoard::heard(const QString &api) const
{
    QList<QJsonObject> messages;
    for (const QStringList &args : m_room.peer().argsOf("onReciveStream")) {
        const QJsonObject message = QJsonDocument::fromJson(args.value(1).toUtf8()).object();
        if (message.value("api").toString() == api)
            messages << message;
    }
    return messages;
}

void tst_SameCityTeacherBoard::switchReachesTheRoom()
{
    QPushButton *button = m_board->startButton();
    QVERIFY(button);
    QCOMPARE(button->objectName(), QStringLiteral("startButton"));
    QCOMPARE(button->text(), QStringLiteral("open stream"));
    QCOMPARE(button->geometry(), QRect(1280 - 100, 760 / 4, 100, 35));
    const int before = heard("streamctrl").size();

    button->click();
    QCOMPARE(button->text(), QStringLiteral("close stream"));
    QVERIFY(button->isEnabled());
    QVERIFY(m_board->isMainStreamOpen());
    QVERIFY(m_board->mainStreamShown());
    QVERIFY(m_board->mainPlayer()->isPlaying());
    QCOMPARE(m_board->mainContent(), 1);
    QVERIFY(ClientContext::clientContext->classController->isMainStreamLiving(
            classEntry().getClassId()));
    button->click();
    QCOMPARE(button->text(), QStringLiteral("open stream"));
    QVERIFY(!m_board->mainPlayer()->isPlaying());
    QCOMPARE(m_board->mainContent(), 2);

    QTRY_COMPARE_WITH_TIMEOUT(heard("streamctrl").size(), before + 2, kWaitMs);
    const QJsonObject on = heard("streamctrl").at(before);
    QCOMPARE(on.value("version").toString(), QStringLiteral("1.0"));
    QCOMPARE(on.value("command").toObject(),
             (QJsonObject{{"roomid", kRoom}, {"status", true}, {"userid", kTeacher}}));
    QCOMPARE(heard("streamctrl").at(before + 1).value("command").toObject(),
             (QJsonObject{{"roomid", kRoom}, {"status", false}, {"userid", kTeacher}}));
}

void tst_SameCityTeacherBoard::joinerHearsTheState_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("streamOn");

    QTest::newRow("waiting, stream off") << 1 << false;
    QTest::newRow("waiting, stream on") << 1 << true;
    QTest::newRow("ongoing, stream on") << 2 << true;
}

void tst_SameCityTeacherBoard::joinerHearsTheState()
{
    QFETCH(int, status);
    QFETCH(bool, streamOn);
    classEntry().status = status;
    if (streamOn)
        m_board->onSwitchStream();
    const int before = heard("streamsync").size();

    // Another user's join goes to that user alone; then the student's own.
    m_board->userJoined(joinOf(kLateStudent));
    m_board->userJoinedAck(joinOf(kStudent));

    QTRY_COMPARE_WITH_TIMEOUT(heard("streamsync").size(), before + 1, kWaitMs);
    const QJsonObject sync = heard("streamsync").constLast();
    QCOMPARE(sync.value("command").toObject(),
             (QJsonObject{{"actorId", kTeacher},
                          {"roomid", kRoom},
                          {"status", streamOn},
                          {"userid", kStudent}}));
}

void tst_SameCityTeacherBoard::startAnnouncesAStreamThatIsOn()
{
    ClassEntry &entry = classEntry();
    entry.status = 1;
    m_board->onSwitchStream();
    const int before = heard("streamsync").size();
    const int switches = heard("streamctrl").size();

    entry.status = 2;
    m_board->classStarted(&entry);
    QTRY_COMPARE_WITH_TIMEOUT(heard("streamsync").size(), before + 1, kWaitMs);
    QCOMPARE(heard("streamsync").constLast().value("command").toObject(),
             (QJsonObject{{"actorId", kTeacher},
                          {"roomid", kRoom},
                          {"status", true},
                          {"userid", kTeacher}}));
    QCOMPARE(heard("streamctrl").size(), switches + 1);

    // Leaving a running class with the stream on says so once more.
    m_board->exitClassRoom(eLeaveFromHeaderBar);
    QTRY_COMPARE_WITH_TIMEOUT(heard("streamsync").size(), before + 2, kWaitMs);
}

void tst_SameCityTeacherBoard::switchRefused_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<QString>("log");

    QTest::newRow("finished") << 3 << false << "cannot switch stream as wrong class status";
    QTest::newRow("expired") << 4 << false << "cannot switch stream as wrong class status";
    QTest::newRow("sharing the screen") << 2 << true << "cannot switch stream as sharing screen";
}

void tst_SameCityTeacherBoard::switchRefused()
{
    QFETCH(int, status);
    QFETCH(bool, sharing);
    QFETCH(QString, log);
    classEntry().status = status;
    ClassController *controller = ClientContext::clientContext->classController;
    controller->setScreenSharing(sharing);
    const int before = heard("streamctrl").size();
    LogCapture logs;

    m_board->startButton()->click();
    QVERIFY2(logs.contains(log), qPrintable(logs.messages().join('\n')));
    controller->setScreenSharing(false);
    QVERIFY(!m_board->isMainStreamOpen());
    QCOMPARE(m_board->startButton()->text(), QStringLiteral("open stream"));
    // A later switch of the same teacher is the first message heard.
    classEntry().status = 2;
    m_board->startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(heard("streamctrl").size(), before + 1, kWaitMs);
    QCOMPARE(heard("streamctrl").constLast().value("command").toObject().value("status"),
             QJsonValue(true));
}

void tst_SameCityTeacherBoard::reenteringTurnsTheStreamOnAgain()
{
    const QString classId = classEntry().getClassId();
    ClientContext::clientContext->classController->setMainStreamLiving(classId, true);
    const int before = heard("streamctrl").size();

    m_board->enteredStreamRoom(kRoom);
    QVERIFY(m_board->isMainStreamOpen());
    QVERIFY(m_board->mainPlayer()->isPlaying());
    QCOMPARE(m_board->startButton()->text(), QStringLiteral("close stream"));
    QTRY_COMPARE_WITH_TIMEOUT(heard("streamctrl").size(), before + 1, kWaitMs);

    // A reset turns it off without a word.
    m_board->reset();
    QVERIFY(!m_board->isMainStreamOpen());

    // The reset left the message room with the class; the next cases go on
    // in the room.
    QSignalSpy logins(MsgChannelManager::instance()->getSignalNotifier(),
                      &ChannelSignals::streamLogInSuccess);
    MsgChannelManager::instance()->enterRoom();
    QTRY_VERIFY_WITH_TIMEOUT(logins.count() > 0, kWaitMs);
}

void tst_SameCityTeacherBoard::endBeforeTheScheduledEnd_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("secondsToEnd");
    QTest::addColumn<int>("result");

    QTest::newRow("one second before the end") << 2 << 1 << 7;
    QTest::newRow("at the end") << 2 << 0 << 4;
    QTest::newRow("after the end") << 2 << -60 << 4;
    QTest::newRow("waiting, before the end") << 1 << 1800 << 4;
}

void tst_SameCityTeacherBoard::endBeforeTheScheduledEnd()
{
    QFETCH(int, status);
    QFETCH(int, secondsToEnd);
    QFETCH(int, result);
    ClassEntry &entry = classEntry();
    entry.status = status;
    entry.startTime = kNow.addSecs(-60);
    entry.endTime = kNow.addSecs(secondsToEnd);
    // The normal start and end confirmations are cancelled.
    DialogAnswerer answerer(DialogAnswerer::closeDialog());
    QSignalSpy results(NotificationCenter::instance(),
                       &NotificationCenter::signal_toggleClassResult);

    m_board->startClass();
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.constFirst().at(1).toInt(), result);
    QVERIFY(answerer.count() >= 1);
    QCOMPARE(answerer.texts().constFirst().contains(QStringLiteral("not finished")), result == 7);
    QCOMPARE(entry.status, status);
}

QTEST_MAIN(tst_SameCityTeacherBoard)
#include "tst_samecityteacherboard.moc"
