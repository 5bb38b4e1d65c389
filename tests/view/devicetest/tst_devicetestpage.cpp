#include "devicetestengine.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/studentclasscontroller.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "view/classboard/studentclassboard.h"
#include "view/devicetest/devicetestmanager.h"
#include "view/devicetest/devicetestview.h"
#include "view/mainwindow.h"

#include <cefmanager.h>

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kWaitMs = 60000;

} // namespace

/*
 * The device test as a user meets it in class: the window unpacks our own
 * page from the program, the page runs in the real browser and walks
 * through camera, microphone, speaker and the machine over the bridge, and
 * passing it records the day.
 */
class tst_DeviceTestPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void pageRunsTheWholeTest();
    void classBoardOffersTheDailyTest_data();
    void classBoardOffersTheDailyTest();

private:
    ClientContext m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<DeviceTestEngine> m_engine;
    std::unique_ptr<MainWindow> m_mainWindow;
};

void tst_DeviceTestPage::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    qRegisterMetaType<StreamDeviceType>();
    qRegisterMetaType<StreamDeviceWorkingState>();
    loadShippedUiTables(QStringLiteral("en"));
    QFile::remove(DeviceTestManager::stateFilePath());
    DeviceTestManager::instance()->initData();
    ClientContext::clientContext = &m_context;
    m_user = std::make_unique<User>(QStringLiteral(R"({"id":"u1","type":"student","name":"Sam"})"));
    m_context.currentUser = m_user.get();
    m_context.setParameter(QStringLiteral("language"), QStringLiteral("en"));
    m_engine = std::make_unique<DeviceTestEngine>();
    m_engine->cameras = {{"cam1", "Front"}};
    m_engine->speakers = {{"spk1", "Speakers"}, {"spk2", "Phones"}};
    m_engine->setTestItems({"camera", "microphone", "speaker"});
    StreamContext::streamContext = m_engine.get();
    StreamContext::initialized = true;
    m_context.classController = new StudentClassController(&m_context);
    m_context.classController->getDeviceController()->refreshDevices();
    m_mainWindow = std::make_unique<MainWindow>();
}

void tst_DeviceTestPage::cleanupTestCase()
{
    m_mainWindow.reset();
    StreamContext::streamContext = nullptr;
    StreamContext::initialized = false;
    m_engine.reset();
    ClientContext::clientContext = nullptr;
}

void tst_DeviceTestPage::pageRunsTheWholeTest()
{
    DeviceTestManager *manager = DeviceTestManager::instance();
    DeviceController *devices = m_context.classController->getDeviceController();
    QVERIFY(manager->isNeedShow());
    bool ran = false;
    DialogAnswerer answerer([&](QDialog *dialog) {
        auto *view = qobject_cast<DeviceTestView *>(dialog);
        QVERIFY(view);
        QCOMPARE(manager->view(), view);
        CefWebAdapter *adapter = view->webAdapter();
        const auto inPage = [adapter](const QString &expression) {
            return evalInPage(adapter, expression);
        };
        QTRY_VERIFY_WITH_TIMEOUT(!adapter->view()->url().isEmpty(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(
                inPage("typeof window.deviceEM").toString(), QStringLiteral("object"), kWaitMs);
        QVERIFY(adapter->view()->url().startsWith("file:///"));
        QCOMPARE(rendererProcessCount(), 1);

        // The page type comes back as bare text; the page began with the
        // camera, whose preview runs.
        QCOMPARE(inPage("webAdapter.GetStartType()").toString(), QStringLiteral("inClass"));
        QTRY_COMPARE(view->currentChecking(), DeviceTestView::CheckingCamera);
        QVERIFY(m_engine->journal.contains("input:,cam1,preview"));
        QCOMPARE(inPage("document.getElementById('videoList').value").toString(),
                 QStringLiteral("cam1"));

        // A camera whose id holds a quote reaches the page whole.
        emit devices->signal_deviceStateChanged(
                StreamDeviceType_Camera, QStringLiteral("a'b\\c"), StreamDeviceWorkingState_Added);
        const QString lastCameraEvent = QStringLiteral(
                "JSON.stringify(deviceEM.history.filter(function (c) {"
                " return c.name === 'VideoDeviceStateChanged'; }).map(function (c) {"
                " return c.args; }).pop())");
        const QString expected = QStringLiteral("[\"a'b\\\\c\",1]");
        QTRY_COMPARE(inPage(lastCameraEvent).toString(), expected);

        // On to the speaker: two speakers listed, the current one chosen.
        inPage("document.getElementById('works').click(); "
               "document.getElementById('works').click()");
        QTRY_COMPARE(view->currentChecking(), DeviceTestView::CheckingSpeaker);
        QCOMPARE(inPage("document.getElementById('speakerList').options.length").toInt(), 2);
        // A play with two arguments is refused; with one it plays.
        inPage("webAdapter.SpeakerPlay(1, 2)");
        inPage("webAdapter.GetStartType()"); // runs the page's earlier calls
        QCoreApplication::processEvents();
        QVERIFY(!view->isSpeakerPlaying());
        inPage("document.getElementById('play').click()");
        QTRY_VERIFY(view->isSpeakerPlaying());
        QVERIFY(m_engine->journal.contains("speaker:" + devices->currentSpeakerId() + ",sound"));

        // The machine's facts come back through the page's receivers.
        inPage("document.getElementById('works').click()");
        QTRY_VERIFY(!view->isSpeakerPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(
                inPage("document.getElementById('ram').textContent").toString().endsWith("G"),
                kWaitMs);
        QVERIFY(!inPage("document.getElementById('cpu').textContent").toString().isEmpty());
        // This machine has no Mac version list: the page names the
        // system that runs.
        QCOMPARE(inPage("document.getElementById('systemVersion').textContent").toString(),
                 QSysInfo::prettyProductName());
        ran = true;
        // Finishing passes the test and closes the window.
        inPage("document.getElementById('works').click()");
    });

    manager->showView(QString(), nullptr, DeviceTestManager::ShowPageInClass);

    // The window does not wait: the page runs from the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(ran, 4 * kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!manager->IsOpen(), kWaitMs);
    // The window goes with its page: no renderer stays for it.
    QTRY_COMPARE_WITH_TIMEOUT(rendererProcessCount(), 0, kWaitMs);
    QVERIFY(!manager->isNeedShow());
    QCOMPARE(QSettings(DeviceTestManager::stateFilePath(), QSettings::IniFormat)
                     .value("config/startTime")
                     .toString(),
             QDate::currentDate().toString("yyyy-MM-dd"));
}

void tst_DeviceTestPage::classBoardOffersTheDailyTest_data()
{
    QTest::addColumn<QString>("passed"); // the day the test was last passed
    QTest::addColumn<bool>("rejoin");
    QTest::addColumn<bool>("shown");

    const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    QTest::newRow("due") << yesterday << false << true;
    QTest::newRow("passed today") << QDate::currentDate().toString("yyyy-MM-dd") << false << false;
    QTest::newRow("joined again") << yesterday << true << false;
}

void tst_DeviceTestPage::classBoardOffersTheDailyTest()
{
    QFETCH(QString, passed);
    QFETCH(bool, rejoin);
    QFETCH(bool, shown);

    DeviceTestManager *manager = DeviceTestManager::instance();
    {
        // An earlier test's closed window would count as today's test.
        QSettings state(DeviceTestManager::stateFilePath(), QSettings::IniFormat);
        state.setValue("config/startTime", passed);
        state.remove("config/closedTime");
    }
    manager->initData();
    manager->setreJoinCurrent(rejoin);
    QString pageType;
    DialogAnswerer answerer([&pageType](QDialog *dialog) {
        if (auto *view = qobject_cast<DeviceTestView *>(dialog)) {
            pageType = view->pageType();
            view->CloseWindow();
        }
    });
    StudentClassBoard board(m_mainWindow.get());

    board.testDevices();

    // The board goes on while the test shows; its user (the answer above)
    // closes it.
    QCOMPARE(manager->IsOpen() && manager->view()->isVisible(), shown);
    QVERIFY(!manager->getreJoinCurrent());
    QTRY_COMPARE(pageType, shown ? QStringLiteral("inClass") : QString());
    QTRY_VERIFY(!manager->IsOpen());
}

QTEST_MAIN(tst_DeviceTestPage)
#include "tst_devicetestpage.moc"
