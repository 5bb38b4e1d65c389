#include "logcapture.h"
#include "testenvironment.h"
#include "utils/mac/machelper.h"
#include "utils/sysinfo/businessstatistics.h"
#include "utils/sysinfo/systeminfomanager.h"

#include <QtTest>

namespace {

SystemInfoManager *facts()
{
    return ns_utils::SafeSingleton<SystemInfoManager>::instance();
}

QString machineId()
{
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

// What the machine's id is sent as.
QString sentMachineId()
{
    return QString::fromLatin1(machelper::applicationMachineId(QSysInfo::machineUniqueId()));
}

} // namespace

class tst_SystemInfoManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortCpuName_data();
    void shortCpuName();
    void guidIsTheSentMachineIdInEveryProcess();
    void operatingSystem();
    void processorAndMemory();
    void resolutionIsKeptFromTheFirstCall();
    void productVersionAndDevices();
    void localAddress_data();
    void localAddress();
    void network();
};

void tst_SystemInfoManager::shortCpuName_data()
{
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QString>("family");
    QTest::newRow("i7") << "Intel(R) Core(TM) i7-4770HQ CPU @ 2.20GHz"
                        << "Intel(R) Core(TM) i7";
    QTest::newRow("11th-gen") << "11th Gen Intel(R) Core(TM) i7-1165G7"
                              << "11th Gen Intel(R) Core(TM) i7";
    QTest::newRow("apple-m1-pro") << "Apple M1 Pro"
                                  << "Apple M1";
    QTest::newRow("apple-m2") << "Apple M2"
                              << "Apple M2";
    QTest::newRow("core-M") << "Intel(R) Core(TM) M-5Y71 CPU"
                            << "Intel(R) Core(TM) M";
    QTest::newRow("core-m3") << "Intel(R) Core(TM) m3-7Y32 CPU"
                             << "Intel(R) Core(TM) m3";
    QTest::newRow("amd-e2") << "AMD E2-9000 RADEON R2"
                            << "AMD E2";
    QTest::newRow("amd-e") << "AMD E1-6010 APU"
                           << "AMD E";
    QTest::newRow("athlon-ii") << "AMD Athlon(tm) II X2 250"
                               << "AMD Athlon(tm) II";
    QTest::newRow("athlon") << "AMD Athlon Silver 3050U"
                            << "AMD Athlon";
    QTest::newRow("xeon") << "Intel(R) Xeon(R) Gold 6148"
                          << "Intel(R) Xeon(R)";
    QTest::newRow("case-matters") << "intel(r) core(tm) i7"
                                  << "intel(r) core(tm) i7";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_SystemInfoManager::shortCpuName()
{
    QFETCH(QString, brand);
    QFETCH(QString, family);
    QCOMPARE(SystemInfoManager::shortCpuName(brand), family);
}

void tst_SystemInfoManager::guidIsTheSentMachineIdInEveryProcess()
{
    LogCapture log;
    const QString guid = facts()->getGuid();
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(guid).hasMatch());
    QCOMPARE(guid, sentMachineId());
    QVERIFY(guid != machineId());
    QCOMPARE(facts()->getGuid(), guid);
    QCOMPARE(log.count("SystemInfoManager::guid:" + guid), 1);
    QCOMPARE(CBusinessDataHelper().guid(), guid);

    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {"--print-guid"});
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(QString::fromLatin1(other.readAllStandardOutput().trimmed()), guid);
}

void tst_SystemInfoManager::operatingSystem()
{
    QCOMPARE(facts()->getOsType(), QString("linux"));
    QCOMPARE(facts()->getOsVersion(),
             QSysInfo::kernelVersion() + "_linux_" + QSysInfo::currentCpuArchitecture());
    QCOMPARE(facts()->getOsByte(), QSysInfo::currentCpuArchitecture());
    QCOMPARE(facts()->getOsVersionType(), QSysInfo::prettyProductName());
    QCOMPARE(facts()->getNetType(), 1);
    QVERIFY(!machelper::isM1MacBook());
}

void tst_SystemInfoManager::processorAndMemory()
{
    const QString brand = machelper::getCpuName();
    QCOMPARE(facts()->getCPUType(), brand);
    QCOMPARE(facts()->getCPUTypeShort(), SystemInfoManager::shortCpuName(brand));

    int total = 0;
    int free = 0;
    QVERIFY(facts()->getMemerySize(total, free));
    QVERIFY(total > 0);
    QVERIFY(free > 0 && free <= total);
    QCOMPARE(facts()->getMemerySize(), total);
}

void tst_SystemInfoManager::resolutionIsKeptFromTheFirstCall()
{
    LogCapture log;
    QCOMPARE(facts()->getResolutionRatio(), QString("800,600"));
    QCOMPARE(facts()->getResolutionRatio(), QString("800,600"));
    QCOMPARE(log.count("SystemInfoManager::getResolutionRatio:800,600"), 1);
}

void tst_SystemInfoManager::productVersionAndDevices()
{
    // The version is the bundle's, read from the Info.plist beside bin/.
    TestEnvironment::writeFile(TestEnvironment::programRoot() + "/Info.plist",
                               "<plist><dict><key>CFBundleVersion</key><string>3.2.1</string>"
                               "</dict></plist>");
    QCOMPARE(facts()->getProductVersion(), QString("3.2.1"));
    QCOMPARE(CBusinessDataHelper().productVersion(), QString("3.2.1"));

    QCOMPARE(facts()->getCameraType(), QString());
    facts()->setCameraType("USB Camera");
    facts()->setMicType("Built-in Microphone");
    QCOMPARE(facts()->getCameraType(), QString("USB Camera"));
    QCOMPARE(facts()->getMicType(), QString("Built-in Microphone"));
}

void tst_SystemInfoManager::localAddress_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("address");
    QTest::newRow("v6-then-v4") << QStringList{"fe80::1", "10.1.2.3"} << "10.1.2.3";
    QTest::newRow("first-v4") << QStringList{"10.0.0.1", "10.0.0.2"} << "10.0.0.1";
    QTest::newRow("v6-only") << QStringList{"::1"} << QString();
    QTest::newRow("none") << QStringList{} << QString();
}

void tst_SystemInfoManager::localAddress()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, address);
    QList<QHostAddress> hostAddresses;
    for (const QString &text : addresses)
        hostAddresses.append(QHostAddress(text));
    QCOMPARE(CBusinessDataHelper::firstIPv4Address(hostAddresses), address);
}

void tst_SystemInfoManager::network()
{
    QVERIFY(CBusinessDataHelper::isWirelessInterface("WLAN 2"));
    QVERIFY(CBusinessDataHelper::isWirelessInterface("wlan0"));
    QVERIFY(CBusinessDataHelper::isWirelessInterface(QString::fromUtf8("无线网络连接")));
    QVERIFY(!CBusinessDataHelper::isWirelessInterface("eth0"));
    const int type = CBusinessDataHelper().pcNetworkType();
    QVERIFY(type == 1 || type == 2);

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QVERIFY(qAbs(qint64(CBusinessDataHelper().now()) - now) <= 1);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().contains("--print-guid")) {
        QTextStream(stdout) << facts()->getGuid() << '\n';
        return 0;
    }
    tst_SystemInfoManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_systeminfomanager.moc"
