#include "logcapture.h"
#include "soundserver.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "utils/soundflower/soundflowerloader.h"
#include "view/devicetest/dialogitem.h"
#include "view/devicetest/soundflowerpilotdialog.h"
#include "view/dialog/confirmdialog.h"
#include "view/mainwindow.h"

#include <QAbstractButton>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

namespace {

const QString kQuestion
        = "It is detected that you do not have a sound recording tool installed, which "
          "will result in the lack of student sounds and courseware sounds in the "
          "playback video. Please install it now.";
const QString kWaiting = "installing...";
const QString kSuccess = "Sound recording tool installed successfully";
const QString kFailure = "Sound recording tool installed failed, which will result in the lack of "
                         "student sounds and courseware sounds in the playback video.";
// What the conversation adds, in our words, on what to do.
const QString kNotLoaded
        = "\n\nThe sound server answers, but the virtual sound device \"Classdesk Sound\" is not "
          "loaded: load it as step 2 of the guide shows, in a terminal, which also tells you why "
          "it fails.";
const QString kNoServer = "\n\nNo sound server answers (PulseAudio or PipeWire): start your "
                          "desktop's sound server (for example \"pulseaudio --start\" in a "
                          "terminal), and try again.";
// What the answerer records for the guide, which is no confirm dialog.
const QString kGuide = "<guide>";
// The waiting state's length here, and a device start late within it.
constexpr int kWaitingMs = 1500;
const QByteArray kLateStart = "sleep 0.5\n";

QByteArray shippedScript()
{
    return TestEnvironment::readFile(TestEnvironment::sourceDir() + "/resources/Soundflower/load");
}

} // namespace

// The installer's conversations against a private sound server and the
// scripts run as real child processes.
class tst_SoundFLowerLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void installedAndLoadedFollowTheSoundServer();
    void conversation_data();
    void conversation();
    void cancelledStartAsksAgain();
    void questionThatCannotShowDoesNotLoop();

private:
    void writeScript(const QString &name, const QByteArray &content);
    bool sinkLoaded() const;

    SoundServer m_server;
    std::unique_ptr<MainWindow> m_mainWindow;
    SoundFLowerLoader *m_loader = nullptr;
};

void tst_SoundFLowerLoader::initTestCase()
{
    m_server.useInThisProcess();
    if (!m_server.start({{"speakers", "Speakers", 48000}}))
        QSKIP(qPrintable("no private sound server here: " + m_server.errorString()));
    loadShippedUiTables("en");
    DialogItem::checkIntervalMs = 50;
    // Room for the script's start and the sound server's load on a loaded
    // machine, well short of the program's three seconds.
    SoundFLowerLoader::waitingMs = kWaitingMs;
    m_loader = SoundFLowerLoader::instance();
}

void tst_SoundFLowerLoader::init()
{
    m_mainWindow = std::make_unique<MainWindow>();
    m_loader->setParentWidget(m_mainWindow.get());
    QFile::remove(TestEnvironment::resourcesDir() + "/Soundflower/load");
    QFile::remove(TestEnvironment::resourcesDir() + "/Soundflower/loadTrtcAudioDevice");
}

void tst_SoundFLowerLoader::cleanup()
{
    m_loader->setScriptRunner({});
    m_mainWindow.reset();
    // Unload the device again, whoever loaded it.
    const QByteArray modules = m_server.pactl({"list", "short", "modules"}).value_or(QByteArray());
    for (const QByteArray &line : modules.split('\n')) {
        if (line.contains("sink_name=classdesk_sound"))
            m_server.pactl({"unload-module", QString::fromLatin1(line.split('\t').value(0))});
    }
    QTRY_VERIFY(!sinkLoaded());
}

void tst_SoundFLowerLoader::writeScript(const QString &name, const QByteArray &content)
{
    TestEnvironment::writeFile(TestEnvironment::resourcesDir() + "/Soundflower/" + name, content);
}

bool tst_SoundFLowerLoader::sinkLoaded() const
{
    return m_server.pactl({"list", "short", "sinks"})
            .value_or(QByteArray())
            .contains("\tclassdesk_sound\t");
}

void tst_SoundFLowerLoader::installedAndLoadedFollowTheSoundServer()
{
    LogCapture log;
    QVERIFY(m_loader->isSoundFlowerInstall());
    QVERIFY(m_loader->isTrtcAudioDeviceInstalled());
    QVERIFY(!SoundFLowerLoader::isSoundflowerLoaded());
    QVERIFY(log.contains("driver is installed, but does not appear to be running"));

    writeScript("load", shippedScript());
    QProcess script;
    script.start("/bin/sh", {TestEnvironment::resourcesDir() + "/Soundflower/load"});
    QVERIFY(script.waitForFinished(20000));
    QCOMPARE(script.exitCode(), 0);
    QVERIFY(SoundFLowerLoader::isSoundflowerLoaded());
    // What a screen share with the computer's sound captures.
    QVERIFY(m_server.pactl({"list", "short", "sources"})
                    .value_or(QByteArray())
                    .contains(SoundFLowerLoader::monitorSourceName().toUtf8()));
    // The script run again loads no second device.
    script.start("/bin/sh", {TestEnvironment::resourcesDir() + "/Soundflower/load"});
    QVERIFY(script.waitForFinished(20000));
    QCOMPARE(m_server.pactl({"list", "short", "sinks"})
                     .value_or(QByteArray())
                     .count("classdesk_sound\t"),
             1);
}

void tst_SoundFLowerLoader::conversation_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("serverRuns");

    // The device comes up while the waiting state shows (kWaitingMs).
    QTest::newRow("shipped-script") << "installSoundFlower" << shippedScript() << "okButton" << true
                                    << QStringList{kQuestion, kWaiting, kSuccess} << true << true;
    QTest::newRow("device-late-in-the-wait")
            << "installAll" << kLateStart + shippedScript() << "okButton" << true
            << QStringList{kQuestion, kWaiting, kSuccess} << true << true;
    QTest::newRow("device-never-comes")
            << "installSoundFlower" << QByteArray("exit 0\n") << "okButton" << true
            << QStringList{kQuestion, kWaiting, kGuide, kFailure + kNotLoaded} << false << true;
    // No script: the start fails, and only the TRTC member skips the guide.
    QTest::newRow("trtc-script-missing")
            << "installTrtcAudioDevice" << QByteArray() << "okButton" << true
            << QStringList{kQuestion, kFailure + kNotLoaded} << false << true;
    QTest::newRow("script-missing")
            << "installSoundFlower" << QByteArray() << "okButton" << true
            << QStringList{kQuestion, kGuide, kFailure + kNotLoaded} << false << true;
    QTest::newRow("declined") << "installSoundFlower" << shippedScript() << "cancelButton" << false
                              << QStringList{kQuestion} << false << true;
    // Without a sound server each step says so, and what to do.
    QTest::newRow("no-sound-server")
            << "installSoundFlower" << shippedScript() << "okButton" << true
            << QStringList{kQuestion + kNoServer, kWaiting, kGuide, kFailure + kNoServer} << false
            << false;
}

void tst_SoundFLowerLoader::conversation()
{
    QFETCH(QString, member);
    QFETCH(QByteArray, script);
    QFETCH(QString, answer);
    QFETCH(bool, result);
    QFETCH(QStringList, dialogs);
    QFETCH(bool, loaded);
    QFETCH(bool, serverRuns);

    if (!serverRuns)
        m_server.stop();
    // Back for the checks and the clean-up, however the function ends.
    const auto restart = qScopeGuard([this] {
        if (!m_server.isRunning())
            QVERIFY(m_server.start({{"speakers", "Speakers", 48000}}));
    });
    const QString name = member == "installAll"               ? "loadAll"
                         : member == "installTrtcAudioDevice" ? "loadTrtcAudioDevice"
                                                              : "load";
    if (!script.isEmpty())
        writeScript(name, script);
    QStringList seen;
    DialogAnswerer answerer([&](QDialog *dialog) {
        if (qobject_cast<SoundFlowerPilotDialog *>(dialog)) {
            seen << kGuide;
            dialog->findChild<QAbstractButton *>("soundflowerclosetbtn")->click();
            return;
        }
        auto *confirm = qobject_cast<ConfirmDialog *>(dialog);
        seen << confirm->text();
        // The waiting state closes itself.
        if (confirm->text() != kWaiting)
            dialog->findChild<QAbstractButton *>(seen.size() == 1 ? answer : "okButton")->click();
    });
    bool answered = false;
    if (member == "installAll")
        answered = m_loader->installAll();
    else if (member == "installTrtcAudioDevice")
        answered = m_loader->installTrtcAudioDevice();
    else
        answered = m_loader->installSoundFlower();
    QCOMPARE(answered, result);
    QCOMPARE(seen, dialogs);
    if (!serverRuns)
        QVERIFY(m_server.start({{"speakers", "Speakers", 48000}}));
    QCOMPARE(sinkLoaded(), loaded);
}

void tst_SoundFLowerLoader::cancelledStartAsksAgain()
{
    // The system's password prompt, cancelled once, then the real start.
    int runs = 0;
    m_loader->setScriptRunner([&runs](const QString &path) {
        if (++runs == 1)
            return int(SoundFLowerLoader::LoadCancelled);
        return QProcess::startDetached("/bin/sh", {path}) ? 0 : int(SoundFLowerLoader::LoadFailed);
    });
    writeScript("load", shippedScript());
    int questions = 0;
    DialogAnswerer answerer([&questions](QDialog *dialog) {
        auto *confirm = qobject_cast<ConfirmDialog *>(dialog);
        if (confirm && confirm->text() == kQuestion)
            ++questions;
        if (confirm && confirm->text() != kWaiting)
            dialog->findChild<QAbstractButton *>("okButton")->click();
    });
    QVERIFY(m_loader->installSoundFlower());
    QCOMPARE(runs, 2);
    QCOMPARE(questions, 2);
    QVERIFY(sinkLoaded());
}

void tst_SoundFLowerLoader::questionThatCannotShowDoesNotLoop()
{
    // Another dialog holds the main window: no question can show.
    QWidget other;
    m_mainWindow->onDialogShown(&other);
    writeScript("load", shippedScript());
    LogCapture log;
    QVERIFY(m_loader->installSoundFlower());
    QVERIFY(log.contains("the virtual sound device question cannot be shown"));
    QVERIFY(!sinkLoaded());
    m_mainWindow->onDialogShown(nullptr);
}

QTEST_MAIN(tst_SoundFLowerLoader)
#include "tst_soundflowerloader.moc"
