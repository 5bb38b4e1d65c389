#include "logcapture.h"
#include "mac/macutility.h"
#include "notificationcenter.h"
#include "testenvironment.h"
#include "utils/mac/machelper.h"
#include "utils/mac/procfs.h"

#include <QtTest>

#include <atomic>
#include <pthread.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

Q_DECLARE_METATYPE(QVector<machelper::SampleRateRange>)

class tst_MacHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void applicationMachineId_data();
    void applicationMachineId();
    void cpuAndMemoryFiles();
    void processTableFiles();
    void guidIsTheApplicationsMachineId();
    void bundleVersion_data();
    void bundleVersion();
    void versionIsKeptOnceRead();
    void findsProcessesByShortName();
    void endsOnlyOurProcesses();
    void endsNoOtherUsersProcess();
    void cpuRateOfTwoBusyThreads();
    void memoryFigures();
    void permissions_data();
    void permissions();
    void screenRecordingPermission();
    void sampleRateChoice_data();
    void sampleRateChoice();
    void defaultOutputListener_data();
    void defaultOutputListener();
    void withoutSoundServer();
    void windowsWithoutX11();

private:
    QProcess *startNamedProcess(const QString &name, const QStringList &prefix = {});

    QString m_fixture;
    QString m_bin;
};

void tst_MacHelper::initTestCase()
{
    m_bin = TestEnvironment::freshDir("programs");
}

void tst_MacHelper::cleanup()
{
    for (int kind : {machelper::Camera, machelper::Microphone, machelper::ScreenRecording})
        machelper::overrideAuthorizationStatus(kind, -1);
}

QProcess *tst_MacHelper::startNamedProcess(const QString &name, const QStringList &prefix)
{
    // The kernel names a process after its executable's file name.
    const QString program = m_bin + "/" + name;
    if (!QFileInfo::exists(program) && !QFile::copy("/bin/sleep", program))
        return nullptr;
    auto *process = new QProcess(this);
    if (prefix.isEmpty()) {
        process->start(program, {"60"});
    } else {
        process->start(prefix.first(), prefix.mid(1) + QStringList{program, "60"});
    }
    // A QProcess ends its process when it is destroyed with the test.
    return process->waitForStarted() ? process : nullptr;
}

void tst_MacHelper::applicationMachineId_data()
{
    QTest::addColumn<QByteArray>("machineId");
    QTest::addColumn<QByteArray>("sent");
    // HMAC-SHA-256 under the application's key, first 32 hexadecimal digits.
    QTest::newRow("ascending") << QByteArray("00112233445566778899aabbccddeeff")
                               << QByteArray("fd3a9fcde387e261a931f5aecf0b8b97");
    QTest::newRow("descending") << QByteArray("ffeeddccbbaa99887766554433221100")
                                << QByteArray("c299e0572d9b4741a738d3500df15183");
    QTest::newRow("unknown") << QByteArray() << QByteArray();
}

void tst_MacHelper::applicationMachineId()
{
    QFETCH(QByteArray, machineId);
    QFETCH(QByteArray, sent);
    QCOMPARE(machelper::applicationMachineId(machineId), sent);
}

void tst_MacHelper::cpuAndMemoryFiles()
{
    const QString root = TestEnvironment::freshDir("root-facts");
    QCOMPARE(ns_procfs::readCpuModelName(root), QString());
    QCOMPARE(ns_procfs::readMemoryInfo(root).totalMiB(), 0);
    QCOMPARE(ns_procfs::readMemoryInfo(root).freeMiB(), -1);
    QCOMPARE(ns_procfs::readResidentMiB(root, "self"), -1);

    TestEnvironment::writeFile(root + "/proc/cpuinfo",
                               "processor\t: 0\nvendor_id\t: GenuineIntel\n"
                               "model name\t: Intel(R) Core(TM) i7-4770HQ CPU @ 2.20GHz\n\n"
                               "processor\t: 1\nmodel name\t: Other\n");
    QCOMPARE(ns_procfs::readCpuModelName(root),
             QString("Intel(R) Core(TM) i7-4770HQ CPU @ 2.20GHz"));

    TestEnvironment::writeFile(root + "/proc/meminfo",
                               "MemTotal:       16384000 kB\nMemFree:          100000 kB\n"
                               "MemAvailable:    8192512 kB\nBuffers:          1000 kB\n");
    const ns_procfs::MemoryInfo memory = ns_procfs::readMemoryInfo(root);
    QCOMPARE(memory.totalMiB(), 16000);
    // In use: 8191488 KiB, which is 7999 whole MiB.
    QCOMPARE(memory.freeMiB(), 16000 - 7999);

    TestEnvironment::writeFile(root + "/proc/self/status",
                               "Name:\ttst\nVmPeak:\t  400000 kB\nVmRSS:\t  204900 kB\n");
    QCOMPARE(ns_procfs::readResidentMiB(root, "self"), 200);
}

void tst_MacHelper::processTableFiles()
{
    const QString root = TestEnvironment::freshDir("root-proc");
    auto process = [&root](const QString &pid, const QByteArray &comm, const QByteArray &uid) {
        TestEnvironment::writeFile(root + "/proc/" + pid + "/comm", comm + "\n");
        if (!uid.isEmpty())
            TestEnvironment::writeFile(root + "/proc/" + pid + "/status",
                                       "Name:\tx\nUid:\t" + uid + "\t" + uid + "\t" + uid + "\t"
                                               + uid + "\nGid:\t0\t0\t0\t0\n");
    };
    process("50", "CrashReporter", "1000");
    process("100", "CrashReporter", "1000");
    process("200", "CrashReporter", "0");
    process("300", "CrashReporter", ""); // ended while the table was read
    process("400", "Other", "1000");
    process("self", "CrashReporter", "1000");

    QCOMPARE(ns_procfs::processIdsByName(root, "CrashReporter", 1000), QVector<int>({100, 50}));
    QCOMPARE(ns_procfs::processIdsByName(root, "CrashReporter", 0), QVector<int>({200}));
    QCOMPARE(ns_procfs::processIdsByName(root, "crashreporter", 1000), QVector<int>());
    QCOMPARE(ns_procfs::processIdsByName(root, "", 1000), QVector<int>());
    uint uid = 1;
    QVERIFY(ns_procfs::readProcessUid(root, 200, uid));
    QCOMPARE(uid, 0u);
    QVERIFY(!ns_procfs::readProcessUid(root, 300, uid));
}

void tst_MacHelper::guidIsTheApplicationsMachineId()
{
    const QByteArray machineId = QSysInfo::machineUniqueId();
    QCOMPARE(machineId.size(), 32);
    const QByteArray id = machelper::applicationMachineId(machineId);
    QVERIFY(id != machineId);

    char buffer[40];
    memset(buffer, 'x', sizeof buffer);
    QVERIFY(machelper::GetGuidA(buffer, 33));
    QCOMPARE(QByteArray(buffer), id);
    QCOMPARE(buffer[32], '\0');
    QCOMPARE(buffer[33], 'x');

    // A short buffer keeps what fits, always closed by a NUL.
    QVERIFY(machelper::GetGuidA(buffer, 8));
    QCOMPARE(QByteArray(buffer), id.left(7));
    QVERIFY(!machelper::GetGuidA(nullptr, 33));
    QVERIFY(!machelper::GetGuidA(buffer, 0));
}

void tst_MacHelper::bundleVersion_data()
{
    QTest::addColumn<QByteArray>("plist");
    QTest::addColumn<QString>("version");
    QTest::newRow("version") << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                           "<key>CFBundleName</key><string>classdesk</string>"
                                           "<key>CFBundleVersion</key><string>2.4.1</string>"
                                           "</dict></plist>")
                             << "2.4.1";
    QTest::newRow("key-last") << QByteArray(
            "<plist><dict><key>CFBundleVersion</key></dict></plist>")
                              << QString();
    QTest::newRow("no-key") << QByteArray("<plist><dict><key>CFBundleName</key><string>x</string>"
                                          "</dict></plist>")
                            << QString();
    QTest::newRow("no-dict") << QByteArray("<plist><array/></plist>") << QString();
    QTest::newRow("not-plist") << QByteArray(
            "<dict><key>CFBundleVersion</key><string>1</string></dict>")
                               << QString();
    QTest::newRow("malformed") << QByteArray("<plist><dict><key>CFBundleVersion</key>")
                               << QString();
    QTest::newRow("missing") << QByteArray() << QString();
}

void tst_MacHelper::bundleVersion()
{
    QFETCH(QByteArray, plist);
    QFETCH(QString, version);
    const QString path = TestEnvironment::programRoot() + "/Info.plist";
    QFile::remove(path);
    if (!plist.isEmpty())
        TestEnvironment::writeFile(path, plist);
    QCOMPARE(machelper::GetFileVersion(), version);
}

void tst_MacHelper::versionIsKeptOnceRead()
{
    const QString path = TestEnvironment::programRoot() + "/Info.plist";
    TestEnvironment::writeFile(path, "<plist><dict><key>CFBundleVersion</key></dict></plist>");
    QCOMPARE(machelper::GetMyClinetVersin(), QString());
    // An empty version is looked for again on the next call...
    TestEnvironment::writeFile(
            path, "<plist><dict><key>CFBundleVersion</key><string>5.0</string></dict></plist>");
    QCOMPARE(machelper::GetMyClinetVersin(), QString("5.0"));
    // ...a found one is kept.
    TestEnvironment::writeFile(
            path, "<plist><dict><key>CFBundleVersion</key><string>6.0</string></dict></plist>");
    QCOMPARE(machelper::GetMyClinetVersin(), QString("5.0"));
}

void tst_MacHelper::findsProcessesByShortName()
{
    const QString name = QString("cdsk%1").arg(getpid() % 100000);
    QProcess *child = startNamedProcess(name);
    QVERIFY(child);
    QTRY_COMPARE(machelper::GetProcessidFromName(name), int(child->processId()));
    QCOMPARE(ns_winutility::GetProcessIdsByName(name), QVector<int>({int(child->processId())}));

    // Only the kernel's short name (15 characters) is compared.
    const QString longName = QString("cdsk-long-name-%1").arg(getpid());
    QVERIFY(longName.size() >= 16);
    QProcess *longChild = startNamedProcess(longName);
    QVERIFY(longChild);
    QTRY_COMPARE(machelper::GetProcessidFromName(longName.left(15)), int(longChild->processId()));
    QCOMPARE(machelper::GetProcessidFromName(longName), -1);
    QCOMPARE(ns_winutility::GetProcessIdsByName(longName), QVector<int>());

    // This process may be found by name, but never in the other-process lists.
    const QString own = QCoreApplication::applicationName();
    QCOMPARE(machelper::GetProcessidFromName(own), int(getpid()));
    QVERIFY(!ns_winutility::GetProcessIdsByName(own).contains(getpid()));
    QVERIFY(!ns_winutility::GetMainProcessId().contains(getpid()));
    QCOMPARE(machelper::GetProcessidFromName("no-such-process"), -1);

    QVERIFY(!ns_winutility::IsThisProcRunning());
    QVERIFY(ns_winutility::SetProcessRuningInProgress(false));
    QVERIFY(ns_winutility::isNetWorkConnect());
}

void tst_MacHelper::endsOnlyOurProcesses()
{
    QProcess *child = startNamedProcess(QString("cdskkill%1").arg(getpid() % 10000));
    QVERIFY(child);
    LogCapture log;
    machelper::KillProcess(-1);
    machelper::KillProcess(0);
    machelper::KillProcess(getpid());
    QVERIFY(log.contains("KillProcess: refused to end this process"));
    QCOMPARE(child->state(), QProcess::Running);

    machelper::KillProcess(int(child->processId()));
    QVERIFY(child->waitForFinished(5000));
    QCOMPARE(child->exitStatus(), QProcess::CrashExit);
}

void tst_MacHelper::endsNoOtherUsersProcess()
{
    if (getuid() != 0)
        QSKIP("starting a process of another user needs root");
    const QString name = QString("cdsknobody%1").arg(getpid() % 10000);
    QProcess *other = startNamedProcess(
            name, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    QVERIFY(other);
    const int pid = int(other->processId());
    uint owner = 0;
    QTRY_VERIFY(ns_procfs::readProcessUid(QString(), pid, owner) && owner == 65534);
    QCOMPARE(machelper::GetProcessidFromName(name), -1);

    LogCapture log;
    machelper::KillProcess(pid);
    QVERIFY(log.contains("is not ours, left alone"));
    QVERIFY(!other->waitForFinished(300));
    other->kill();
    QVERIFY(other->waitForFinished(5000));
}

namespace {

// Threads that keep a core each busy until they are destroyed.
class Spinners
{
public:
    explicit Spinners(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~Spinners()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }

    // The processor time the threads have had, from their own clocks.
    qint64 cpuNs()
    {
        qint64 total = 0;
        for (std::thread &thread : m_threads) {
            clockid_t clock;
            timespec time{};
            if (pthread_getcpuclockid(thread.native_handle(), &clock) == 0
                && clock_gettime(clock, &time) == 0)
                total += qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
        }
        return total;
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace

void tst_MacHelper::cpuRateOfTwoBusyThreads()
{
    Spinners spinners(2);
    // Each call measures the time since the one before.
    machelper::GetCpuRate();
    const qint64 threadsStart = spinners.cpuNs();
    QElapsedTimer window;
    window.start();
    QTRY_VERIFY(window.hasExpired(500));
    const double rate = machelper::GetCpuRate();
    const double threadsRate
            = 100.0 * double(spinners.cpuNs() - threadsStart) / double(window.nsecsElapsed());

    // About 200 on an idle machine; on a busy one the threads get less, and
    // the rate follows what they got.
    QVERIFY2(qAbs(rate - threadsRate) < 15.0,
             qPrintable(QString("rate %1, threads %2").arg(rate).arg(threadsRate)));
}

void tst_MacHelper::memoryFigures()
{
    int total = 0;
    int free = 0;
    QVERIFY(machelper::getPhysicMemerySize(total, free));
    QVERIFY(total > 0);
    QVERIFY(free > 0 && free <= total);
    const int freeNow = machelper::getVirtualFreeMemery();
    QVERIFY(freeNow > 0 && freeNow <= total);
    const int resident = machelper::GetMemeoryOccupy();
    QVERIFY(resident > 0 && resident < total);
    QVERIFY(!machelper::isLowMacSystemVer());
}

void tst_MacHelper::permissions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<QString>("grantLine");
    const QString video = "requestAccessForMediaType:AVMediaTypeVideo granted=1";
    const QString audio = "requestAccessForMediaType:AVMediaTypeAudio granted=1";
    // -1: no override, the unrestricted answer.
    QTest::newRow("camera") << 0 << -1 << true << QString();
    QTest::newRow("camera-undecided") << 0 << 0 << true << video;
    QTest::newRow("camera-restricted") << 0 << 1 << false << QString();
    QTest::newRow("camera-denied") << 0 << 2 << false << QString();
    QTest::newRow("mic") << 1 << -1 << true << QString();
    QTest::newRow("mic-undecided") << 1 << 0 << true << audio;
    QTest::newRow("mic-denied") << 1 << 2 << false << QString();
}

void tst_MacHelper::permissions()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(bool, authorized);
    QFETCH(QString, grantLine);
    machelper::overrideAuthorizationStatus(kind, status);
    LogCapture log;
    const int expectedStatus = status < 0 ? 3 : status;
    if (kind == machelper::Camera) {
        QCOMPARE(machelper::getCameraAuthorizationStatus(), expectedStatus);
        QVERIFY(log.contains(QString("camera authorization status = %1").arg(expectedStatus)));
        QCOMPARE(machelper::isCameraAuthorized(), authorized);
    } else {
        QCOMPARE(machelper::getMicAuthorizationStatus(), expectedStatus);
        QVERIFY(log.contains(QString("mic authorization status = %1").arg(expectedStatus)));
        QCOMPARE(machelper::isMicAuthorized(), authorized);
    }
    log.clear();
    machelper::requestDeviceAccess(kind);
    QCOMPARE(log.contains("granted="), !grantLine.isEmpty());
    if (!grantLine.isEmpty())
        QVERIFY(log.contains(grantLine));
}

void tst_MacHelper::screenRecordingPermission()
{
    LogCapture log;
    QVERIFY(machelper::isScreenRecordingAuthorized());
    QVERIFY(log.contains("isScreenRecordingAuthorized true"));
    QVERIFY(machelper::requestAccessibility());

    machelper::overrideAuthorizationStatus(machelper::ScreenRecording, machelper::Denied);
    log.clear();
    QVERIFY(!machelper::isScreenRecordingAuthorized());
    QVERIFY(log.contains("isScreenRecordingAuthorized false"));
    QVERIFY(log.contains("screen-recording-authorized-false"));
    // Asking changes nothing where the system has no prompt.
    machelper::requestDeviceAccess(machelper::ScreenRecording);
    machelper::openPrivacySettingPane(2);
    QVERIFY(!machelper::isScreenRecordingAuthorized());
}

void tst_MacHelper::sampleRateChoice_data()
{
    using Ranges = QVector<machelper::SampleRateRange>;
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("choice");
    QTest::newRow("one rate, another asked") << Ranges{{44100, 44100}} << 48000 << 44100;
    QTest::newRow("inside a span") << Ranges{{8000, 96000}} << 22050 << 22050;
    QTest::newRow("none asked") << Ranges{{8000, 96000}} << -1 << 48000;
    QTest::newRow("no ranges") << Ranges{} << 48000 << -1;
    QTest::newRow("edge of a span") << Ranges{{8000, 96000}} << 96000 << 96000;
    // Between two spans: inside the lowest and highest, yet in neither.
    QTest::newRow("gap between spans") << Ranges{{8000, 16000}, {88200, 96000}} << 48000 << 96000;
    QTest::newRow("preferred order") << Ranges{{16000, 16000}, {32000, 32000}} << 22050 << 32000;
    QTest::newRow("nothing preferred fits")
            << Ranges{{11025, 11025}, {22050, 22050}} << 48000 << 11025;
    QTest::newRow("fractions cut") << Ranges{{44099.9, 44100.9}} << 44100 << 44100;
}

void tst_MacHelper::sampleRateChoice()
{
    QFETCH(QVector<machelper::SampleRateRange>, ranges);
    QFETCH(int, rate);
    QFETCH(int, choice);
    QCOMPARE(machelper::chooseSampleRate(ranges, rate), choice);
}

void tst_MacHelper::defaultOutputListener_data()
{
    QTest::addColumn<quint32>("selector");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("emitted");
    QTest::newRow("default output") << machelper::kDefaultOutputDevice
                                    << "AOPropertyListenerProc: default output device changed" << 1;
    QTest::newRow("system output")
            << machelper::kDefaultSystemOutputDevice
            << "AOPropertyListenerProc: default system output device changed" << 0;
    QTest::newRow("default input") << machelper::kDefaultInputDevice
                                   << "AOPropertyListenerProc: default input device changed" << 0;
    QTest::newRow("other") << fourCharCode("mute") << "AOPropertyListenerProc: unknown message"
                           << 0;
}

void tst_MacHelper::defaultOutputListener()
{
    QFETCH(quint32, selector);
    QFETCH(QString, line);
    QFETCH(int, emitted);
    QSignalSpy spy(NotificationCenter::instance(), &NotificationCenter::signal_systemSpeakerChange);
    LogCapture log;
    QCOMPARE(machelper::AOPropertyListenerProc(machelper::kSystemObject, 1, &selector, nullptr), 0);
    QVERIFY(log.contains(line));
    QCOMPARE(spy.count(), emitted);
}

void tst_MacHelper::withoutSoundServer()
{
    // A server address with nothing behind it: every call fails, and says so
    // through its neutral result.
    const QString nowhere = TestEnvironment::freshDir("no-sound-server") + "/native";
    qputenv("PULSE_SERVER", ("unix:" + nowhere).toUtf8());
    LogCapture log;
    QCOMPARE(machelper::defaultOutputDeviceID(), 0u);
    QVERIFY(log.contains("Cannot find default output device!"));
    QCOMPARE(machelper::getVolumeOnMac(), 0);
    QCOMPARE(ns_winutility::getVolumeOnMac(), 0);
    machelper::setVolumeOnMac(50);
    ns_winutility::setVolumeOnMac(50);
    QVERIFY(log.contains("Unknown device"));
    machelper::setVolumeMute(true);
    QVERIFY(!machelper::isVolumeMute());
    QCOMPARE(machelper::getDeviceID("Speakers"), 0u);
    QVERIFY(!machelper::isOutputDevice(1));
    char name[256] = "stale";
    machelper::getDeviceName(1, name);
    QCOMPARE(QByteArray(name), QByteArray());
    QCOMPARE(machelper::getSpeakerVolume("Speakers"), 0);
    QCOMPARE(machelper::setAudioSampleRate("Speakers", 48000), -1);
    QVERIFY(!machelper::listenSystemSpeaker(true));
    QVERIFY(machelper::listenSystemSpeaker(false));
}

void tst_MacHelper::windowsWithoutX11()
{
    LogCapture log;
    QCOMPARE(machelper::getMacWindowCGWindowID(0x1234), 0L);
    QVERIFY(machelper::getMacWindowRect(0x1234).isNull());
    bool exists = true;
    bool minimised = false;
    machelper::getMacWindowStatus(0x1234, exists, minimised);
    QVERIFY(!exists);
    QVERIFY(minimised);
    QVERIFY(!machelper::setMacWindowFrontmost(0x1234));
    QCOMPARE(ns_winutility::getMainDisplayID(), 0u);
    QVERIFY(log.contains("needs X11"));
}

QTEST_GUILESS_MAIN(tst_MacHelper)
#include "tst_machelper.moc"
