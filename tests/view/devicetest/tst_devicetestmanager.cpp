#include "logcapture.h"
#include "testenvironment.h"

#include "clientcontext.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "utils/utility.h"
#include "view/devicetest/devicetestmanager.h"

#include <QDate>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

/*
 * When the web device test is due and whether this machine meets its
 * limits, read from the files the manager keeps: the limits in the resource
 * folder, the state in the data folder.
 */
class tst_DeviceTestManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void dueOncePerDay_data();
    void dueOncePerDay();
    void passingRecordsTodayInTheDataFolder();
    void stateSeededFromTheResourceCopy();
    void cpuLimits_data();
    void cpuLimits();
    void memoryLimit_data();
    void memoryLimit();
    void testUrlReadAtEachCall();
    void loginRequestOnlyForAFirstLightweightRun_data();
    void loginRequestOnlyForAFirstLightweightRun();
    void scheduleRequestNeedsALoggedInUser();

private:
    void writeLimits(const QByteArray &json);
    void writeState(const QMap<QString, QString> &values);

    DeviceTestManager *m_manager = nullptr;
    std::unique_ptr<ClientContext> m_context;
};

void tst_DeviceTestManager::init()
{
    QFile::remove(DeviceTestManager::stateFilePath());
    QFile::remove(DeviceTestManager::limitsFilePath());
    QFile::remove(TestEnvironment::resourcesDir() + QStringLiteral("/devicedheck.ini"));
    m_manager = DeviceTestManager::instance();
    m_manager->initData();
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
}

void tst_DeviceTestManager::cleanup()
{
    ClientContext::clientContext = nullptr;
    m_context.reset();
    g_is_lightweight = false;
    m_manager->setClickEnterRoom(false);
}

void tst_DeviceTestManager::writeLimits(const QByteArray &json)
{
    TestEnvironment::writeFile(DeviceTestManager::limitsFilePath(), json);
    m_manager->initData();
}

void tst_DeviceTestManager::writeState(const QMap<QString, QString> &values)
{
    {
        QSettings state(DeviceTestManager::stateFilePath(), QSettings::IniFormat);
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            state.setValue(QStringLiteral("config/") + value.key(), value.value());
    }
    m_manager->initData();
}

void tst_DeviceTestManager::dueOncePerDay_data()
{
    QTest::addColumn<QString>("startTime"); // "-": no state file
    QTest::addColumn<QString>("closedTime");
    QTest::addColumn<bool>("due");

    QTest::newRow("no state file") << "-" << QString() << true;
    QTest::newRow("passed yesterday") << day(-1) << QString() << true;
    QTest::newRow("passed today") << day(0) << QString() << false;
    QTest::newRow("a day to come") << day(1) << QString() << false;
    QTest::newRow("not a date") << "19.12.2026" << QString() << true;
    QTest::newRow("closed today, never passed") << QString() << day(0) << false;
    QTest::newRow("passed earlier, closed today") << day(-3) << day(0) << false;
    QTest::newRow("passed and closed yesterday") << day(-1) << day(-1) << true;
    QTest::newRow("closed on a date not read") << day(-1) << "today" << true;
}

void tst_DeviceTestManager::dueOncePerDay()
{
    QFETCH(QString, startTime);
    QFETCH(QString, closedTime);
    QFETCH(bool, due);

    if (startTime != QLatin1String("-"))
        writeState({{"startTime", startTime}, {"closedTime", closedTime}, {"firstshow", "false"}});
    QCOMPARE(m_manager->isNeedShow(), due);
    QCOMPARE(m_manager->isFirstShow(), startTime == QLatin1String("-"));
}

void tst_DeviceTestManager::passingRecordsTodayInTheDataFolder()
{
    QVERIFY(m_manager->isNeedShow());
    QVERIFY(m_manager->isFirstShow());

    m_manager->setUnShow();

    QVERIFY(!m_manager->isNeedShow());
    QSettings state(DeviceTestManager::stateFilePath(), QSettings::IniFormat);
    QCOMPARE(state.value("config/startTime").toString(), day(0));
    QCOMPARE(state.value("config/firstshow").toString(), QStringLiteral("false"));
    // Nothing is written where an installation keeps its read-only files.
    QVERIFY(!QFile::exists(TestEnvironment::resourcesDir() + QStringLiteral("/devicedheck.ini")));
    // After a pass the first-show mark stays asked only while no date is known.
    m_manager->setFirstShow();
    QCOMPARE(QSettings(DeviceTestManager::stateFilePath(), QSettings::IniFormat)
                     .value("config/firstshow")
                     .toString(),
             QStringLiteral("false"));
}

void tst_DeviceTestManager::stateSeededFromTheResourceCopy()
{
    TestEnvironment::writeResource(
            QStringLiteral("devicedheck.ini"),
            QStringLiteral("[config]\nstartTime=%1\nfirstshow=false\n").arg(day(0)).toUtf8());
    m_manager->initData();
    QVERIFY(!m_manager->isNeedShow());
    QVERIFY(!m_manager->isFirstShow());
    QVERIFY(QFile::exists(DeviceTestManager::stateFilePath()));
}

void tst_DeviceTestManager::cpuLimits_data()
{
    QTest::addColumn<QByteArray>("limits");
    QTest::addColumn<QString>("cpu");
    QTest::addColumn<bool>("supported");

    const QByteArray list = R"({"unSupportCPU":["Celeron N", "Atom(TM) x5-Z8350 CPU @ 1.44GHz"]})";
    QTest::newRow("entry inside the text") << list << "Intel(R) Celeron N4000" << false;
    QTest::newRow("text inside an entry") << list << "x5-Z8350" << false;
    QTest::newRow("case differs") << list << "intel celeron n4000" << true;
    QTest::newRow("not listed") << list << "AMD Ryzen 7" << true;
    QTest::newRow("empty text") << list << "" << false;
    QTest::newRow("empty entry") << QByteArray(R"({"unSupportCPU":["x", ""]})") << "AMD Ryzen 7"
                                 << false;
    QTest::newRow("numbers as text")
            << QByteArray(R"({"unSupportCPU":[5005]})") << "i3-5005U" << false;
    QTest::newRow("empty list") << QByteArray(R"({"unSupportCPU":[]})") << "" << true;
    QTest::newRow("no object") << QByteArray(R"(["Celeron"])") << "Celeron" << true;
    QTest::newRow("malformed") << QByteArray(R"({"unSupportCPU":["Celeron")") << "Celeron" << true;
}

void tst_DeviceTestManager::cpuLimits()
{
    QFETCH(QByteArray, limits);
    QFETCH(QString, cpu);
    QFETCH(bool, supported);

    writeLimits(limits);
    QCOMPARE(m_manager->isSupportCPU(cpu), supported);
}

void tst_DeviceTestManager::memoryLimit_data()
{
    QTest::addColumn<QByteArray>("limits");
    QTest::addColumn<double>("gigabytes");
    QTest::addColumn<bool>("supported");

    QTest::newRow("below") << QByteArray(R"({"minMemory":8})") << 7.9 << false;
    QTest::newRow("equal") << QByteArray(R"({"minMemory":8})") << 8.0 << true;
    QTest::newRow("fraction cut off") << QByteArray(R"({"minMemory":7.9})") << 7.0 << true;
    QTest::newRow("digits as text") << QByteArray(R"({"minMemory":"4"})") << 3.5 << false;
    QTest::newRow("no limit") << QByteArray("not json") << 0.0 << true;
}

void tst_DeviceTestManager::memoryLimit()
{
    QFETCH(QByteArray, limits);
    QFETCH(double, gigabytes);
    QFETCH(bool, supported);

    writeLimits(R"({"minMemory":0})");
    writeLimits(limits);
    QCOMPARE(m_manager->isSupportMemory(gigabytes), supported);
}

void tst_DeviceTestManager::testUrlReadAtEachCall()
{
    QCOMPARE(m_manager->getTestUrl(), QString());
    QSettings(DeviceTestManager::stateFilePath(), QSettings::IniFormat)
            .setValue("config/TestUrl", "http://127.0.0.1:1/t.html");
    QCOMPARE(m_manager->getTestUrl(), QStringLiteral("http://127.0.0.1:1/t.html"));
}

void tst_DeviceTestManager::loginRequestOnlyForAFirstLightweightRun_data()
{
    QTest::addColumn<bool>("lightweight");
    QTest::addColumn<bool>("enteredRoom");
    QTest::addColumn<bool>("clickedEnter");
    QTest::addColumn<bool>("firstShow");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("asked");

    QTest::newRow("first lightweight run") << true << false << false << true << "" << true;
    QTest::newRow("not lightweight") << false << false << false << true << "" << false;
    QTest::newRow("class entered") << true << true << false << true
                                   << " has be entered class, drop showDeviceTestView" << false;
    QTest::newRow("enter clicked") << true << false << true << true
                                   << " has clickenterroom, drop showDeviceTestView" << false;
    QTest::newRow("shown before") << true << false << false << false << "not showDeviceTestView"
                                  << false;
}

void tst_DeviceTestManager::loginRequestOnlyForAFirstLightweightRun()
{
    QFETCH(bool, lightweight);
    QFETCH(bool, enteredRoom);
    QFETCH(bool, clickedEnter);
    QFETCH(bool, firstShow);
    QFETCH(QString, logged);
    QFETCH(bool, asked);

    if (!firstShow)
        writeState({{"firstshow", "false"}});
    g_is_lightweight = lightweight;
    m_context->runTimeState->enteredRoom = enteredRoom;
    m_manager->setClickEnterRoom(clickedEnter);
    QSignalSpy requests(m_manager, &DeviceTestManager::signal_showDeviceTestView);
    LogCapture log;

    emit m_manager->signal_showDeviceTestViewLogin();
    // Queued: nothing runs on the emitter's stack.
    QVERIFY(!log.contains("slot_showDeviceTestViewLogin"));
    QTRY_VERIFY(log.contains("slot_showDeviceTestViewLogin"));
    QCOMPARE(requests.size(), asked ? 1 : 0);
    if (!logged.isEmpty())
        QVERIFY(log.contains(logged));
}

void tst_DeviceTestManager::scheduleRequestNeedsALoggedInUser()
{
    LogCapture log;
    m_manager->slot_showDeviceTestView(QString());
    QVERIFY(log.contains("user unlogin"));
    QVERIFY(!m_manager->IsOpen());

    User nameless(QStringLiteral(R"({"id":"","type":"student"})"));
    m_context->currentUser = &nameless;
    log.clear();
    m_manager->slot_showDeviceTestView(QString());
    QVERIFY(log.contains("user unlogin"));
    m_context->currentUser = nullptr;
}

QTEST_MAIN(tst_DeviceTestManager)
#include "tst_devicetestmanager.moc"
