#include "adapter/recorderadapter/recordadapter.h"
#include "adapter/streamcontext.h"
#include "boardprobe.h"
#include "businessreplies.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "testengine.h"
#include "uisupport.h"
#include "userstatestore.h"
#include "utils/mac/machelper.h"
#include "view/autoLayoutView/autolayoutview.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/mainwindow.h"
#include "view/startclassview/startclasscenterview.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const char kToken[] = "tok-9f3a-secret";
const int kWaitMs = 15000;

// How the business server answers a class start or end.
enum class Reply { Ok, TooEarly, Refused, NotFound };

QString text(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

} // namespace

Q_DECLARE_METATYPE(Reply)

// The teacher board with the members the tests read and write.
class TeacherProbe : public TeacherBoardProbe<>
{
public:
    using TeacherBoardProbe::TeacherBoardProbe;
    using TeacherClassBoard::m_floatPreviewLayoutMode;

    // Delivers a tick of the board's timer with that id, as the event loop would.
    void tick(int timerId)
    {
        QTimerEvent event(timerId);
        timerEvent(&event);
    }
};

// A header bar that records the record indicator and names its start button.
class RecordingHeaderBar : public TestHeaderBar
{
public:
    using TestHeaderBar::TestHeaderBar;

    QPoint GetStartBtnPoint() const override { return QPoint(700, 20); }
    void updateRecordStatus(bool recording) override { recordStates << recording; }

    QList<bool> recordStates;
};

class tst_TeacherClassBoardLife : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void toggleResultCodes_data();
    void toggleResultCodes();
    void toggleWithoutClassSaysNothing();
    void toggleOnlyForTheClassTeacher();
    void lightweightFailureShowsItsHint_data();
    void lightweightFailureShowsItsHint();
    void screenRecordingPermission_data();
    void screenRecordingPermission();
    void startReminder_data();
    void startReminder();
    void startReminderClosesWhenTheClassGoesOn_data();
    void startReminderClosesWhenTheClassGoesOn();
    void chargingEndTimer_data();
    void chargingEndTimer();
    void chargingEndWaitsForTheSession();
    void chargingEndEndsTheClass_data();
    void chargingEndEndsTheClass();
    void chargingEndFollowsTheClass_data();
    void chargingEndFollowsTheClass();
    void joiningRefreshesTheToolBarButtons();
    void largeClassTakesTheRenderModeOfTheSettings_data();
    void largeClassTakesTheRenderModeOfTheSettings();
    void unfinishedClassSharesTheWorkingSpaceAndMakesTheLayoutSwitch_data();
    void unfinishedClassSharesTheWorkingSpaceAndMakesTheLayoutSwitch();
    void qxWatchReportsOncePerPeriod();
    void recordingFollowsTheRecorder();
    void lastEndedClassIsRemembered_data();
    void lastEndedClassIsRemembered();
    void classEndWhileLeavingKeepsToTheFirstSteps();
    void kickOffOfAnotherUserChangesNothing();
    void leftoverCoHostTalkIsClosed_data();
    void leftoverCoHostTalkIsClosed();
    void leavingSavesAndClosesTheTalk_data();
    void leavingSavesAndClosesTheTalk();
    void goingOfflineTakesTheCoursewareBack();
    void reconnectingTakesTheCoursewareBackFromEverybody();
    void centreStartButtonFliesIntoTheHeaderBar();

private:
    void setClass(int status, int appMode = AppMode1vsN);
    TeacherProbe *makeBoard();
    int lastToggleResult() const;
    QStringList analyticsEvents(QStringList *sdks = nullptr) const;
    QList<int> timerIntervals(int timerId) const;

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    std::unique_ptr<QSignalSpy> m_results;
    RecordingHeaderBar *m_headerBar = nullptr;
    TeacherProbe *m_board = nullptr;
    Reply m_reply = Reply::Ok;
};

void tst_TeacherClassBoardLife::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    HttpServer &server = m_loopback.server();
    const auto classAction = [this](int status) {
        return [this, status](const HttpServer::Request &) {
            QJsonObject reply{{"status", "ok"}, {"message", ""}, {"time", "2026-03-02 09:00:00"}};
            switch (m_reply) {
            case Reply::Ok:
                reply.insert("data", QJsonObject{{"status", status}});
                break;
            case Reply::TooEarly:
                reply = {{"status", "error"}, {"message", "lesson date > today"}};
                break;
            case Reply::Refused:
                reply = {{"status", "error"}, {"message", "refused"}};
                break;
            case Reply::NotFound:
                return BusinessReplies::response("not here", 404, 0);
            }
            return BusinessReplies::response(QJsonDocument(reply).toJson(QJsonDocument::Compact));
        };
    };
    // The server's statuses: 1 ongoing, 2 finished.
    server.route(QStringLiteral("/quillmoor/class/start"), classAction(1));
    server.route(QStringLiteral("/quillmoor/class/end"), classAction(2));
    server.route(QStringLiteral("/sa"), 200, "{}");
    ClientContext context;
    ClientContext::clientContext = &context;
    context.setParameter("metricpostServerUrl", server.url("/sa").toString());
    MetricpostManager::instance()->init();
    ClientContext::clientContext = nullptr;
    QVERIFY(UserStateStore::start());
}

void tst_TeacherClassBoardLife::cleanupTestCase()
{
    UserStateStore::stop();
}

void tst_TeacherClassBoardLife::init()
{
    m_reply = Reply::Ok;
    m_context = m_loopback.reset();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"T1","name":"Tess","type":"teacher","token":"%1"})")
                    .arg(QLatin1String(kToken)));
    m_context->classController = new TeacherClassController(m_context);
    m_context->runTimeState->setMsgChannelConnect(true);
    setClass(1);
    m_room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("T1"), QStringLiteral("teacher"));
    m_window = std::make_unique<MainWindow>();
    m_window->resize(1024, 700);
    ToastTipManager::instance()->init(m_window.get());
    m_results = std::make_unique<QSignalSpy>(NotificationCenter::instance(),
                                             &NotificationCenter::signal_toggleClassResult);
    machelper::overrideAuthorizationStatus(machelper::ScreenRecording, machelper::Authorized);
}

void tst_TeacherClassBoardLife::cleanup()
{
    machelper::overrideAuthorizationStatus(machelper::ScreenRecording, -1);
    m_results.reset();
    ToastTipManager::instance()->uninit();
    delete m_board;
    m_board = nullptr;
    m_headerBar = nullptr;
    m_window.reset();
    m_room.reset();
    m_loopback.server().clearRequests();
}

void tst_TeacherClassBoardLife::setClass(int status, int appMode)
{
    delete m_context->currentClass;
    m_context->currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"c1","roomid":"c1","title":"Algebra","teacher_id":"T1"})"));
    m_context->currentClass->setParent(m_context);
    m_context->currentClass->status = status;
    m_context->currentClass->initialStatus = status;
    m_context->appMode = appMode;
}

TeacherProbe *tst_TeacherClassBoardLife::makeBoard()
{
    m_board = new TeacherProbe(m_window.get());
    m_board->setup();
    m_headerBar = new RecordingHeaderBar(m_window.get());
    m_board->attachClassBoardHeaderBar(m_headerBar);
    return m_board;
}

int tst_TeacherClassBoardLife::lastToggleResult() const
{
    return m_results->isEmpty() ? 0 : m_results->constLast().at(1).toInt();
}

QStringList tst_TeacherClassBoardLife::analyticsEvents(QStringList *sdks) const
{
    QStringList names;
    const QList<HttpServer::Request> posts
            = const_cast<LoopbackContext &>(m_loopback).server().requests("/sa");
    for (const HttpServer::Request &request : posts) {
        const QJsonObject document = QJsonDocument::fromJson(request.body).object();
        for (const QJsonValue &value : document.value("events").toArray()) {
            const QJsonObject event = value.toObject();
            // Every main window announces the installation when it is made.
            if (event.value("event") == QLatin1String("PC_Installation"))
                continue;
            names << event.value("event").toString();
            if (sdks && event.value("properties").toObject().contains("sdk"))
                *sdks << event.value("properties").toObject().value("sdk").toString();
        }
    }
    return names;
}

QList<int> tst_TeacherClassBoardLife::timerIntervals(int timerId) const
{
    QList<int> intervals;
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(m_board);
    for (const QAbstractEventDispatcher::TimerInfo &timer : timers) {
        if (timer.timerId == timerId)
            intervals << timer.interval;
    }
    return intervals;
}

void tst_TeacherClassBoardLife::toggleResultCodes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("channel");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("statusAfter");
    QTest::addColumn<QStringList>("events");

    const QString start = text("confirmstartclassboxhint");
    const QString end = text("endclassboxhint");
    const QStringList determineStart{"PC_Start_Determine_Click"};
    const QStringList determineEnd{"PC_End_Determine_Click"};
    QTest::newRow("waiting, channel down")
            << 1 << false << true << Reply::Ok << 3 << QStringList{text("cannotstart")} << QString()
            << 1 << QStringList();
    QTest::newRow("ongoing, channel down")
            << 2 << false << true << Reply::Ok << 3 << QStringList{text("cannotend")} << QString()
            << 2 << QStringList();
    QTest::newRow("start declined") << 1 << true << false << Reply::Ok << 4 << QStringList{start}
                                    << QString() << 1 << QStringList{"PC_Start_Cancel_Click"};
    QTest::newRow("start too early")
            << 1 << true << true << Reply::TooEarly << 6
            << QStringList{start, text("coursestilearly")} << QString() << 1 << determineStart;
    QTest::newRow("start refused")
            << 1 << true << true << Reply::Refused << 5
            << QStringList{start, text("startclassfailed")} << QString() << 1 << determineStart;
    QTest::newRow("start unanswered")
            << 1 << true << true << Reply::NotFound << 5
            << QStringList{start, text("startclassfailed")} << QString() << 1 << determineStart;
    QTest::newRow("start") << 1 << true << true << Reply::Ok << 1 << QStringList{start}
                           << text("classStartedTip") << 2 << determineStart;
    QTest::newRow("end declined") << 2 << true << false << Reply::Ok << 4 << QStringList{end}
                                  << QString() << 2 << QStringList{"PC_End_Cancel_Click"};
    QTest::newRow("end refused") << 2 << true << true << Reply::Refused << 5
                                 << QStringList{end, text("endclassfailed")} << QString() << 2
                                 << determineEnd;
    QTest::newRow("end") << 2 << true << true << Reply::Ok << 2 << QStringList{end} << QString()
                         << 3 << determineEnd;
    QTest::newRow("finished") << 3 << true << true << Reply::Ok << 8 << QStringList() << QString()
                              << 3 << QStringList();
    QTest::newRow("expired") << 4 << true << true << Reply::Ok << 8 << QStringList() << QString()
                             << 4 << QStringList();
}

void tst_TeacherClassBoardLife::toggleResultCodes()
{
    QFETCH(int, status);
    QFETCH(bool, channel);
    QFETCH(bool, confirm);
    QFETCH(Reply, reply);
    QFETCH(int, code);
    QFETCH(QStringList, dialogs);
    QFETCH(QString, toast);
    QFETCH(int, statusAfter);
    QFETCH(QStringList, events);

    setClass(status);
    m_context->runTimeState->setMsgChannelConnect(channel);
    m_reply = reply;
    m_window->show();
    makeBoard();
    DialogAnswerer answerer;
    // The confirm box takes the answer; the tips after it are closed with OK.
    answerer.setAnswer([&answerer, confirm](QDialog *dialog) {
        const bool firstQuestion = answerer.count() == 1;
        DialogAnswerer::pressButton(firstQuestion && !confirm ? QStringLiteral("cancelButton")
                                                              : QStringLiteral("okButton"))(dialog);
    });
    LogCapture log;

    Q_EMIT m_headerBar->signal_toggleClass();

    QCOMPARE(m_results->count(), 1);
    QCOMPARE(m_results->constFirst().at(0).value<const ClassEntry *>(), m_context->currentClass);
    QCOMPARE(lastToggleResult(), code);
    QCOMPARE(answerer.texts(), dialogs);
    QCOMPARE(m_context->currentClass->status, statusAfter);
    if (!toast.isEmpty())
        QVERIFY(shownToastTexts().contains(toast));
    const bool asked = status <= 2 && channel && confirm;
    const QString action = status == 1 ? "/quillmoor/class/start" : "/quillmoor/class/end";
    QCOMPARE(m_loopback.server().requests(action).size(), asked ? 1 : 0);
    if (!events.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(analyticsEvents(), events, kWaitMs);
    // The confirmed start names the engine it starts on.
    QStringList sdks;
    analyticsEvents(&sdks);
    QCOMPARE(sdks.size(), events == QStringList{"PC_Start_Determine_Click"} ? 1 : 0);
    for (const QString &line : log.messages())
        QVERIFY2(!line.contains(QLatin1String(kToken)), qPrintable(line));
}

void tst_TeacherClassBoardLife::toggleWithoutClassSaysNothing()
{
    makeBoard();
    delete m_context->currentClass;
    m_context->currentClass = nullptr;
    DialogAnswerer answerer;
    LogCapture log;

    Q_EMIT m_headerBar->signal_toggleClass();

    QVERIFY(log.contains("-- class is null"));
    QCOMPARE(m_results->count(), 0);
    QCOMPARE(answerer.count(), 0);
}

void tst_TeacherClassBoardLife::toggleOnlyForTheClassTeacher()
{
    // Another teacher's class: this client may not start it.
    m_context->currentClass->teacherId = QStringLiteral("T2");
    makeBoard();
    DialogAnswerer answerer;

    Q_EMIT m_headerBar->signal_toggleClass();

    QCOMPARE(m_results->count(), 0);
    QCOMPARE(answerer.count(), 0);
    QVERIFY(m_loopback.server().requests("/quillmoor/class/start").isEmpty());
    QCOMPARE(m_context->currentClass->status, 1);
}

void tst_TeacherClassBoardLife::lightweightFailureShowsItsHint_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("ownClass");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("dialogs");

    QTest::newRow("start, with a hint")
            << true << true << "No room left" << QStringList{"No room left"};
    QTest::newRow("start, no hint")
            << true << true << QString() << QStringList{text("startclassfailed")};
    QTest::newRow("end, no hint") << false << true << QString()
                                  << QStringList{text("endclassfailed")};
    QTest::newRow("another class") << true << false << "No room left" << QStringList();
}

void tst_TeacherClassBoardLife::lightweightFailureShowsItsHint()
{
    QFETCH(bool, start);
    QFETCH(bool, ownClass);
    QFETCH(QString, hint);
    QFETCH(QStringList, dialogs);

    makeBoard();
    ClassEntry other(QStringLiteral(R"({"id":"c2","roomid":"c2"})"));
    const ClassEntry *entry = ownClass ? m_context->currentClass : &other;
    DialogAnswerer answerer;
    NotificationCenter *hub = NotificationCenter::instance();

    if (start)
        Q_EMIT hub->signal_startClassFailed(entry, hint);
    else
        Q_EMIT hub->signal_endClassFailed(entry, hint);

    QCOMPARE(answerer.texts(), dialogs);
    QCOMPARE(lastToggleResult(), ownClass ? 5 : 0);
}

void tst_TeacherClassBoardLife::screenRecordingPermission_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("openSettings");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("okText");

    const QString permission = text("screenRecordAuthHint");
    const QString start = text("confirmstartclassboxhint");
    QTest::newRow("one-to-N, open the settings")
            << int(AppMode1vsN) << true << QStringList{permission} << 4 << text("toOpen");
    QTest::newRow("one-to-N, start without")
            << int(AppMode1vsN) << false << QStringList{permission, start} << 1
            << text("confirmstartClass");
    // A large class never asks, nor names the start on the confirm button.
    QTest::newRow("large class") << int(AppModeLargeClass) << true << QStringList{start} << 1
                                 << QString();
}

void tst_TeacherClassBoardLife::screenRecordingPermission()
{
    QFETCH(int, appMode);
    QFETCH(bool, openSettings);
    QFETCH(QStringList, dialogs);
    QFETCH(int, code);
    QFETCH(QString, okText);

    machelper::overrideAuthorizationStatus(machelper::ScreenRecording, machelper::Denied);
    setClass(1, appMode);
    makeBoard();
    QString lastOkText;
    DialogAnswerer answerer;
    answerer.setAnswer([&](QDialog *dialog) {
        lastOkText = dialog->findChild<QPushButton *>("okButton")->text();
        const bool permissionBox = answerer.texts().constLast() == text("screenRecordAuthHint");
        DialogAnswerer::pressButton(permissionBox && !openSettings ? "cancelButton"
                                                                   : "okButton")(dialog);
    });

    Q_EMIT m_headerBar->signal_toggleClass();

    QCOMPARE(answerer.texts(), dialogs);
    QCOMPARE(lastToggleResult(), code);
    if (!okText.isEmpty())
        QCOMPARE(lastOkText, okText);
    else
        QVERIFY(lastOkText != text("confirmstartClass"));
    if (code == 4)
        QTRY_COMPARE_WITH_TIMEOUT(
                analyticsEvents(), QStringList{"PC_To_Set_Screen_Record"}, kWaitMs);
}

void tst_TeacherClassBoardLife::startReminder_data()
{
    QTest::addColumn<int>("secondsToStart");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("shown");

    QTest::newRow("half a minute ahead") << 30 << 1 << false;
    QTest::newRow("five seconds ahead") << 5 << 1 << true;
    QTest::newRow("start time passed") << -120 << 1 << true;
    QTest::newRow("already ongoing") << 5 << 2 << false;
    QTest::newRow("no start time") << int(INT_MIN) << 1 << false;
}

void tst_TeacherClassBoardLife::startReminder()
{
    QFETCH(int, secondsToStart);
    QFETCH(int, status);
    QFETCH(bool, shown);

    setClass(status);
    m_context->currentClass->startTime
            = secondsToStart == INT_MIN ? QDateTime()
                                        : QDateTime::currentDateTime().addSecs(secondsToStart);
    m_window->show();
    makeBoard();
    m_board->startSerializationThread();
    QVERIFY(m_board->m_serializationTimerId > 0);
    QCOMPARE(timerIntervals(m_board->m_serializationTimerId), QList<int>{2000});
    const QString hint = text("toStartClassHint");

    // Every tick looks again; the reminder shows once and stays.
    m_board->tick(m_board->m_serializationTimerId);
    const int firstId = m_board->m_startClassHintToastId;
    m_board->tick(m_board->m_serializationTimerId);

    QCOMPARE(shownToastTexts().count(hint), shown ? 1 : 0);
    QCOMPARE(firstId > 0, shown);
    QCOMPARE(m_board->m_startClassHintToastId, firstId);
    // The hint shows no button without a label.
    if (shown) {
        const QWidget *toast = ToastTipManager::instance()->toastWidget(firstId);
        QVERIFY(toast);
        for (const QAbstractButton *button : toast->findChildren<QAbstractButton *>())
            QVERIFY2(!button->isVisible() || !button->text().isEmpty() || !button->icon().isNull(),
                     qPrintable(button->objectName()));
    }
}

void tst_TeacherClassBoardLife::startReminderClosesWhenTheClassGoesOn_data()
{
    QTest::addColumn<bool>("started");
    QTest::newRow("class started") << true;
    QTest::newRow("unfinished class room joined") << false;
}

void tst_TeacherClassBoardLife::startReminderClosesWhenTheClassGoesOn()
{
    QFETCH(bool, started);

    m_context->currentClass->startTime = QDateTime::currentDateTime();
    m_window->show();
    makeBoard();
    m_board->startSerializationThread();
    m_board->tick(m_board->m_serializationTimerId);
    QCOMPARE(shownToastTexts().count(text("toStartClassHint")), 1);

    if (started) {
        m_context->currentClass->status = 2;
        Q_EMIT NotificationCenter::instance()->signal_classStarted(m_context->currentClass);
    } else {
        m_board->joinUnfinishedClassRoom();
    }

    QCOMPARE(m_board->m_startClassHintToastId, -1);
    QCOMPARE(shownToastTexts().count(text("toStartClassHint")), 0);
}

void tst_TeacherClassBoardLife::chargingEndTimer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("endInSeconds");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");

    QTest::newRow("end passed") << 2 << -60 << 1000 << 1000;
    QTest::newRow("end just now") << 2 << 0 << 1000 << 1000;
    QTest::newRow("end in a minute") << 2 << 60 << 50000 << 60000;
    // On a class that is not ongoing the old timer only goes.
    QTest::newRow("finished") << 3 << 60 << 0 << 0;
}

void tst_TeacherClassBoardLife::chargingEndTimer()
{
    QFETCH(int, status);
    QFETCH(int, endInSeconds);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);

    setClass(2);
    makeBoard();
    m_board->setChargingClassEntTime(QDateTime::currentDateTime().addSecs(3600));
    const int oldTimer = m_board->m_chargingClassEndTimerId;
    QVERIFY(oldTimer != 0);

    m_context->currentClass->status = status;
    m_board->setChargingClassEntTime(QDateTime::currentDateTime().addSecs(endInSeconds));

    QVERIFY(timerIntervals(oldTimer).isEmpty() || oldTimer == m_board->m_chargingClassEndTimerId);
    if (maxMs == 0) {
        QCOMPARE(m_board->m_chargingClassEndTimerId, 0);
        return;
    }
    const QList<int> intervals = timerIntervals(m_board->m_chargingClassEndTimerId);
    QCOMPARE(intervals.size(), 1);
    QVERIFY2(intervals.constFirst() >= minMs && intervals.constFirst() <= maxMs,
             qPrintable(QString::number(intervals.constFirst())));
}

void tst_TeacherClassBoardLife::chargingEndWaitsForTheSession()
{
    setClass(2);
    m_room->im.sessionStarted = false;
    makeBoard();
    DialogAnswerer answerer;
    LogCapture log;

    m_board->setChargingClassEntTime(QDateTime::currentDateTime().addSecs(-1));
    const int firstTimer = m_board->m_chargingClassEndTimerId;

    // The end comes after a second; without a running session it looks again in 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("wait 10s to check logout"), kWaitMs);
    QVERIFY(m_board->m_chargingClassEndTimerId != 0);
    QCOMPARE(timerIntervals(m_board->m_chargingClassEndTimerId), QList<int>{10000});
    QVERIFY(timerIntervals(firstTimer).isEmpty()
            || firstTimer == m_board->m_chargingClassEndTimerId);
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(m_context->currentClass->status, 2);
}

void tst_TeacherClassBoardLife::chargingEndEndsTheClass_data()
{
    QTest::addColumn<int>("leaveFrom");
    QTest::addColumn<int>("statusAfter");
    QTest::newRow("in class") << int(eLeaveFromNone) << 3;
    QTest::newRow("forced out by the server") << int(eLeaveFromForceExit) << 2;
}

void tst_TeacherClassBoardLife::chargingEndEndsTheClass()
{
    QFETCH(int, leaveFrom);
    QFETCH(int, statusAfter);

    setClass(2);
    m_room->im.sessionStarted = true;
    m_room->im.inclassOpen = true;
    makeBoard();
    DialogAnswerer answerer;
    m_board->setChargingClassEntTime(QDateTime::currentDateTime().addSecs(-1));
    m_board->m_leaveFrom = leaveFrom;

    QTRY_COMPARE_WITH_TIMEOUT(answerer.count(), 1, kWaitMs);
    // The count-down box: the seconds left in its text, no cancel button.
    QCOMPARE(answerer.texts().constFirst(), text("chargingendclassboxhintwidthtime").arg(10));
    QCOMPARE(answerer.lastVisibleButtons(), QStringList{"okButton"});
    QCOMPARE(m_context->currentClass->status, statusAfter);
    QCOMPARE(m_loopback.server().requests("/quillmoor/class/end").size(), statusAfter == 3 ? 1 : 0);
    QCOMPARE(m_board->m_chargingClassEndTimerId, 0);
}

void tst_TeacherClassBoardLife::chargingEndFollowsTheClass_data()
{
    QTest::addColumn<bool>("chargingRoom");
    QTest::addColumn<bool>("hasEndTime");
    // How the board learns that the class runs: it starts, or the board
    // joins it under way.
    QTest::addColumn<bool>("starts");
    QTest::addColumn<bool>("armed");

    QTest::newRow("charging room, started") << true << true << true << true;
    QTest::newRow("charging room, joined under way") << true << true << false << true;
    QTest::newRow("charging room without an end time") << true << false << true << false;
    QTest::newRow("no charging room") << false << true << true << false;
}

void tst_TeacherClassBoardLife::chargingEndFollowsTheClass()
{
    QFETCH(bool, chargingRoom);
    QFETCH(bool, hasEndTime);
    QFETCH(bool, starts);
    QFETCH(bool, armed);
    setClass(starts ? 1 : 2);
    ClassEntry *entry = m_context->currentClass;
    entry->chargingRoom = chargingRoom;
    if (hasEndTime) {
        // The local end time, on the server's clock, wins over the schedule.
        entry->endTime = QDateTime::currentDateTime().addSecs(3600);
        entry->localEndTime = QDateTime::currentDateTime().addSecs(60);
    }
    makeBoard();

    if (starts) {
        entry->status = 2;
        Q_EMIT NotificationCenter::instance()->signal_classStarted(entry);
    } else {
        m_board->classStatusUpdated(entry);
    }

    if (!armed) {
        QCOMPARE(m_board->m_chargingClassEndTimerId, 0);
        return;
    }
    const QList<int> intervals = timerIntervals(m_board->m_chargingClassEndTimerId);
    QCOMPARE(intervals.size(), 1);
    QVERIFY2(intervals.constFirst() > 50000 && intervals.constFirst() <= 60000,
             qPrintable(QString::number(intervals.constFirst())));
}

void tst_TeacherClassBoardLife::joiningRefreshesTheToolBarButtons()
{
    // Kept for the class, as entering the room reads it again.
    QVERIFY(UserStateStore::signIn(QStringLiteral("T1")));
    QSignalSpy loaded(StateLocalSaver::instance(),
                      &StateLocalSaver::signal_classSaveDataReadFinished);
    StateLocalSaver::instance()->initClassSaveData();
    QVERIFY(loaded.wait());
    auto *controller = qobject_cast<TeacherClassController *>(m_context->classController);
    controller->setAllAudioMuted(true);
    makeBoard();
    auto *toolBar = new FloatExploreFrame(m_window.get());
    QToolButton *muteAll = toolBar->createControlButton(
            QStringLiteral("muteAllAudioButton"), "icon", "muteAllAudio", true);
    muteAll->setParent(toolBar);
    m_board->attacheExploreFrame(nullptr, toolBar);

    QVERIFY(m_board->joinClassRoom(QStringLiteral("c1")));

    // The button tells what it does now: the students are all muted.
    QCOMPARE(muteAll->toolTip(), text("unmuteAllAudio"));
    QVERIFY(!muteAll->isCheckable());
}

void tst_TeacherClassBoardLife::largeClassTakesTheRenderModeOfTheSettings_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("renderMode");
    QTest::newRow("large class") << int(AppModeLargeClass)
                                 << int(StreamContext::VideoRenderMode_Fit);
    QTest::newRow("one to N") << int(AppMode1vsN) << int(StreamContext::VideoRenderMode_Fill);
}

void tst_TeacherClassBoardLife::largeClassTakesTheRenderModeOfTheSettings()
{
    QFETCH(int, appMode);
    QVERIFY(UserStateStore::signIn(QStringLiteral("T1")));
    StateLocalSaver::saveDataBindUser(QStringLiteral("setup_local_render_mode"), "1", true);
    setClass(1, appMode);
    makeBoard();
    TestEngine engine;
    StreamContext::streamContext = &engine;

    m_board->joinClassRoom(QStringLiteral("c1"));

    const int mode = StreamContext::getLocalVideoRenderMode();
    StreamContext::streamContext = nullptr;
    QVERIFY(UserStateStore::signOut());
    QTEST(mode, "renderMode");
}

void tst_TeacherClassBoardLife::unfinishedClassSharesTheWorkingSpaceAndMakesTheLayoutSwitch_data()
{
    QTest::addColumn<QString>("storedLayout");
    QTest::addColumn<int>("layoutMode");
    QTest::newRow("first visit") << QString() << int(FloatPreviewFrame::LayoutMode_Free);
    QTest::newRow("adaptive chosen before")
            << "LayoutAdjust" << int(FloatPreviewFrame::LayoutMode_Auto);
}

void tst_TeacherClassBoardLife::unfinishedClassSharesTheWorkingSpaceAndMakesTheLayoutSwitch()
{
    QFETCH(QString, storedLayout);
    m_context->localData.insert(QStringLiteral("c1autoAjust"), storedLayout);
    makeBoard();

    m_board->joinUnfinishedClassRoom();
    m_board->joinUnfinishedClassRoom();

    // The students lay their course area out to the teacher's.
    QCOMPARE(m_room->im.workingSpaces.constLast(),
             QSize(m_board->m_coreSlideFrameWidth, m_board->m_coreSlideFrameHeight));
    QVERIFY(m_board->m_coreSlideFrameWidth > 0 && m_board->m_coreSlideFrameHeight > 0);
    // One layout switch over the main window, hidden until seats float.
    QCOMPARE(m_window->findChildren<AutoLayoutView *>().size(), 1);
    QCOMPARE(m_board->m_autoLayoutView->parentWidget(), m_window.get());
    QVERIFY(m_board->m_autoLayoutView->isHidden());
    QTEST(int(m_board->m_floatPreviewLayoutMode), "layoutMode");
}

void tst_TeacherClassBoardLife::qxWatchReportsOncePerPeriod()
{
    setClass(2, AppModeLargeClass);
    m_window->show();
    makeBoard();
    StreamContextSignal *engine = StreamContext::streamContextSignal;
    QVERIFY(engine);
    const QString failed = text("obs_failedToConnectRTMPServer");

    // Without a watch an error shows at once; the record indicator follows.
    Q_EMIT engine->signal_qxCaptureAdapterNetworkError();
    QCOMPARE(shownToastTexts().count(failed), 1);
    QCOMPARE(m_headerBar->recordStates, QList<bool>{false});
    ToastTipManager::instance()->closeAllToasts();

    // With a watch, errors wait for its tick, which reports one and ends it.
    m_board->startQxNetworkErrorTrack();
    const int watch = m_board->m_qxNetworkErrorTimerId;
    QVERIFY(watch >= 0);
    QCOMPARE(timerIntervals(watch), QList<int>{30000});
    Q_EMIT engine->signal_qxCaptureAdapterNetworkError();
    Q_EMIT engine->signal_qxCaptureAdapterNetworkError();
    QCOMPARE(shownToastTexts().count(failed), 0);
    m_board->tick(watch);
    QCOMPARE(shownToastTexts().count(failed), 1);
    QCOMPARE(m_board->m_qxNetworkErrorTimerId, -1);
    QVERIFY(timerIntervals(watch).isEmpty());
    ToastTipManager::instance()->closeAllToasts();

    // A resumed capture clears the pending error; a quiet tick only ends the watch.
    m_board->startQxNetworkErrorTrack();
    Q_EMIT engine->signal_qxCaptureAdapterNetworkError();
    Q_EMIT engine->signal_qxCaptureAdapterNetworkResume();
    QVERIFY(!m_board->m_qxCaptureNetworkError);
    m_board->tick(m_board->m_qxNetworkErrorTimerId);
    QCOMPARE(shownToastTexts().count(failed), 0);
    QCOMPARE(m_board->m_qxNetworkErrorTimerId, -1);
    QCOMPARE(m_headerBar->recordStates, (QList<bool>{false, false, false, false, true}));
}

void tst_TeacherClassBoardLife::recordingFollowsTheRecorder()
{
    setClass(2);
    m_window->show();
    makeBoard();
    const QString failed = text("obs_failedToConnectRTMPServer");
    const QString server = m_loopback.server().url("/record").toString();

    m_board->onRecordServerChanged(server);
    QCOMPARE(m_board->m_recordServerUrl, server);
    QCOMPARE(m_context->getLocalData("recordServerUrl"), server);

    // The recorder lost its server: a toast until recording starts again.
    m_board->onDesktopRecordFailed(4, QStringLiteral("connect failed"));
    m_board->onDesktopRecordFailed(4, QStringLiteral("connect failed"));
    QCOMPARE(shownToastTexts().count(failed), 1);
    m_board->onRecordStarted(ClassController::RecordMode(0));
    QCOMPARE(shownToastTexts().count(failed), 0);
    m_board->onRecordStopped(ClassController::RecordMode(0));
    QCOMPARE(m_headerBar->recordStates, (QList<bool>{true, false}));

    // The recorder link cannot open: the teacher reads why, with the path.
    const QString unavailable
            = text("recordLinkUnavailable").arg(QStringLiteral("/run/user/1000/qxrecord-client"));
    QVERIFY(!text("recordLinkUnavailable").isEmpty());
    m_board->onDesktopRecordFailed(RecordAdapterSignal::kLinkUnavailable, unavailable);
    QCOMPARE(shownToastTexts().count(unavailable), 1);

    // Outside a running class the indicator stays as it is.
    m_context->currentClass->status = 3;
    m_board->onRecordStarted(ClassController::RecordMode(0));
    QCOMPARE(m_headerBar->recordStates.size(), 2);
}

void tst_TeacherClassBoardLife::lastEndedClassIsRemembered_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<bool>("remembered");

    QTest::newRow("one-to-N") << int(AppMode1vsN) << QString() << 0 << true;
    QTest::newRow("small class") << int(AppModeSmallClass) << QString() << 0 << true;
    QTest::newRow("small class, partial") << int(AppModeSmallClass) << "partial" << 0 << false;
    QTest::newRow("small class, super") << int(AppModeSmallClass) << "super" << 0 << false;
    QTest::newRow("one-to-one") << int(AppMode1vs1) << QString() << 0 << false;
    QTest::newRow("experience lesson") << int(AppMode1vsN) << QString() << 2 << false;
}

void tst_TeacherClassBoardLife::lastEndedClassIsRemembered()
{
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(int, lessonType);
    QFETCH(bool, remembered);

    m_context->setParameter("smallClassMode", smallClassMode);
    delete m_context->currentClass;
    m_context->currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"c1","roomid":"c1","teacher_id":"T1","chargingRoom":"true"})"));
    m_context->currentClass->setParent(m_context);
    m_context->currentClass->lessonType = lessonType;
    m_context->currentClass->status = 3;
    m_context->appMode = appMode;
    RunTimeState *state = m_context->runTimeState.get();
    state->lastEndClassId = QStringLiteral("older");
    makeBoard();

    Q_EMIT NotificationCenter::instance()->signal_classEnd(m_context->currentClass);

    QCOMPARE(state->lastEndClassId, remembered ? QStringLiteral("c1") : QStringLiteral("older"));
    QCOMPARE(state->chargingRoom, remembered);

    // Joining the room of a plain group class forgets it again.
    m_board->joinClassRoom(QStringLiteral("c1"));
    const bool plainGroup = remembered || lessonType == 2;
    QCOMPARE(state->lastEndClassId.isEmpty(), plainGroup);
}

void tst_TeacherClassBoardLife::classEndWhileLeavingKeepsToTheFirstSteps()
{
    setClass(2);
    makeBoard();
    m_board->m_teacherChatButton->show();
    QSignalSpy signInClosed(NotificationCenter::instance(),
                            &NotificationCenter::signal_CloseLargeClassSignInView);
    m_board->m_leaveFrom = eLeaveFromHeaderBar;
    const QString maskBefore = m_board->m_contentStateKey;
    m_context->currentClass->status = 3;

    Q_EMIT NotificationCenter::instance()->signal_classEnd(m_context->currentClass);

    QVERIFY(m_board->m_teacherChatButton->isHidden());
    QCOMPARE(m_context->runTimeState->lastEndClassId, QStringLiteral("c1"));
    QCOMPARE(signInClosed.count(), 1);
    // The base's end (the "class over" mask, the reset) did not run.
    QCOMPARE(m_board->m_contentStateKey, maskBefore);
    QVERIFY(!m_board->isClassAlreadyReset());

    // Not leaving, the whole end runs.
    m_board->m_leaveFrom = eLeaveFromNone;
    Q_EMIT NotificationCenter::instance()->signal_classEnd(m_context->currentClass);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("classOver"));
    QVERIFY(m_board->isClassAlreadyReset());
}

void tst_TeacherClassBoardLife::kickOffOfAnotherUserChangesNothing()
{
    setClass(2, AppModeLargeClass);
    makeBoard();
    LogCapture log;

    Q_EMIT NotificationCenter::instance()->signal_kickOtherOff(QStringLiteral("S9"));
    QVERIFY(log.contains("TeacherClassBoard::onTeacherKickOff: S9"));
    QVERIFY(m_room->sent("repushStream").isEmpty());

    // Its own id (the teacher entered elsewhere and came back) pushes again.
    Q_EMIT NotificationCenter::instance()->signal_kickOtherOff(QStringLiteral("T1"));
    QCOMPARE(m_room->sent("repushStream").size(), 1);
}

void tst_TeacherClassBoardLife::leftoverCoHostTalkIsClosed_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("coHost");
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<int>("closed");

    QTest::newRow("ongoing, co-host class") << 2 << true << QString() << 1;
    QTest::newRow("ongoing, backup mix keeps the talk") << 2 << true << "true" << 0;
    QTest::newRow("ongoing, no co-host") << 2 << false << QString() << 0;
    QTest::newRow("waiting") << 1 << true << QString() << 0;
}

void tst_TeacherClassBoardLife::leftoverCoHostTalkIsClosed()
{
    QFETCH(int, status);
    QFETCH(bool, coHost);
    QFETCH(QString, backupMixStream);
    QFETCH(int, closed);

    setClass(status, AppModeLargeClass);
    m_context->currentClass->needLianMai = coHost;
    m_context->setParameter("backupMixStream", backupMixStream);
    makeBoard();

    m_board->enteredStreamRoom(QStringLiteral("c1"));

    const QList<QJsonObject> talks = m_room->sent("enableTalk");
    QCOMPARE(talks.size(), closed);
    if (closed)
        QCOMPARE(talks.constFirst().value("enabled").toBool(), false);
}

void tst_TeacherClassBoardLife::leavingSavesAndClosesTheTalk_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("talksClosed");

    QTest::newRow("ongoing") << 2 << int(eLeaveFromHeaderBar) << 1 << 1;
    QTest::newRow("waiting") << 1 << int(eLeaveFromHeaderBar) << 1 << 0;
    QTest::newRow("finished") << 3 << int(eLeaveFromHeaderBar) << 0 << 0;
    // Leaving without the preparation runs only the after-leave step.
    QTest::newRow("without preparation") << 2 << int(eLeaveFromWithoutPrepare) << 0 << 0;
}

void tst_TeacherClassBoardLife::leavingSavesAndClosesTheTalk()
{
    QFETCH(int, status);
    QFETCH(int, reason);
    QFETCH(int, saved);
    QFETCH(int, talksClosed);

    setClass(status, AppModeLargeClass);
    m_context->currentClass->needLianMai = true;
    makeBoard();
    QSignalSpy saves(NotificationCenter::instance(),
                     &NotificationCenter::signal_saveSerializedScribbleData);

    m_board->exitClassRoom(eLeaveFrom(reason));

    QCOMPARE(saves.count(), saved);
    QCOMPARE(m_room->sent("enableTalk").size(), talksClosed);
}

void tst_TeacherClassBoardLife::goingOfflineTakesTheCoursewareBack()
{
    setClass(2);
    m_window->show();
    makeBoard();
    UserManager *users = UserManager::soleInstance;
    users->setStudents({QVariantMap{{"id", "701"}, {"name", "Sam"}}}, UserManager::OrderAsGiven);
    UserState *state = users->getUserState("701");
    state->setAuthorizeCoursware(true);
    NotificationCenter *hub = NotificationCenter::instance();

    Q_EMIT hub->signal_networkStateChanged(false);
    QVERIFY(!state->getAuthorizeCoursware());

    // Still offline: the right given meanwhile stays.
    state->setAuthorizeCoursware(true);
    Q_EMIT hub->signal_networkStateChanged(false);
    QVERIFY(state->getAuthorizeCoursware());
    Q_EMIT hub->signal_networkStateChanged(true);
}

void tst_TeacherClassBoardLife::reconnectingTakesTheCoursewareBackFromEverybody()
{
    makeBoard();

    Q_EMIT NotificationCenter::instance()->signal_networkReconnected();

    const QList<QJsonObject> changes = m_room->sent(QStringLiteral("authorizeCoursware"));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.constFirst().value("command").toObject(),
             (QJsonObject{{"cmd", "change"}, {"needAck", 1}, {"studentidlist", QJsonArray{""}}}));
}

void tst_TeacherClassBoardLife::centreStartButtonFliesIntoTheHeaderBar()
{
    setClass(1, AppMode1vsN);
    m_window->show();
    makeBoard();
    m_board->enteredStreamRoom(QStringLiteral("c1"));
    const QPointer<StartClassCenterView> view = m_window->findChild<StartClassCenterView *>();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    DialogAnswerer answerer;
    answerer.setAnswer(DialogAnswerer::pressButton(QStringLiteral("okButton")));

    Q_EMIT m_headerBar->signal_toggleClass();

    QCOMPARE(lastToggleResult(), 1);
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(!view, kWaitMs);
}

QTEST_MAIN(tst_TeacherClassBoardLife)
#include "tst_teacherclassboardlife.moc"
