#include "clientcontext.h"
#include "controller/connectstatehandler.h"
#include "controller/joinstatehandler.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QDateTime kStart = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
const char kNetworkText[] = "Network is abnormal, please check your network or reenter!";

QString textOf(const QString &key)
{
    return UISettings::soleInstance()->textOrKey(key);
}

} // namespace

class tst_JoinStateHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void joinSequence_data();
    void joinSequence();
    void separateToastWhenTheTextsDiffer();
    void joinTimeLimits_data();
    void joinTimeLimits();
    void avCheckRunsOnItsOwnTimer();
    void recoveryAfterTheRoomIsJoinedTimesOut();
    void recoveryBeforeTheRoomIsJoined_data();
    void recoveryBeforeTheRoomIsJoined();
    void finishedClassKeepsOnlyTheTimerKill();
    void resetForgetsTheRoom();

private:
    JoinStateHandler *handler() { return JoinStateHandler::instance(); }
    void run(const QStringList &events);
    void joinAll();
    // The texts of the toasts now shown, oldest first.
    QStringList shownTexts() const;
    QString toastText(int id) const;
    QList<int> results() const;

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<QSignalSpy> m_results;
    QDateTime m_now;
};

void tst_JoinStateHandler::initTestCase()
{
    loadShippedUiTables("en");
}

void tst_JoinStateHandler::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_window->show();
    ToastTipManager::instance()->init(m_window.get());
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"C"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = 2;
    m_now = kStart;
    handler()->setClock([this] { return m_now; });
    m_results = std::make_unique<QSignalSpy>(NotificationCenter::instance(),
                                             &NotificationCenter::signal_stop_join_waiting);
}

void tst_JoinStateHandler::cleanup()
{
    handler()->reset();
    handler()->setClock({});
    ConnectStateHandler::instance()->reset();
    ToastTipManager::instance()->uninit();
    m_results.reset();
    m_window.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_JoinStateHandler::run(const QStringList &events)
{
    for (const QString &event : events) {
        if (event == QLatin1String("tip"))
            handler()->startShowWaitingTip();
        else if (event == QLatin1String("channel"))
            handler()->startChannelJoin();
        else if (event == QLatin1String("channel-ok"))
            handler()->channelJoinFinished(true);
        else if (event == QLatin1String("channel-fail"))
            handler()->channelJoinFinished(false);
        else if (event == QLatin1String("av"))
            handler()->startAvJoin();
        else if (event == QLatin1String("av-ok"))
            handler()->avJoinFinished(true);
        else if (event == QLatin1String("av-fail"))
            handler()->avJoinFinished(false);
        else if (event == QLatin1String("wb"))
            handler()->startScribbleJoin();
        else if (event == QLatin1String("wb-ok"))
            handler()->scribbleJoinFinished(true);
        else if (event == QLatin1String("wb-fail"))
            handler()->scribbleJoinFinished(false);
        else
            QFAIL(qPrintable("unknown event " + event));
    }
}

void tst_JoinStateHandler::joinAll()
{
    run({"tip", "channel", "av", "wb", "channel-ok", "av-ok", "wb-ok"});
}

QStringList tst_JoinStateHandler::shownTexts() const
{
    QStringList texts;
    for (int id : ToastTipManager::instance()->shownToastIds())
        texts.append(toastText(id));
    return texts;
}

QString tst_JoinStateHandler::toastText(int id) const
{
    const QWidget *toast = ToastTipManager::instance()->toastWidget(id);
    const QLabel *label = toast ? toast->findChild<QLabel *>("toastTipText") : nullptr;
    return label ? label->text() : QString();
}

QList<int> tst_JoinStateHandler::results() const
{
    QList<int> values;
    for (const QList<QVariant> &emitted : qAsConst(*m_results))
        values.append(emitted.constFirst().value<eJoinStateResult>());
    return values;
}

void tst_JoinStateHandler::joinSequence_data()
{
    QTest::addColumn<int>("classStatus"); // 0: no class
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QStringList>("shownKeys"); // the toasts left, oldest first

    const QStringList start{"tip", "channel", "av", "wb"};
    QTest::newRow("all joined") << 2
                                << (QStringList(start) << "wb-ok"
                                                       << "av-ok"
                                                       << "channel-ok")
                                << QList<int>{0} << QStringList();
    QTest::newRow("without whiteboard")
            << 1 << QStringList{"tip", "channel", "av", "av-ok", "channel-ok"} << QList<int>{0}
            << QStringList();
    QTest::newRow("waiting") << 2 << QStringList{"tip", "channel", "av", "channel-ok"}
                             << QList<int>() << QStringList{"waitingconnect"};
    QTest::newRow("a second join checks nothing again")
            << 2 << QStringList{"channel", "av", "av-ok", "channel-ok", "channel-ok", "av-ok"}
            << QList<int>{0} << QStringList();
    QTest::newRow("channel fails") << 2 << (QStringList(start) << "channel-fail") << QList<int>{2}
                                   << QStringList{"channelconnectfailed"};
    QTest::newRow("whiteboard fails") << 2 << (QStringList(start) << "wb-fail") << QList<int>{3}
                                      << QStringList{"scribbleconnectfailed"};
    QTest::newRow("av fails") << 2 << (QStringList(start) << "av-fail") << QList<int>{1}
                              << QStringList{"streamInitFailed"};
    QTest::newRow("an av failure outweighs the channel")
            << 2
            << (QStringList(start) << "channel-fail"
                                   << "av-fail")
            << QList<int>{2, 1} << QStringList{"streamInitFailed"};
    QTest::newRow("the channel fails while the av has failed")
            << 2
            << (QStringList(start) << "av-fail"
                                   << "channel-fail")
            << QList<int>{1, 1} << QStringList{"streamInitFailed"};
    // The two network failures read alike: one toast says it for both.
    QTest::newRow("channel, then whiteboard")
            << 2
            << (QStringList(start) << "channel-fail"
                                   << "wb-fail")
            << QList<int>{2, 4} << QStringList{"channelconnectfailed"};
    QTest::newRow("whiteboard, then channel")
            << 2
            << (QStringList(start) << "wb-fail"
                                   << "channel-fail")
            << QList<int>{3, 5} << QStringList{"scribbleconnectfailed"};
    QTest::newRow("the whiteboard heals, the channel failure stays")
            << 2
            << (QStringList(start) << "channel-fail"
                                   << "wb-fail"
                                   << "wb-ok")
            << QList<int>{2, 4} << QStringList{"channelconnectfailed"};
    QTest::newRow("a channel that logs in later") << 2
                                                  << (QStringList(start) << "av-ok"
                                                                         << "wb-ok"
                                                                         << "channel-fail"
                                                                         << "channel-ok")
                                                  << QList<int>{2, 0} << QStringList();
    QTest::newRow("finished class") << 3
                                    << (QStringList(start) << "channel-fail"
                                                           << "av-fail")
                                    << QList<int>() << QStringList();
    QTest::newRow("expired class") << 4
                                   << (QStringList(start) << "channel-ok"
                                                          << "av-ok")
                                   << QList<int>() << QStringList();
    QTest::newRow("no class") << 0 << (QStringList(start) << "channel-fail") << QList<int>()
                              << QStringList();
}

void tst_JoinStateHandler::joinSequence()
{
    QFETCH(int, classStatus);
    QFETCH(QStringList, events);
    if (classStatus == 0) {
        delete m_context->currentClass;
        m_context->currentClass = nullptr;
    } else {
        m_context->currentClass->status = classStatus;
    }
    QSignalSpy waitingStarts(NotificationCenter::instance(),
                             &NotificationCenter::signal_start_join_waiting);

    run(events);

    QTEST(results(), "results");
    QFETCH(QStringList, shownKeys);
    QStringList expectedTexts;
    for (const QString &key : qAsConst(shownKeys))
        expectedTexts.append(textOf(key));
    QCOMPARE(shownTexts(), expectedTexts);
    const bool active = classStatus == 1 || classStatus == 2;
    QCOMPARE(waitingStarts.count(), active && events.contains("tip") ? 1 : 0);
    QCOMPARE(ConnectStateHandler::instance()->isStarted(), results().contains(0));
}

void tst_JoinStateHandler::separateToastWhenTheTextsDiffer()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile table(dir.filePath("strings.json"));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(R"({"scribbleconnectfailed": "Whiteboard unreachable"})");
    table.close();
    QVERIFY(UISettings::soleInstance()->loadStrings(table.fileName(), "en"));

    run({"tip", "channel", "av", "wb", "channel-fail", "wb-fail"});
    const int waiting = handler()->waitingToastId();
    QCOMPARE(results(), (QList<int>{2, 4}));
    QCOMPARE(toastText(waiting), QString(kNetworkText));
    QVERIFY(handler()->scribbleFailToastId() != 0);
    QCOMPARE(shownTexts(), (QStringList{kNetworkText, "Whiteboard unreachable"}));

    run({"wb-ok"});
    QCOMPARE(handler()->scribbleFailToastId(), 0);
    QCOMPARE(shownTexts(), QStringList{kNetworkText});
    QCOMPARE(handler()->waitingToastId(), waiting);
    loadShippedUiTables("en");
}

void tst_JoinStateHandler::joinTimeLimits_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("limitSecs");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QVariantList>("reportArguments");

    QTest::newRow("av") << "av" << 30 << 1 << "JoinStateHandler::timerEvent:av timeout"
                        << "ReportAVKeyEvent::reportKeyEventRet"
                        << QVariantList{"av_join_ret", "1000", "av_join_ret", 1, "timeout", ""};
    QTest::newRow("whiteboard") << "wb" << 50 << 3
                                << "JoinStateHandler::timerEvent:scribble timeout"
                                << "ReportScribbleInfo::joinRoomResult"
                                << QVariantList{1, "timeout"};
}

void tst_JoinStateHandler::joinTimeLimits()
{
    QFETCH(QString, step);
    QFETCH(int, limitSecs);
    ReportRecorder reports;
    LogCapture log;
    const auto tick = [this, &step] {
        if (step == QLatin1String("av"))
            handler()->onAvCheckTick();
        else
            handler()->onScribbleCheckTick();
    };
    const auto checkRunning = [this, &step] {
        return step == QLatin1String("av") ? handler()->isAvCheckRunning()
                                           : handler()->isScribbleCheckRunning();
    };
    run({"tip", "channel", "channel-ok", step});
    QVERIFY(checkRunning());

    for (int secs = 2; secs <= limitSecs; secs += 2) {
        m_now = kStart.addSecs(secs);
        tick();
    }
    QVERIFY(results().isEmpty());
    QVERIFY(checkRunning());

    m_now = kStart.addMSecs(limitSecs * 1000 + 1500);
    tick();
    QTEST(results().value(0, -1), "result");
    QCOMPARE(results().size(), 1);
    QVERIFY(!checkRunning());
    QCOMPARE(log.count(QTest::currentDataTag() == QLatin1String("av")
                               ? "JoinStateHandler::stopAVCheckTimer"
                               : "JoinStateHandler::stopScribbleCheckTimer"),
             1);
    QFETCH(QString, logLine);
    QCOMPARE(log.count(logLine), 1);
    QFETCH(QString, report);
    QTEST(reports.arguments(report).value(0), "reportArguments");
}

void tst_JoinStateHandler::avCheckRunsOnItsOwnTimer()
{
    // The clock is past the limit from the start: the first real check fails
    // the join, so the wait is one check interval.
    run({"tip", "channel", "channel-ok", "av"});
    m_now = kStart.addSecs(40);
    QTRY_COMPARE_WITH_TIMEOUT(results(), QList<int>{1}, 30000);
    QVERIFY(!handler()->isAvCheckRunning());
    QCOMPARE(shownTexts(), QStringList{textOf("streamInitFailed")});
    QVERIFY(handler()->isAVJoinFailed());

    // A late success still joins the room.
    run({"av-ok"});
    QCOMPARE(results(), (QList<int>{1, 0}));
    QVERIFY(shownTexts().isEmpty());
}

void tst_JoinStateHandler::recoveryAfterTheRoomIsJoinedTimesOut()
{
    ReportRecorder reports;
    QSignalSpy operate(NotificationCenter::instance(),
                       &NotificationCenter::signal_enable_user_operate);
    joinAll();
    QCOMPARE(results(), QList<int>{0});
    QVERIFY(shownTexts().isEmpty());
    QVERIFY(ConnectStateHandler::instance()->isStarted());

    handler()->startRecoverDoc();
    QCOMPARE(operate.count(), 1);
    QCOMPARE(operate.at(0).at(0).toBool(), false);
    QVERIFY(handler()->isDocRecoverTimeoutRunning());

    handler()->onDocRecoverTimeout();
    QVERIFY(!handler()->isDocRecoverTimeoutRunning());
    QCOMPARE(results(), (QList<int>{0, 6}));
    QCOMPARE(shownTexts(),
             QStringList{QString::fromUtf8("Courseware recovery failed，please reopen!")});
    QCOMPARE(reports.arguments("ReportCommonLog::keyInfo"),
             (QList<QVariantList>{{"common", "8", ""}}));
    QCOMPARE(operate.count(), 2);
    QCOMPARE(operate.at(1).at(0).toBool(), true);
    QVERIFY(handler()->isFailTipCloseRunning());

    // Three seconds later it counts as joined.
    handler()->onFailTipCloseTick();
    QVERIFY(!handler()->isFailTipCloseRunning());
    QCOMPARE(results(), (QList<int>{0, 6, 0}));
    QVERIFY(shownTexts().isEmpty());
}

void tst_JoinStateHandler::recoveryBeforeTheRoomIsJoined_data()
{
    QTest::addColumn<bool>("recovered");
    QTest::addColumn<QList<int>>("results");

    QTest::newRow("recovered") << true << QList<int>{0};
    QTest::newRow("failed") << false << QList<int>{6};
}

void tst_JoinStateHandler::recoveryBeforeTheRoomIsJoined()
{
    QFETCH(bool, recovered);
    run({"tip", "channel", "av"});
    handler()->startRecoverDoc();
    // The limit starts once the room is joined.
    QVERIFY(!handler()->isDocRecoverTimeoutRunning());
    run({"channel-ok", "av-ok"});
    QVERIFY(results().isEmpty());
    QVERIFY(handler()->isDocRecoverTimeoutRunning());
    QCOMPARE(shownTexts(), QStringList{textOf("waitingconnect")});

    handler()->recoverDocFinished(recovered);
    QVERIFY(!handler()->isDocRecoverTimeoutRunning());
    QTEST(results(), "results");
    QCOMPARE(handler()->isFailTipCloseRunning(), !recovered);
    QCOMPARE(shownTexts(), recovered ? QStringList() : QStringList{textOf("docrecoverfailed")});
}

void tst_JoinStateHandler::finishedClassKeepsOnlyTheTimerKill()
{
    QSignalSpy operate(NotificationCenter::instance(),
                       &NotificationCenter::signal_enable_user_operate);
    joinAll();
    handler()->startRecoverDoc();
    QVERIFY(handler()->isDocRecoverTimeoutRunning());
    m_context->currentClass->status = 3;

    handler()->recoverDocFinished(false);
    QVERIFY(!handler()->isDocRecoverTimeoutRunning());
    QCOMPARE(results(), QList<int>{0});
    QCOMPARE(operate.count(), 1);

    handler()->startRecoverDoc();
    handler()->startShowWaitingTip();
    QCOMPARE(operate.count(), 1);
    QVERIFY(shownTexts().isEmpty());
    QVERIFY(!handler()->isDocRecoverTimeoutRunning());
}

void tst_JoinStateHandler::resetForgetsTheRoom()
{
    LogCapture log;
    run({"tip", "channel", "av", "wb", "channel-fail", "wb-fail"});
    QVERIFY(handler()->isChannelJoinFailed());
    QVERIFY(handler()->isScribbleJoinFailed());
    QVERIFY(handler()->isAvCheckRunning());

    handler()->reset();
    QVERIFY(!handler()->isChannelJoinFailed());
    QVERIFY(!handler()->isScribbleJoinFailed());
    QVERIFY(handler()->isScribbleJoinSuccess());
    QVERIFY(!handler()->isAvCheckRunning());
    QVERIFY(!handler()->isScribbleCheckRunning());
    QCOMPARE(handler()->waitingToastId(), 0);
    QVERIFY(log.contains("JoinStateHandler:reset"));
    // The toasts are the window's to close.
    QCOMPARE(shownTexts(), QStringList{kNetworkText});

    // A new room starts from nothing.
    run({"tip", "channel", "av", "channel-ok", "av-ok"});
    QCOMPARE(results(), (QList<int>{2, 4, 0}));
}

QTEST_MAIN(tst_JoinStateHandler)
#include "tst_joinstatehandler.moc"
