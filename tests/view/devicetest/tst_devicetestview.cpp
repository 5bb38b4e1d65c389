#include "businessreplies.h"
#include "devicetestengine.h"
#include "httpserver.h"
#include "logcapture.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "utils/mac/machelper.h"
#include "utils/sysinfo/systeminfomanager.h"
#include "view/common/uisettings.h"
#include "view/devicetest/devicetestmanager.h"
#include "view/devicetest/devicetestview.h"
#include "view/dialog/confirmdialog.h"
#include "view/mainwindow.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kReport = QStringLiteral("http://127.0.0.1:9/report");

} // namespace

/*
 * The device-test window outside a browser: the page address it builds, when
 * it opens at all, its answers to the page, the scripts it runs in the page,
 * and the device checks it drives on the media engine.
 */
class tst_DeviceTestView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pageAddress_data();
    void pageAddress();
    void pageTypeAndClassMembers();
    void closedWithItsXWaitsForTomorrow();
    void notOpenedWhileAnotherDialogShows();
    void shownWithoutWaitingItsMaskGoesWithIt();
    void permissionMatrix_data();
    void permissionMatrix();
    void engineFetchedFromTheBusinessServer_data();
    void engineFetchedFromTheBusinessServer();
    void zegoStartedHereIsShutDownOnClose();

    void answersToThePage();
    void memoryTexts_data();
    void memoryTexts();
    void scriptsEscapeTexts();
    void systemVersionParsing_data();
    void systemVersionParsing();

    void sameCheckAgainDoesNothing();
    void speakerToCameraStopsTheSound_data();
    void speakerToCameraStopsTheSound();
    void deviceEventsForwarded_data();
    void deviceEventsForwarded();
    void cameraErrorOnlyDuringTheCameraCheck();
    void volumesPolled();
    void speakerChoiceFollowsTheSound();

private:
    // A window on a recording view, not shown.
    DeviceTestView *makeWindow();
    RecordingView *recording(DeviceTestView *view) const;
    // Opens the window and runs during() inside its wait; the window is
    // closed after it. The addresses it loaded.
    QStringList open(DeviceTestManager::ShowPageType type,
                     const QString &url = QString(),
                     std::function<void(DeviceTestView *)> during = {});
    QStringList scriptsSince(DeviceTestView *view, int from) const;

    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<DeviceTestEngine> m_engine;
    std::unique_ptr<MainWindow> m_mainWindow;
    QPointer<DeviceTestView> m_view;
    int m_systemVolume = 30;
};

void tst_DeviceTestView::initTestCase()
{
    qRegisterMetaType<StreamDeviceType>();
    qRegisterMetaType<StreamDeviceWorkingState>();
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_server.listen());
    DeviceTestView::setCheckIntervalMs(20);
    StreamContext::setSystemOutput({[this] { return m_systemVolume; },
                                    [this](int volume) { m_systemVolume = volume; },
                                    [] { return false; },
                                    [](bool) {
                                    }});
}

void tst_DeviceTestView::init()
{
    QFile::remove(DeviceTestManager::stateFilePath());
    DeviceTestManager::instance()->initData();
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_user = std::make_unique<User>(QStringLiteral(
            R"({"id":"u1","type":"student","name":"Sam 'S'","mobile":"5551","token":"tk"})"));
    m_context->currentUser = m_user.get();
    m_context->setInstitutionId(7);
    m_context->setParameter(QStringLiteral("reportServerUrl"), kReport);
    m_context->setParameter(QStringLiteral("language"), QStringLiteral("en"));
    m_engine = std::make_unique<DeviceTestEngine>();
    m_engine->cameras = {{"cam1", "Front"}, {"cam2", "Back"}};
    m_engine->microphones = {{"mic1", "Headset"}};
    m_engine->speakers = {{"spk1", "Speakers"}, {"spk2", "Phones"}};
    m_engine->setTestItems({"camera", "microphone", "speaker"});
    StreamContext::streamContext = m_engine.get();
    StreamContext::initialized = true;
    m_context->classController = new TeacherClassController(m_context.get());
    m_context->classController->getDeviceController()->refreshDevices();
    m_mainWindow = std::make_unique<MainWindow>();
    machelper::overrideAuthorizationStatus(machelper::Camera, -1);
    machelper::overrideAuthorizationStatus(machelper::Microphone, -1);
}

void tst_DeviceTestView::cleanup()
{
    delete m_view.data();
    m_mainWindow.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    StreamContext::streamContext = nullptr;
    StreamContext::initialized = false;
    m_engine.reset();
    StreamContextManager::instance()->setEngineStarts({});
}

DeviceTestView *tst_DeviceTestView::makeWindow()
{
    m_view = new DeviceTestView(nullptr, new RecordingView);
    return m_view;
}

RecordingView *tst_DeviceTestView::recording(DeviceTestView *view) const
{
    return static_cast<RecordingView *>(view->webAdapter()->view());
}

QStringList tst_DeviceTestView::scriptsSince(DeviceTestView *view, int from) const
{
    return recording(view)->scripts.mid(from);
}

QStringList tst_DeviceTestView::open(DeviceTestManager::ShowPageType type,
                                     const QString &url,
                                     std::function<void(DeviceTestView *)> during)
{
    DeviceTestView *view = makeWindow();
    RecordingView *page = recording(view);
    QStringList loads;
    DialogAnswerer answerer([&](QDialog *dialog) {
        if (dialog != view) {
            // A question on the way (the permissions): declined.
            DialogAnswerer::pressButton(QStringLiteral("cancelButton"))(dialog);
            return;
        }
        loads = page->loads;
        if (during)
            during(view);
        view->CloseWindow();
    });
    view->showView(url, nullptr, type);
    // Shown, the window stays until the user closes it (here the answer
    // above, from the event loop); closed, it deletes itself.
    if (m_view && m_view->isVisible() && !QTest::qWaitFor([this] { return m_view.isNull(); }))
        qWarning("the device test window was still open after its answer");
    return loads;
}

void tst_DeviceTestView::pageAddress_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("reportUrl");
    QTest::addColumn<QString>("testUrl");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("base"); // "page": the unpacked page
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("dataUrl");

    QTest::newRow("en, slash added") << "en" << kReport << ""
                                     << ""
                                     << "page"
                                     << "lang=en&data=" << kReport + "/";
    QTest::newRow("ch") << "ch" << kReport + "/"
                        << ""
                        << ""
                        << "page"
                        << "data=" << kReport + "/";
    QTest::newRow("EN is not en") << "EN" << kReport << ""
                                  << ""
                                  << "page"
                                  << "data=" << kReport + "/";
    QTest::newRow("backslash kept") << "en"
                                    << "http://h\\"
                                    << ""
                                    << ""
                                    << "page"
                                    << "lang=en&data="
                                    << "http://h\\";
    QTest::newRow("no report host: the default") << "en"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "page"
                                                 << "lang=en&data="
                                                 << "https://report.test/";
    QTest::newRow("page asked for") << "en" << kReport << ""
                                    << "http://127.0.0.1:9/p.html"
                                    << "http://127.0.0.1:9/p.html"
                                    << "lang=en&data=" << kReport + "/";
    QTest::newRow("test page of 5 ignored") << "en" << kReport << "a.htm"
                                            << ""
                                            << "page"
                                            << "lang=en&data=" << kReport + "/";
    QTest::newRow("test page of 6 replaces") << "en" << kReport << "ab.htm"
                                             << "http://127.0.0.1:9/p.html"
                                             << "ab.htm"
                                             << "lang=en&data=" << kReport + "/";
}

void tst_DeviceTestView::pageAddress()
{
    QFETCH(QString, language);
    QFETCH(QString, reportUrl);
    QFETCH(QString, testUrl);
    QFETCH(QString, url);
    QFETCH(QString, base);
    QFETCH(QString, prefix);
    QFETCH(QString, dataUrl);

    m_context->setParameter(QStringLiteral("language"), language);
    m_context->setParameter(QStringLiteral("reportServerUrl"), reportUrl);
    m_context->setParameter(QStringLiteral("deviceTestReportUrl"),
                            QStringLiteral("https://report.test/"));
    QSettings(DeviceTestManager::stateFilePath(), QSettings::IniFormat)
            .setValue("config/TestUrl", testUrl);

    const QStringList loads = open(DeviceTestManager::ShowPageInClass, url);
    QCOMPARE(loads.size(), 1);
    const int query = loads.first().indexOf(QLatin1Char('?'));
    const QString address = loads.first().left(query);
    if (base == QLatin1String("page")) {
        QVERIFY2(address.startsWith("file:///")
                         && address.endsWith("/assets/devicetest/view/device.html"),
                 qPrintable(address));
        // The page and its files are unpacked from the archive.
        QVERIFY(QFile::exists(address.mid(7)));
        QVERIFY(QFile::exists(QString(address.mid(7)).replace("device.html", "device.js")));
    } else {
        QCOMPARE(address, base);
    }
    const QString rest = loads.first().mid(query + 1);
    QVERIFY2(rest.startsWith(prefix), qPrintable(rest));
    const QString encoded = rest.mid(prefix.size());
    // Every byte but letters, digits, "-", ".", "_" and "~" is encoded.
    QVERIFY(!encoded.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9%._~-]"))));
    const QJsonObject data
            = QJsonDocument::fromJson(QByteArray::fromPercentEncoding(encoded.toLatin1())).object();
    QCOMPARE(data.value("url").toString(), dataUrl);
}

void tst_DeviceTestView::pageTypeAndClassMembers()
{
    auto *entry = new ClassEntry(
            QStringLiteral(R"({"id":"c9","roomid":"r9","institutionId":7,"lessonType":0})"));
    m_context->currentClass = entry;

    // A schedule-page test stops the class's engine first and starts one of
    // the configured kind.
    StreamContextManager::instance()->setEngineStarts({{},
                                                       [this](const QString &) {
                                                           StreamContext::streamContext
                                                                   = m_engine.get();
                                                           StreamContext::initialized = true;
                                                       },
                                                       {}});
    m_context->setParameter(QStringLiteral("streamService"), QStringLiteral("trtc"));

    QString type;
    const auto dataOf = [](const QString &address) {
        const QString encoded = address.mid(address.indexOf("data=") + 5);
        return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toLatin1()));
    };
    const auto recordType = [&type](DeviceTestView *view) {
        type = view->pageType();
    };
    QString data = dataOf(open(DeviceTestManager::ShowPageInClass, {}, recordType).value(0));
    QCOMPARE(type, QStringLiteral("inClass"));
    QCOMPARE(data,
             QStringLiteral(R"({"course_id":"r9","guid":"%1","instid":7,"lid":"c9_7",)"
                            R"("platform":"2","uid":"u1","uname":"Sam 'S'","uphone":"5551",)"
                            R"("url":"%2/","utype":"student"})")
                     .arg(SystemInfoManager::instance()->getGuid(), kReport));

    // From the schedule page: the first time once, and no class members.
    data = dataOf(open(DeviceTestManager::ShowPageSchedule, {}, recordType).value(0));
    QCOMPARE(type, QStringLiteral("inScheduleFirst"));
    QVERIFY(!data.contains("course_id") && !data.contains("lid"));
    QCOMPARE(QSettings(DeviceTestManager::stateFilePath(), QSettings::IniFormat)
                     .value("config/firstshow")
                     .toString(),
             QStringLiteral("false"));
    open(DeviceTestManager::ShowPageSchedule, {}, recordType);
    QCOMPARE(type, QStringLiteral("inSchedule"));
}

// The daily test closed unanswered with the close button on its bar is not
// offered again at the next entry of the same day.
void tst_DeviceTestView::closedWithItsXWaitsForTomorrow()
{
    DeviceTestManager *manager = DeviceTestManager::instance();
    QVERIFY(manager->isNeedShow());
    bool pressed = false;
    open(DeviceTestManager::ShowPageInClass, {}, [&pressed](DeviceTestView *) {
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *button = qobject_cast<QToolButton *>(widget);
            if (button && button->objectName() == QLatin1String("DeviceTestViewCloseButton")) {
                button->click();
                pressed = true;
            }
        }
    });
    QVERIFY(pressed);
    QVERIFY(m_view.isNull());
    QVERIFY(!manager->isNeedShow());
    // Read again from its file, as at the program's next start.
    manager->initData();
    QVERIFY(!manager->isNeedShow());
    QCOMPARE(QSettings(DeviceTestManager::stateFilePath(), QSettings::IniFormat)
                     .value("config/closedTime")
                     .toString(),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QVERIFY(QSettings(DeviceTestManager::stateFilePath(), QSettings::IniFormat)
                    .value("config/startTime")
                    .toString()
                    .isEmpty());
}

void tst_DeviceTestView::notOpenedWhileAnotherDialogShows()
{
    // The update dialog is up: the test neither opens nor masks.
    DeviceTestView *view = makeWindow();
    bool returned = false;
    DialogAnswerer answerer([&](QDialog *dialog) {
        if (dialog == view)
            return;
        LogCapture log;
        view->showView(QString(), nullptr, DeviceTestManager::ShowPageInClass);
        returned = true;
        QVERIFY(!view->isVisible());
        QVERIFY(recording(view)->loads.isEmpty());
        // The update dialog closes only through its owner or a button.
        dialog->reject();
    });
    m_mainWindow->setUpdateInfo(QStringLiteral(
            R"({"needUpdate":1,"isForceUpdate":0,"updateInfoContent":"x","targetVersion":"9.9","isManual":1})"));
    m_mainWindow->showUpdateInfoDialog();
    QVERIFY(returned);
    QVERIFY(answerer.count() >= 1);
}

// The window does not wait for its user: the caller goes on while the
// window and the mask over the window behind it show; closing takes both.
void tst_DeviceTestView::shownWithoutWaitingItsMaskGoesWithIt()
{
    DeviceTestView *view = makeWindow();
    m_mainWindow->show();
    view->showView(QString(), m_mainWindow.get(), DeviceTestManager::ShowPageInClass);

    QVERIFY(view->isVisible());
    QCOMPARE(m_mainWindow->shownDialog(), view);
    const QList<DeviceTestMask *> masks = m_mainWindow->findChildren<DeviceTestMask *>();
    QCOMPARE(masks.size(), 1);
    const QPointer<DeviceTestMask> mask = masks.first();
    QVERIFY(mask->isVisible());
    QCOMPARE(mask->size(), m_mainWindow->size());

    view->CloseWindow();
    QTRY_VERIFY(m_view.isNull());
    QVERIFY(mask.isNull());
    QVERIFY(!m_mainWindow->shownDialog());
}

void tst_DeviceTestView::permissionMatrix_data()
{
    QTest::addColumn<int>("camera");
    QTest::addColumn<int>("microphone");
    QTest::addColumn<QString>("textKey"); // empty: nothing asked
    QTest::addColumn<int>("pane");

    const int allowed = machelper::Authorized;
    const int refused = machelper::Denied;
    QTest::newRow("both allowed") << allowed << allowed << "" << 0;
    QTest::newRow("neither") << refused << refused << "cameraMicAuthHint" << int(machelper::Camera);
    QTest::newRow("microphone refused")
            << allowed << refused << "micAuthHint" << int(machelper::Microphone);
    QTest::newRow("camera refused")
            << refused << allowed << "cameraAuthHint" << int(machelper::Camera);
}

void tst_DeviceTestView::permissionMatrix()
{
    QFETCH(int, camera);
    QFETCH(int, microphone);
    QFETCH(QString, textKey);
    QFETCH(int, pane);

    machelper::overrideAuthorizationStatus(machelper::Camera, camera);
    machelper::overrideAuthorizationStatus(machelper::Microphone, microphone);
    const std::optional<machelper::DeviceAuthHint> hint = machelper::deviceAuthHint();
    QCOMPARE(hint.has_value(), !textKey.isEmpty());
    if (!hint) {
        QVERIFY(!DeviceTestView::checkDeviceAuth());
        return;
    }
    QCOMPARE(hint->textKey, textKey);
    QCOMPARE(hint->pane, pane);

    // Confirmed: the user goes to the settings and the test does not open.
    DialogAnswerer confirm(DialogAnswerer::pressButton(QStringLiteral("okButton")));
    DeviceTestView *view = makeWindow();
    view->showView(QString(), nullptr, DeviceTestManager::ShowPageInClass);
    QCOMPARE(confirm.texts(), QStringList{UISettings::soleInstance()->getString(textKey)});
    QVERIFY(recording(view)->loads.isEmpty());
    delete view;

    // Declined: the test is shown anyway.
    QCOMPARE(open(DeviceTestManager::ShowPageInClass).size(), 1);
}

void tst_DeviceTestView::engineFetchedFromTheBusinessServer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("started"); // empty: not shown
    QTest::addColumn<QString>("logged");

    QTest::newRow("trtc") << QByteArray(
            R"({"status":1,"data":{"streamService":"trtc","trtcAppId":1400}})")
                          << "trtc"
                          << " use sdk, name =";
    QTest::newRow("no data") << QByteArray(R"({"status":0})") << ""
                             << " getdata error ";
    QTest::newRow("another engine")
            << QByteArray(R"({"status":1,"data":{"streamService":"qx"}})") << ""
            << " getdata sdk type error, error name =";
}

void tst_DeviceTestView::engineFetchedFromTheBusinessServer()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, started);
    QFETCH(QString, logged);

    m_server.route("/service/check/equipment", [reply](const HttpServer::Request &) {
        return BusinessReplies::response(reply);
    });
    m_context->setParameter(QStringLiteral("businessServerUrl"), m_server.url().toString());
    m_context->businessService = new DefaultBusinessService(m_context.get());
    StreamContext::streamContext = nullptr;
    StreamContext::initialized = false;
    QStringList starts;
    const auto start = [&starts, this](const char *name) {
        return [&starts, name, this](const QString &) {
            starts << QLatin1String(name);
            StreamContext::streamContext = m_engine.get();
            StreamContext::initialized = true;
        };
    };
    StreamContextManager::instance()->setEngineStarts({start("zego"), start("trtc"), {}});
    const int asked = m_server.requests("/service/check/equipment").size();
    LogCapture log;

    const QStringList loads = open(DeviceTestManager::ShowPageInClass);

    QVERIFY(log.contains(logged));
    QCOMPARE(m_server.requests("/service/check/equipment").size(), asked + 1);
    QCOMPARE(starts, started.isEmpty() ? QStringList() : QStringList{started});
    QCOMPARE(loads.size(), started.isEmpty() ? 0 : 1);
    if (!started.isEmpty())
        QCOMPARE(m_context->getParameter("trtcAppId"), QStringLiteral("1400"));
}

void tst_DeviceTestView::zegoStartedHereIsShutDownOnClose()
{
    // In class with an engine running: the engine is left alone.
    open(DeviceTestManager::ShowPageInClass);
    QVERIFY(StreamContext::initialized);
    QCOMPARE(StreamContext::streamContext, m_engine.get());

    // No engine yet: the window starts ZEGO and takes it down on close.
    StreamContext::streamContext = nullptr;
    StreamContext::initialized = false;
    m_context->setParameter(QStringLiteral("streamService"), QStringLiteral("zego"));
    m_context->setParameter(QStringLiteral("streamSdkBusinessType"), QStringLiteral("3"));
    StreamContextManager::instance()->setEngineStarts({[this](const QString &) {
                                                           StreamContext::streamContext
                                                                   = m_engine.get();
                                                           StreamContext::initialized = true;
                                                       },
                                                       {},
                                                       {}});
    bool upWhileOpen = false;
    open(DeviceTestManager::ShowPageInClass, {}, [&upWhileOpen](DeviceTestView *) {
        upWhileOpen = StreamContext::initialized;
    });
    QVERIFY(upWhileOpen);
    QVERIFY(!StreamContext::initialized);
    QCOMPARE(m_context->getParameter("streamSdkBusinessType"), QString());
}

void tst_DeviceTestView::answersToThePage()
{
    DeviceTestView *view = makeWindow();
    DeviceController *devices = m_context->classController->getDeviceController();
    devices->updateCurrentSpeaker(QStringLiteral("spk2"));

    const QJsonObject speakers
            = QJsonDocument::fromJson(view->speakerGetDeviceList().toUtf8()).object();
    QCOMPARE(speakers.value("currentkey").toString(), QStringLiteral("spk2"));
    QCOMPARE(speakers.value("devicelist").toArray().size(), 2);
    for (const QJsonValue &device : speakers.value("devicelist").toArray())
        QCOMPARE(m_engine->speakers.value(device["value"].toString()), device["label"].toString());
    QCOMPARE(view->currentChecking(), DeviceTestView::CheckingSpeaker);

    // No camera at all: an empty list, and no preview shown.
    m_engine->cameras.clear();
    devices->refreshDevices();
    QCOMPARE(view->videoGetDeviceList(), QStringLiteral(R"({"currentkey":"","devicelist":[]})"));
    QCOMPARE(view->currentChecking(), DeviceTestView::CheckingCamera);
    QVERIFY(view->videoShow() && view->videoShow()->isHidden());

    const QJsonObject mics
            = QJsonDocument::fromJson(view->microphoneGetDeviceList().toUtf8()).object();
    QCOMPARE(mics.value("devicelist").toArray().first()["label"].toString(),
             QStringLiteral("Headset"));
    QCOMPARE(view->currentChecking(), DeviceTestView::CheckingMicrophone);
    // The list query starts no microphone test.
    QCOMPARE(view->checkTimerId(), 0);
}

void tst_DeviceTestView::memoryTexts_data()
{
    QTest::addColumn<int>("megabytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sufficient");

    // The limit is 8 GB: 8000 MB is compared as 8.3125.
    QTest::newRow("8000 MB") << 8000 << "8G" << true;
    QTest::newRow("7000 MB") << 7000 << "7G" << false;
    QTest::newRow("1025 MB") << 1025 << "2G" << false;
    QTest::newRow("1024 MB") << 1024 << "1024M" << false;
}

void tst_DeviceTestView::memoryTexts()
{
    QFETCH(int, megabytes);
    QFETCH(QString, text);
    QFETCH(bool, sufficient);

    TestEnvironment::writeFile(DeviceTestManager::limitsFilePath(), R"({"minMemory":8})");
    DeviceTestManager::instance()->initData();
    bool enough = !sufficient;
    QCOMPARE(DeviceTestView::memoryText(megabytes, &enough), text);
    QCOMPARE(enough, sufficient);
    QFile::remove(DeviceTestManager::limitsFilePath());
    DeviceTestManager::instance()->initData();
}

void tst_DeviceTestView::scriptsEscapeTexts()
{
    DeviceTestView *view = makeWindow();
    view->notifyVideoDeviceStateChanged(QStringLiteral("a'b"), 1);
    view->notifySpeakerDeviceStateChanged(QStringLiteral("c\\d\n');alert(1);//"), 5);
    view->notifyRAM(QStringLiteral("8G"), true);
    view->notifyMicrophoneVolumeChanged(42);
    QCOMPARE(recording(view)->scripts,
             (QStringList{
                     "window.deviceEM.VideoDeviceStateChanged('a\\'b', 1);",
                     "window.deviceEM.SpeakerDeviceStateChanged('c\\\\d\\n\\');alert(1);//', 5);",
                     "window.deviceEM.NotifyRAM('8G', true);",
                     "window.deviceEM.MicrophoneVolumeChangedNotify(42);"}));
}

void tst_DeviceTestView::systemVersionParsing_data()
{
    QTest::addColumn<QByteArray>("plist");
    QTest::addColumn<QString>("version");

    const QByteArray head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
    QTest::newRow("version")
            << head
                       + "<key>ProductName</key><string>X</string>"
                         "<key>ProductVersion</key><string>13.4.1</string></dict></plist>"
            << "13.4.1";
    QTest::newRow("key then key") << head
                                             + "<key>ProductVersion</key><key>Other</key>"
                                               "<string>1</string></dict></plist>"
                                  << "";
    QTest::newRow("no plist root")
            << QByteArray("<dict><key>ProductVersion</key><string>1</string></dict>") << "";
    QTest::newRow("not XML") << QByteArray("ProductVersion=1") << "";
}

void tst_DeviceTestView::systemVersionParsing()
{
    QFETCH(QByteArray, plist);
    QFETCH(QString, version);
    QCOMPARE(DeviceTestView::ParserString(plist), version);
}

void tst_DeviceTestView::sameCheckAgainDoesNothing()
{
    DeviceTestView *view = makeWindow();
    view->setCurrentChecking(QStringLiteral("microphone"));
    const int timer = view->checkTimerId();
    QVERIFY(timer != 0);
    QVERIFY(m_engine->journal.contains(QStringLiteral("input:mic1,,-")));
    const QStringList journal = m_engine->journal;

    view->setCurrentChecking(QStringLiteral("microphone"));
    QCOMPARE(view->checkTimerId(), timer);
    QCOMPARE(m_engine->journal, journal);
    // The page hears of the request both times.
    QCOMPARE(recording(view)->scripts.count(
                     "window.deviceEM.notifyJslog('get CurrentChecking to microphone');"),
             2);

    view->setCurrentChecking(QStringLiteral("Video")); // case counts: none
    QCOMPARE(view->currentChecking(), DeviceTestView::CheckingNone);
    QCOMPARE(view->checkTimerId(), 0);
}

void tst_DeviceTestView::speakerToCameraStopsTheSound_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("playing") << true;
    QTest::newRow("silent") << false;
}

void tst_DeviceTestView::speakerToCameraStopsTheSound()
{
    QFETCH(bool, playing);

    DeviceTestView *view = makeWindow();
    view->setCurrentChecking(QStringLiteral("speaker"));
    QVERIFY(view->checkTimerId() != 0);
    if (playing)
        view->slot_SpeakerPlay(true);
    QCOMPARE(m_engine->journal.contains(QStringLiteral("speaker:spk1,sound")), playing);
    m_engine->journal.clear();

    view->setCurrentChecking(QStringLiteral("video"));

    QCOMPARE(m_engine->journal.count(QStringLiteral("speaker:,")), playing ? 1 : 0);
    QCOMPARE(view->checkTimerId(), 0);
    QVERIFY(!view->isSpeakerPlaying());
    QVERIFY(m_engine->journal.contains(QStringLiteral("input:,cam1,preview")));
    QVERIFY(!view->videoShow()->isHidden());
}

void tst_DeviceTestView::deviceEventsForwarded_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("script"); // empty: nothing sent

    QTest::newRow("any device, state 5, microphone check")
            << "microphone" << 0 << 5 << "window.deviceEM.MicrophoneDeviceStateChanged('d', 5);";
    QTest::newRow("any device, state 5, speaker check")
            << "speaker" << 0 << 5 << "window.deviceEM.SpeakerDeviceStateChanged('d', 5);";
    QTest::newRow("any device, state 5, camera check")
            << "video" << 0 << 5 << "window.deviceEM.VideoDeviceStateChanged('d', 5);";
    QTest::newRow("camera added, camera check")
            << "video" << 1 << 1 << "window.deviceEM.VideoDeviceStateChanged('d', 1);";
    QTest::newRow("camera event, microphone check") << "microphone" << 1 << 1 << "";
    QTest::newRow("speaker removed, speaker check")
            << "speaker" << 3 << 2 << "window.deviceEM.SpeakerDeviceStateChanged('d', 2);";
    QTest::newRow("state 3 never") << "speaker" << 3 << 3 << "";
    QTest::newRow("any device, state 1") << "speaker" << 0 << 1 << "";
    QTest::newRow("no check") << "none" << 2 << 1 << "";
}

void tst_DeviceTestView::deviceEventsForwarded()
{
    QFETCH(QString, check);
    QFETCH(int, type);
    QFETCH(int, state);
    QFETCH(QString, script);

    DeviceTestView *view = makeWindow();
    view->setCurrentChecking(check);
    const int before = recording(view)->scripts.size();
    view->slot_deviceStateChanged(
            StreamDeviceType(type), QStringLiteral("d"), StreamDeviceWorkingState(state));
    QCOMPARE(scriptsSince(view, before), script.isEmpty() ? QStringList() : QStringList{script});
}

void tst_DeviceTestView::cameraErrorOnlyDuringTheCameraCheck()
{
    DeviceTestView *view = makeWindow();
    DeviceController *devices = m_context->classController->getDeviceController();
    view->show();
    view->setCurrentChecking(QStringLiteral("speaker"));
    int before = recording(view)->scripts.size();
    emit devices->signal_deviceError(3, QStringLiteral("busy"));
    view->slot_deviceError(3, QStringLiteral("busy"));
    QCOMPARE(scriptsSince(view, before), QStringList());

    view->setCurrentChecking(QStringLiteral("video"));
    QVERIFY(!view->videoShow()->isHidden());
    before = recording(view)->scripts.size();
    view->slot_deviceError(3, QStringLiteral("busy"));
    QVERIFY(view->videoShow()->isHidden());
    QCOMPARE(scriptsSince(view, before),
             QStringList{"window.deviceEM.VideoDeviceState(false, 'Open failed');"});
}

void tst_DeviceTestView::volumesPolled()
{
    DeviceTestView *view = makeWindow();
    m_engine->captureVolume = 37;
    view->setCurrentChecking(QStringLiteral("microphone"));
    QTRY_VERIFY(recording(view)->scripts.contains(
            "window.deviceEM.MicrophoneVolumeChangedNotify(37);"));

    // The speaker's volume is set only during its own check, then polled.
    view->slot_SpeakerVolumeChanged(80);
    QCOMPARE(m_systemVolume, 30);
    view->setCurrentChecking(QStringLiteral("speaker"));
    view->slot_SpeakerVolumeChanged(65);
    QCOMPARE(m_systemVolume, 65);
    QCOMPARE(m_context->getLocalData("systemVolume"), QStringLiteral("65"));
    QTRY_VERIFY(
            recording(view)->scripts.contains("window.deviceEM.SpeakerVolumeChangedNotify(65);"));

    // An engine that does not follow the system volume: the poll stops.
    m_engine->followsSystemVolume = false;
    view->setCurrentChecking(QStringLiteral("none"));
    view->setCurrentChecking(QStringLiteral("speaker"));
    QVERIFY(view->checkTimerId() != 0);
    QTRY_COMPARE(view->checkTimerId(), 0);
    m_systemVolume = 30;
}

void tst_DeviceTestView::speakerChoiceFollowsTheSound()
{
    DeviceTestView *view = makeWindow();
    DeviceController *devices = m_context->classController->getDeviceController();
    view->setCurrentChecking(QStringLiteral("speaker"));

    // Silent: the choice starts no sound.
    view->slot_SpeakerDeviceChanged(QStringLiteral("spk2"));
    QCOMPARE(devices->currentSpeakerId(), QStringLiteral("spk2"));
    QVERIFY(!m_engine->journal.contains(QStringLiteral("speaker:spk2,sound")));

    // Playing: the sound moves to the new speaker.
    view->slot_SpeakerPlay(true);
    view->slot_SpeakerDeviceChanged(QStringLiteral("spk1"));
    QCOMPARE(m_engine->journal.mid(m_engine->journal.size() - 2),
             (QStringList{"setSpeaker:spk1", "speaker:spk1,sound"}));
}

QTEST_MAIN(tst_DeviceTestView)
#include "tst_devicetestview.moc"
