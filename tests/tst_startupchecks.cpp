#include "logcapture.h"
#include "testenvironment.h"

#include "clientcontext.h"
#include "mainfunctions.h"
#include "maintest.h"
#include "model/statelocalsaver.h"
#include "startupchecks.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// The machine's drivers as a table row describes them; records what the
// check asked it to do.
class FakeDrivers : public VirtualAudioDrivers
{
public:
    bool appleSilicon = false;
    bool trtcInstalled = false;
    bool soundFlowerInstalled = false;
    bool soundFlowerLoaded = false;
    bool installResult = false;
    bool startResult = false;
    QStringList actions;

    bool isAppleSilicon() override { return appleSilicon; }
    bool isTrtcAudioDeviceInstalled() override { return trtcInstalled; }
    bool isSoundFlowerInstalled() override { return soundFlowerInstalled; }
    bool isSoundFlowerLoaded() override { return soundFlowerLoaded; }
    bool installAll() override { return act("installAll", installResult); }
    bool installSoundFlower() override { return act("installSoundFlower", installResult); }
    bool installTrtcAudioDevice() override { return act("installTrtcAudioDevice", installResult); }
    bool startSoundFlower() override { return act("startSoundFlower", startResult); }

private:
    bool act(const char *name, bool result)
    {
        actions << QLatin1String(name);
        return result;
    }
};

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class tst_StartupChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void updateInfoIsRead_data();
    void updateInfoIsRead();
    void emptyUpdateInfoKeepsEarlierValues();

    void virtualAudioDriverTable_data();
    void virtualAudioDriverTable();

    void devicePermissionsPerRole_data();
    void devicePermissionsPerRole();

    void staleCachesGoFromConfigurationFolderOnly();

    void stateSaverLivesBetweenInitAndUninit();

    void demoDataSwitch_data();
    void demoDataSwitch();

private:
    std::unique_ptr<ClientContext> m_context;
};

void tst_StartupChecks::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    g_inner_inst_id.clear();
    g_UpdateStatus.clear();
    g_isGotoPage = true;
    g_tipText.clear();
    g_download_url.clear();
    g_test_generatedemoinfo = false;
}

void tst_StartupChecks::cleanup()
{
    m_context.reset();
}

void tst_StartupChecks::updateInfoIsRead_data()
{
    QTest::addColumn<QString>("updateInfo");
    QTest::addColumn<QString>("instId");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("gotoPage");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("url");

    QTest::newRow("download-1") << R"({"inner_institution_id":"77","update":"2","is_download":"1",)"
                                   R"("tip_text":"please update","download_url":"https://x/y.dmg"})"
                                << "77"
                                << "2" << true << "please update"
                                << "https://x/y.dmg";
    QTest::newRow("download-0") << R"({"update":"1","is_download":"0"})"
                                << ""
                                << "1" << false << ""
                                << "";
    QTest::newRow("download-true-is-not-1") << R"({"is_download":"true"})"
                                            << ""
                                            << "" << false << ""
                                            << "";
    QTest::newRow("no-keys") << "{}"
                             << ""
                             << "" << false << ""
                             << "";
    QTest::newRow("not-json") << "update me"
                              << ""
                              << "" << false << ""
                              << "";
}

void tst_StartupChecks::updateInfoIsRead()
{
    QFETCH(QString, updateInfo);
    // Values of an earlier check that the new information must replace.
    g_inner_inst_id = QStringLiteral("old");
    g_UpdateStatus = QStringLiteral("old");
    g_tipText = QStringLiteral("old");
    g_download_url = QStringLiteral("old");
    m_context->localData.insert(QStringLiteral("update_info"), updateInfo);

    LogCapture log;
    QVERIFY(checkKdInst());

    QTEST(g_inner_inst_id, "instId");
    QTEST(g_UpdateStatus, "status");
    QTEST(g_isGotoPage, "gotoPage");
    QTEST(g_tipText, "tip");
    QTEST(g_download_url, "url");
    QVERIFY(log.contains(QStringLiteral("checkKdInst updateInfo = ") + updateInfo));
}

void tst_StartupChecks::emptyUpdateInfoKeepsEarlierValues()
{
    m_context->localData.insert(QStringLiteral("update_info"),
                                R"({"update":"2","is_download":"0","tip_text":"t"})");
    QVERIFY(checkKdInst());

    m_context->localData.insert(QStringLiteral("update_info"), QString());
    QVERIFY(!checkKdInst());
    QCOMPARE(g_UpdateStatus, QStringLiteral("2"));
    QCOMPARE(g_isGotoPage, false);
    QCOMPARE(g_tipText, QStringLiteral("t"));

    // Nothing read yet: the prompt's default stays.
    g_isGotoPage = true;
    ClientContext::clientContext = nullptr;
    QVERIFY(!checkKdInst());
    QCOMPARE(g_isGotoPage, true);
}

void tst_StartupChecks::virtualAudioDriverTable_data()
{
    QTest::addColumn<bool>("appleSilicon");
    QTest::addColumn<bool>("trtc");
    QTest::addColumn<bool>("soundFlower");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("installResult");
    QTest::addColumn<bool>("startResult");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("result");

    const QString m1 = QStringLiteral("this is M1 Macbook,will not install soundflower!");
    QTest::newRow("apple-silicon-trtc-present-no-prompt")
            << true << true << false << false << false << false << QStringList() << m1 << true;
    QTest::newRow("apple-silicon-trtc-missing")
            << true << false << false << false << true << false
            << QStringList{"installTrtcAudioDevice"}
            << "install virtual audio driver TRTC Audio Device" << true;
    QTest::newRow("apple-silicon-trtc-declined")
            << true << false << true << true << false << true
            << QStringList{"installTrtcAudioDevice"} << m1 << false;
    QTest::newRow("intel-none-installed")
            << false << false << false << true << true << false << QStringList{"installAll"}
            << "install virtual audio driver TRTC Audio Device and SoundFlower" << true;
    QTest::newRow("intel-soundflower-missing")
            << false << true << false << true << false << true << QStringList{"installSoundFlower"}
            << "install virtual audio driver SoundFlower" << false;
    QTest::newRow("intel-trtc-missing") << false << false << true << true << true << false
                                        << QStringList{"installTrtcAudioDevice"}
                                        << "install virtual audio driver TRTC Audio Device" << true;
    QTest::newRow("intel-both-running")
            << false << true << true << true << false << false << QStringList() << "" << true;
    QTest::newRow("intel-both-not-running-start-fails")
            << false << true << true << false << true << false << QStringList{"startSoundFlower"}
            << "" << false;
    QTest::newRow("intel-both-not-running-start-succeeds")
            << false << true << true << false << false << true << QStringList{"startSoundFlower"}
            << "" << true;
    QTest::newRow("intel-install-declined-but-started")
            << false << false << false << false << false << true
            << QStringList{"installAll", "startSoundFlower"}
            << "install virtual audio driver TRTC Audio Device and SoundFlower" << true;
}

void tst_StartupChecks::virtualAudioDriverTable()
{
    FakeDrivers drivers;
    QFETCH(bool, appleSilicon);
    QFETCH(bool, trtc);
    QFETCH(bool, soundFlower);
    QFETCH(bool, loaded);
    QFETCH(bool, installResult);
    QFETCH(bool, startResult);
    QFETCH(QString, logLine);
    drivers.appleSilicon = appleSilicon;
    drivers.trtcInstalled = trtc;
    drivers.soundFlowerInstalled = soundFlower;
    drivers.soundFlowerLoaded = loaded;
    drivers.installResult = installResult;
    drivers.startResult = startResult;

    LogCapture log;
    QTEST(installVirtualAudioDriver(drivers), "result");
    QTEST(drivers.actions, "actions");
    if (!logLine.isEmpty())
        QVERIFY2(log.contains(logLine), qPrintable(log.messages().join('\n')));
    if (!appleSilicon)
        QVERIFY(!log.contains(QStringLiteral("M1 Macbook")));
}

void tst_StartupChecks::devicePermissionsPerRole_data()
{
    QTest::addColumn<QString>("clientType");
    QTest::addColumn<QList<int>>("kinds");

    QTest::newRow("teacher") << "teacher" << QList<int>{0, 1, 2, 3};
    QTest::newRow("student") << "student" << QList<int>{0, 1};
    QTest::newRow("assistant") << "assistant" << QList<int>{0, 1};
    QTest::newRow("no-role") << "" << QList<int>{0, 1};
    QTest::newRow("role-compared-exactly") << "Teacher" << QList<int>{0, 1};
}

void tst_StartupChecks::devicePermissionsPerRole()
{
    QFETCH(QString, clientType);
    QTEST(deviceAccessKindsFor(clientType), "kinds");
}

void tst_StartupChecks::staleCachesGoFromConfigurationFolderOnly()
{
    const QString config = TestEnvironment::freshDir(QStringLiteral("config"));
    const QString data = TestEnvironment::freshDir(QStringLiteral("data"));
    const QStringList stale{"/cache/data8/a/b.bin",
                            "/cache/data8/.hidden",
                            "/cache/prepared/p.bin",
                            "/sub/s.txt",
                            "/dump/d.dmp"};
    const QStringList kept{
            "/cache/webppt/keep.zip", "/subway/keep.txt", "/WebpageIcons.db-journal"};
    for (const QString &path : stale + kept)
        touch(config + path);
    touch(config + "/WebpageIcons.db");
    for (const QString &path : stale)
        touch(data + path);
    touch(data + "/WebpageIcons.db");

    deleteStaleCaches(config);

    for (const char *gone :
         {"/cache/data8", "/cache/prepared", "/sub", "/dump", "/WebpageIcons.db"})
        QVERIFY2(!QFileInfo::exists(config + gone), gone);
    for (const QString &path : kept)
        QVERIFY2(QFileInfo::exists(config + path), qPrintable(path));
    for (const QString &path : stale)
        QVERIFY2(QFileInfo::exists(data + path), qPrintable(path));
    QVERIFY(QFileInfo::exists(data + "/WebpageIcons.db"));
}

void tst_StartupChecks::stateSaverLivesBetweenInitAndUninit()
{
    QVERIFY(!StateLocalSaver::instance());
    initModulesAfterContext();
    QVERIFY(StateLocalSaver::instance());
    uninitModules();
    QVERIFY(!StateLocalSaver::instance());
    // A second shut-down finds nothing to stop.
    uninitModules();
}

void tst_StartupChecks::demoDataSwitch_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("generateDemoData");
    QTest::addColumn<bool>("on");

    QTest::newRow("demo-data-1") << ""
                                 << "1" << true;
    QTest::newRow("demo-data-0") << ""
                                 << "0" << false;
    QTest::newRow("demo-data-true") << ""
                                    << "true" << false;
    QTest::newRow("test-configuration") << "test"
                                        << "" << true;
    QTest::newRow("test-configuration-demo-0") << "test"
                                               << "0" << true;
}

void tst_StartupChecks::demoDataSwitch()
{
    QFETCH(QString, environment);
    QFETCH(QString, generateDemoData);
    m_context->setParameter(QStringLiteral("evniornment"), environment);
    m_context->setParameter(QStringLiteral("generatedemodata"), generateDemoData);

    LogCapture log;
    maintest();
    QTEST(isSwcOpenGenerateDemoData(), "on");
    QVERIFY(log.contains(QStringLiteral("after client context init")));
}

QTEST_MAIN(tst_StartupChecks)
#include "tst_startupchecks.moc"
