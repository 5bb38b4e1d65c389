#include "analyticstap.h"
#include "reportrecorder.h"
#include "testengine.h"
#include "uisupport.h"

#include "adapter/largeclasslinemanager.h"
#include "clientcontext.h"
#include "controller/assistantclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "mainfunctions.h"
#include "model/usermanager.h"
#include "modules/performance/performancecenter.h"
#include "notificationcenter.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "view/popup/networkpopupview.h"
#include "view/popup/networkqualitypopupview.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

/*
 * The two network pop-ups: which rows and line buttons the detailed one
 * builds and how high it is, how quality records fill it, what choosing a
 * line asks, reports and hands on, and the compact one's texts and place.
 */
class tst_NetworkPopupView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void rowsLinesAndHeight_data();
    void rowsLinesAndHeight();
    void recordsFillTheRows_data();
    void recordsFillTheRows();
    void updatesFollowTheStream_data();
    void updatesFollowTheStream();
    void choosingALine_data();
    void choosingALine();
    void waitingAssistantIsToldToWait();
    void playingLineIsChecked();
    void compactPopupShowsQualityUnderItsAnchor();

private:
    void setUser(const QString &type);
    // Two or more lines for the default "zego" engine.
    NetworkPopupView *makePopup(const QStringList &items, const QString &streamId = {});
    QStringList buttonTexts() const;
    // A large class whose audience picks among playback lines a, b, c.
    void setLargeClassLines(bool named);

    AnalyticsTap m_analytics;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<LargeClassLineManager> m_lines;
    QToolButton *m_anchor = nullptr;
    QPointer<NetworkPopupView> m_popup;
};

void tst_NetworkPopupView::initTestCase()
{
    qRegisterMetaType<NetworkQuality>();
    loadShippedUiTables(QStringLiteral("en"));
    // Under the application's style sheet, as start-up sets it.
    qApp->setStyleSheet(applicationStyleSheet());
    QVERIFY(m_analytics.start());
}

void tst_NetworkPopupView::cleanupTestCase()
{
    m_analytics.stop();
}

void tst_NetworkPopupView::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->streamService = QStringLiteral("zego");
    m_context->streamSdkOptionList = QStringList{"zego", "trtc"};
    setUser(QStringLiteral("teacher"));
    m_window = std::make_unique<MainWindow>();
    m_window->resize(800, 600);
    m_anchor = new QToolButton(m_window.get());
    m_anchor->setGeometry(400, 10, 30, 30);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ToastTipManager::instance()->init(m_window.get());
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
    m_analytics.clear();
}

void tst_NetworkPopupView::cleanup()
{
    delete m_popup.data();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    LargeClassLineManager::soleInstance = nullptr;
    m_lines.reset();
    ToastTipManager::instance()->uninit();
    m_window.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_NetworkPopupView::setUser(const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(type));
    delete m_context->classController;
    if (type == QLatin1String("teacher"))
        m_context->classController = new TeacherClassController(m_context.get());
    else
        m_context->classController = new AssistantClassController(m_context.get());
}

NetworkPopupView *tst_NetworkPopupView::makePopup(const QStringList &items, const QString &streamId)
{
    m_popup = new NetworkPopupView(m_window.get());
    m_popup->setup(streamId, items);
    m_popup->show(m_anchor);
    return m_popup;
}

QStringList tst_NetworkPopupView::buttonTexts() const
{
    QStringList texts;
    for (int i = 1;; ++i) {
        auto *button
                = m_popup->findChild<QPushButton *>(QStringLiteral("channel_button_%1").arg(i));
        if (!button)
            return texts;
        texts.append(button->text());
    }
}

void tst_NetworkPopupView::setLargeClassLines(bool named)
{
    m_context->appMode = AppModeLargeClass;
    m_lines = std::make_unique<LargeClassLineManager>();
    LargeClassLineManager::soleInstance = m_lines.get();
    for (const char *name : {"a", "b", "c"}) {
        auto line = std::make_unique<BLine>();
        line->url = QStringLiteral("rtmp://%1/{sid}").arg(QLatin1String(name));
        line->name = named ? QStringLiteral("CDN %1").arg(QLatin1String(name)) : QString();
        m_lines->backupLines.addLine(std::move(line));
    }
    m_context->localData.insert(QStringLiteral("lastPlayCdnForLargeClass"),
                                QStringLiteral("rtmp://b/{sid}"));
}

void tst_NetworkPopupView::rowsLinesAndHeight_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("supported"); // {"none"}: no engine
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("largeClassNames"); // -1: no large class, 0: unnamed, 1: named
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("height");

    const QStringList all{"upBitrate",
                          "upLostRate",
                          "upDelay",
                          "downBitrate",
                          "downLostRate",
                          "downDelay",
                          "upQuality",
                          "downQuality"};
    const QStringList twoLines{"Main line", "Backup-1"};
    QTest::newRow("an unsupported row, two lines")
            << QStringList{"upBitrate", "upDelay", "changeStreamService"}
            << QStringList{"upBitrate"} << QStringList{"zego", "trtc"} << -1
            << QStringList{"upBitrate"} << twoLines << 30 * (1 + 3) + 12;
    QTest::newRow("rows in their own order, case-sensitive")
            << QStringList{"downQuality", "upbitrate", "upQuality", "upBitrate"} << all
            << QStringList{"zego", "trtc"} << -1
            << QStringList{"upBitrate", "upQuality", "downQuality"} << QStringList() << 102;
    QTest::newRow("one line gives no block")
            << QStringList{"upQuality", "changeStreamService"} << all << QStringList{"zego"} << -1
            << QStringList{"upQuality"} << QStringList() << 42;
    QTest::newRow("no engine, no rows")
            << QStringList{"upBitrate", "changeStreamService"} << QStringList{"none"}
            << QStringList{"zego", "trtc", "qx"} << -1 << QStringList()
            << QStringList{"Main line", "Backup-1", "Backup-2"} << 30 * 4 + 12;
    QTest::newRow("large class, named playback lines")
            << QStringList{"downQuality", "changeStreamService"} << all
            << QStringList{"zego", "trtc"} << 1 << QStringList{"downQuality"}
            << QStringList{"CDN a", "CDN b", "CDN c"} << 30 * 5 + 12;
    QTest::newRow("large class, unnamed playback lines")
            << QStringList{"changeStreamService"} << all << QStringList() << 0 << QStringList()
            << QStringList{"Main line", "Backup-1", "Backup-2"} << 30 * 4 + 12;
}

void tst_NetworkPopupView::rowsLinesAndHeight()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, supported);
    QFETCH(QStringList, options);
    QFETCH(int, largeClassNames);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, buttons);
    QFETCH(int, height);
    if (supported == QStringList{"none"})
        StreamContext::streamContext = nullptr;
    m_engine->setNetworkItems(supported);
    m_context->streamSdkOptionList = options;
    if (largeClassNames >= 0) {
        setUser(QStringLiteral("assistant"));
        setLargeClassLines(largeClassNames == 1);
    }

    makePopup(items);

    QStringList built;
    for (const QLabel *label : m_popup->findChildren<QLabel *>()) {
        if (!label->objectName().isEmpty())
            built.append(label->objectName());
    }
    QCOMPARE(built, rows);
    for (const QString &row : rows) {
        const auto *value = m_popup->findChild<QLabel *>(row);
        QVERIFY(value->text().isEmpty());
    }
    QCOMPARE(buttonTexts(), buttons);
    QCOMPARE(m_popup->size(), QSize(148, height));
    QCOMPARE(m_popup->findChild<QFrame *>("networkPopupFrame")->height(), height);
    // Centred under the button, 17 px below it.
    const QPoint anchor = m_anchor->mapToGlobal(QPoint(0, 0));
    QCOMPARE(m_popup->geometry().topLeft(), QPoint(anchor.x() - 59, anchor.y() + 30 + 17));
    // The line in use is checked: the engine, or the large class's last line.
    for (int i = 0; i < buttons.size(); ++i) {
        auto *button
                = m_popup->findChild<QPushButton *>(QStringLiteral("channel_button_%1").arg(i + 1));
        QCOMPARE(button->isChecked(), i == (largeClassNames >= 0 ? 1 : 0));
        // The whole label shows.
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text())
                         <= button->contentsRect().width(),
                 qPrintable(button->text()));
        // Each button in its row, under the one before, inside the pop-up.
        const QRect place(button->mapTo(m_popup, QPoint(0, 0)), button->size());
        QCOMPARE(place.height(), 22);
        QVERIFY2(m_popup->rect().contains(place), qPrintable(button->text()));
        if (i > 0) {
            const auto *above
                    = m_popup->findChild<QPushButton *>(QStringLiteral("channel_button_%1").arg(i));
            QVERIFY2(place.top() > above->mapTo(m_popup, QPoint(0, above->height())).y(),
                     qPrintable(button->text()));
        }
    }
}

void tst_NetworkPopupView::recordsFillTheRows_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<QString>("loss");
    QTest::addColumn<QList<int>>("verdicts");

    QTest::newRow("good quality and a bitrate") << R"({"upQuality":2,"upBitrate":"812"})"
                                                << "Good"
                                                << "812kbs"
                                                << "" << QList<int>{1};
    QTest::newRow("both levels, numbers as numbers")
            << R"({"upQuality":4,"downQuality":1,"upLostRate":3,"upBitrate":""})"
            << "Bad"
            << ""
            << "3%" << QList<int>{3, 0};
    QTest::newRow("level 0 is unknown and no verdict") << R"({"upQuality":0})"
                                                       << "Unknown"
                                                       << ""
                                                       << "" << QList<int>();
    QTest::newRow("a level out of range") << R"({"upQuality":9})"
                                          << "Unknown"
                                          << ""
                                          << "" << QList<int>{8};
    QTest::newRow("no JSON object changes nothing") << "[1"
                                                    << ""
                                                    << ""
                                                    << "" << QList<int>();
}

void tst_NetworkPopupView::recordsFillTheRows()
{
    QFETCH(QString, record);
    QFETCH(QString, quality);
    QFETCH(QString, bitrate);
    QFETCH(QString, loss);
    QFETCH(QList<int>, verdicts);
    m_engine->setNetworkItems({"upBitrate", "upLostRate", "upQuality"});
    const QString stream = QStringLiteral("me_camera");
    m_engine->setUpStreamQos(stream, record);
    QSignalSpy told(PerformanceCenter::instance(), &PerformanceCenter::signal_networkQuality);

    // Filled from the engine's last record as it opens.
    makePopup({"upBitrate", "upLostRate", "upQuality"}, stream);

    QCOMPARE(m_popup->findChild<QLabel *>("upQuality")->text(), quality);
    QCOMPARE(m_popup->findChild<QLabel *>("upBitrate")->text(), bitrate);
    QCOMPARE(m_popup->findChild<QLabel *>("upLostRate")->text(), loss);
    QList<int> levels;
    for (const QList<QVariant> &signal : qAsConst(told))
        levels.append(signal.first().value<NetworkQuality>());
    QCOMPARE(levels, verdicts);
}

void tst_NetworkPopupView::updatesFollowTheStream_data()
{
    QTest::addColumn<bool>("largeClass");
    QTest::addColumn<QString>("streamUrl");
    QTest::addColumn<bool>("applies");

    QTest::newRow("large class, an address with the id")
            << true << "rtmp://cdn/live/s1_cam?k=1" << true;
    QTest::newRow("large class, another stream") << true << "rtmp://cdn/live/s2_cam" << false;
    QTest::newRow("large class, other case") << true << "rtmp://cdn/live/S1_CAM" << false;
    QTest::newRow("the id starts with the stream") << false << "s1" << true;
    QTest::newRow("the stream only contains the id") << false << "rtmp://cdn/live/s1_cam" << false;
}

void tst_NetworkPopupView::updatesFollowTheStream()
{
    QFETCH(bool, largeClass);
    QFETCH(QString, streamUrl);
    QFETCH(bool, applies);
    m_context->appMode = largeClass ? AppModeLargeClass : AppMode1vs1;
    m_engine->setNetworkItems({"downBitrate"});
    makePopup({"downBitrate"}, QStringLiteral("s1_cam"));

    emit StreamContext::signalObject()->signal_streamQosUpdated(streamUrl,
                                                                R"({"downBitrate":"640"})");

    QCOMPARE(m_popup->findChild<QLabel *>("downBitrate")->text(),
             applies ? QStringLiteral("640kbs") : QString());
}

void tst_NetworkPopupView::choosingALine_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("largeClass");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("answer"); // empty: no question expected
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QStringList>("change"); // from, to; empty: none

    QTest::newRow("the line in use") << "teacher" << false << 1 << "" << false << QStringList();
    QTest::newRow("declined") << "teacher" << false << 2 << "cancelButton" << false
                              << QStringList();
    QTest::newRow("confirmed") << "teacher" << false << 2 << "okButton" << true
                               << QStringList{"zego", "trtc"};
    QTest::newRow("an assistant asks no one")
            << "assistant" << false << 2 << "" << false << QStringList{"zego", "trtc"};
    QTest::newRow("a large-class line") << "student" << true << 3 << "" << true
                                        << QStringList{"rtmp://b/{sid}", "rtmp://c/{sid}"};
}

void tst_NetworkPopupView::choosingALine()
{
    QFETCH(QString, role);
    QFETCH(bool, largeClass);
    QFETCH(int, button);
    QFETCH(QString, answer);
    QFETCH(bool, reported);
    QFETCH(QStringList, change);
    setUser(role);
    if (largeClass)
        setLargeClassLines(false);
    ReportRecorder reports;
    QSignalSpy changes(NotificationCenter::instance(),
                       &NotificationCenter::signal_changeStreamService);
    makePopup({"changeStreamService"});
    QPointer<NetworkPopupView> popup = m_popup;
    // While the question is up, losing activation leaves the pop-up alone.
    DialogAnswerer answerer([popup, answer](QDialog *dialog) {
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(popup.data(), &deactivate);
        DialogAnswerer::pressButton(answer)(dialog);
    });

    QTest::mouseClick(
            m_popup->findChild<QPushButton *>(QStringLiteral("channel_button_%1").arg(button)),
            Qt::LeftButton);

    QCOMPARE(answerer.texts(),
             answer.isEmpty() ? QStringList()
                              : QStringList{"Changing stream service will exit the classroom and "
                                            "then reenter autoly, do it？"});
    const QList<QVariantList> keyInfo = reports.arguments("ReportCommonLog::keyInfoWithParas");
    QCOMPARE(keyInfo.size(), reported ? 1 : 0);
    if (reported) {
        QVariantList arguments = keyInfo.first();
        QCOMPARE(arguments.takeAt(3).value<AnalyticsTap::Properties>(),
                 (AnalyticsTap::Properties{{"from", change.value(0)}, {"to", change.value(1)}}));
        QCOMPARE(arguments, (QVariantList{"common", "47", "change_sdk", 0, "change_sdk", ""}));
        QTRY_COMPARE(m_analytics.events().count(), 1);
        QCOMPARE(m_analytics.events().first().first().toString(),
                 QStringLiteral("PC_SwitchSDK_Click"));
        QCOMPARE(m_analytics.events().first().at(1).value<AnalyticsTap::Properties>(),
                 (AnalyticsTap::Properties{{"sdk", change.value(1)}}));
    }
    // The boards hear of it after the pop-up is gone, never at once.
    QCOMPARE(changes.count(), 0);
    QTRY_VERIFY(!popup);
    if (change.isEmpty()) {
        QTest::qWait(20);
        QCOMPARE(changes.count(), 0);
    } else {
        QTRY_COMPARE(changes.count(), 1);
        QCOMPARE(changes.first(), (QVariantList{change.value(0), change.value(1)}));
    }
    if (!reported)
        QCOMPARE(m_analytics.events().count(), 0);
}

void tst_NetworkPopupView::waitingAssistantIsToldToWait()
{
    setUser(QStringLiteral("assistant"));
    qobject_cast<AssistantClassController *>(m_context->classController)->requestedStreamService
            = QStringLiteral("trtc");
    QSignalSpy changes(NotificationCenter::instance(),
                       &NotificationCenter::signal_changeStreamService);
    makePopup({"changeStreamService"});
    // The line asked for shows as the one in use.
    QVERIFY(m_popup->findChild<QPushButton *>("channel_button_2")->isChecked());

    QTest::mouseClick(m_popup->findChild<QPushButton *>("channel_button_1"), Qt::LeftButton);

    QVERIFY(shownToastTexts().contains(
            QStringLiteral("Waiting the teacher to switch the line, you cannot do it")));
    QVERIFY(m_popup && m_popup->isVisible());
    QTest::qWait(20);
    QCOMPARE(changes.count(), 0);
}

void tst_NetworkPopupView::playingLineIsChecked()
{
    m_context->streamSdkOptionList = QStringList{"zego", "trtc", "qx"};
    makePopup({"changeStreamService"});
    const auto checked = [this] {
        QList<bool> states;
        for (int i = 1; i <= 3; ++i) {
            states.append(
                    m_popup->findChild<QPushButton *>(QStringLiteral("channel_button_%1").arg(i))
                            ->isChecked());
        }
        return states;
    };

    m_popup->updateCurrentIndex(2);
    QCOMPARE(checked(), (QList<bool>{false, false, true}));
    m_popup->updateCurrentIndex(5);
    QCOMPARE(checked(), (QList<bool>{false, false, false}));

    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(m_popup.data(), &deactivate);
    QTRY_VERIFY(!m_popup);
}

void tst_NetworkPopupView::compactPopupShowsQualityUnderItsAnchor()
{
    QPointer<NetworkQualityPopupView> popup = new NetworkQualityPopupView(m_window.get());
    // Before it is built there is nothing to fill.
    popup->setQuality(QStringLiteral("Smooth"), QStringLiteral("#3DC093"), 40, 1);
    popup->setup();
    QCOMPARE(popup->size(), QSize(122, 95));
    popup->show(m_anchor);
    const QPoint anchor = m_anchor->mapToGlobal(QPoint(0, 0));
    // Its centre on the anchor's left edge.
    QCOMPARE(popup->geometry().topLeft(), QPoint(anchor.x() - 61, anchor.y() + 30 + 17));

    popup->setQuality(QStringLiteral("Usual"), QStringLiteral("#F6A633"), 999, 12);

    QStringList texts;
    for (const QLabel *label : popup->findChildren<QLabel *>())
        texts.append(label->text());
    QCOMPARE(texts,
             (QStringList{"Network: ", "Usual", "Latency: ", "999ms", "Packet Loss: ", "12%"}));
    QCOMPARE(popup->findChildren<QLabel *>().at(1)->styleSheet(), QStringLiteral("color:#F6A633"));
    QCOMPARE(popup->height(), 95);

    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(popup.data(), &deactivate);
    QTRY_VERIFY(!popup);
}

QTEST_MAIN(tst_NetworkPopupView)
#include "tst_networkpopupview.moc"
