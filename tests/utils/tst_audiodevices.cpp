#include "logcapture.h"
#include "mac/macutility.h"
#include "notificationcenter.h"
#include "soundserver.h"
#include "utils/mac/machelper.h"

#include <QtTest>

/*
 * The audio-device helpers against a private sound server with two output
 * devices.
 */
class tst_AudioDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void zeroMutesAndKeepsTheVolume();
    void everyVolumeReadsBackAsWritten();
    void volumeAboveFullReadsAsZero();
    void muteSwitch();
    void defaultDeviceFollowsTheServer();
    void namedDevices_data();
    void namedDevices();
    void namedDeviceVolume();
    void sampleRateOfANamedDevice_data();
    void sampleRateOfANamedDevice();
    void defaultOutputWatch();
    void pollingSaysAFailureWhenItStartsAndEnds();
    void lostServerGivesFailureValues();

private:
    void startServer();
    QString sinkVolume(const QString &sink) const;
    QString sinkMute(const QString &sink) const;
    void setDefaultSink(const QString &sink);

    SoundServer m_server;
};

void tst_AudioDevices::initTestCase()
{
    startServer();
    m_server.useInThisProcess();
}

void tst_AudioDevices::startServer()
{
    const QVector<SoundServer::Sink> sinks{{"speakers", "Built-in Speakers", 48000},
                                           {"headset", "USB Headset", 44100}};
    QVERIFY2(m_server.start(sinks), qPrintable(m_server.errorString()));
}

void tst_AudioDevices::init()
{
    setDefaultSink("speakers");
    for (const char *sink : {"speakers", "headset"}) {
        QVERIFY(m_server.pactl({"set-sink-volume", sink, "50%"}));
        QVERIFY(m_server.pactl({"set-sink-mute", sink, "0"}));
    }
}

QString tst_AudioDevices::sinkVolume(const QString &sink) const
{
    // "Volume: front-left: 26214 /  40% / ..." : the first channel's percent.
    const QString answer
            = QString::fromUtf8(m_server.pactl({"get-sink-volume", sink}).value_or(QByteArray()));
    const QRegularExpressionMatch match = QRegularExpression("(\\d+)%").match(answer);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString tst_AudioDevices::sinkMute(const QString &sink) const
{
    return QString::fromUtf8(m_server.pactl({"get-sink-mute", sink}).value_or(QByteArray()))
            .trimmed();
}

void tst_AudioDevices::setDefaultSink(const QString &sink)
{
    QVERIFY(m_server.pactl({"set-default-sink", sink}));
}

void tst_AudioDevices::zeroMutesAndKeepsTheVolume()
{
    machelper::setVolumeOnMac(0);
    QCOMPARE(sinkMute("speakers"), QString("Mute: yes"));
    QCOMPARE(sinkVolume("speakers"), QString("50"));
    QVERIFY(machelper::isVolumeMute());
    QCOMPARE(machelper::getVolumeOnMac(), 50);

    machelper::setVolumeOnMac(1);
    QCOMPARE(sinkMute("speakers"), QString("Mute: no"));
    QCOMPARE(sinkVolume("speakers"), QString("1"));
    QVERIFY(!machelper::isVolumeMute());
    QCOMPARE(machelper::getVolumeOnMac(), 1);
    // The other device is left alone.
    QCOMPARE(sinkVolume("headset"), QString("50"));
}

void tst_AudioDevices::everyVolumeReadsBackAsWritten()
{
    // The server keeps volumes in its own steps: a written percent must not
    // read back one lower.
    for (int volume = 1; volume <= 100; ++volume) {
        ns_winutility::setVolumeOnMac(volume);
        QCOMPARE(ns_winutility::getVolumeOnMac(), volume);
    }
}

void tst_AudioDevices::volumeAboveFullReadsAsZero()
{
    QVERIFY(m_server.pactl({"set-sink-volume", "speakers", "100%"}));
    QCOMPARE(machelper::getVolumeOnMac(), 100);
    QVERIFY(m_server.pactl({"set-sink-volume", "speakers", "150%"}));
    QCOMPARE(machelper::getVolumeOnMac(), 0);
    // Writing never amplifies beyond full.
    machelper::setVolumeOnMac(150);
    QCOMPARE(sinkVolume("speakers"), QString("100"));
}

void tst_AudioDevices::muteSwitch()
{
    machelper::setVolumeMute(true);
    QCOMPARE(sinkMute("speakers"), QString("Mute: yes"));
    QVERIFY(machelper::isVolumeMute());
    machelper::setVolumeMute(false);
    QCOMPARE(sinkMute("speakers"), QString("Mute: no"));
    QVERIFY(!machelper::isVolumeMute());
}

void tst_AudioDevices::defaultDeviceFollowsTheServer()
{
    const unsigned int speakers = machelper::getDeviceID("Built-in Speakers");
    const unsigned int headset = machelper::getDeviceID("USB Headset");
    QVERIFY(speakers != 0 && headset != 0 && speakers != headset);
    QCOMPARE(machelper::defaultOutputDeviceID(), speakers);
    setDefaultSink("headset");
    QCOMPARE(machelper::defaultOutputDeviceID(), headset);
    QCOMPARE(ns_winutility::defaultOutputDeviceID(), headset);

    machelper::setVolumeOnMac(70);
    QCOMPARE(sinkVolume("headset"), QString("70"));
    QCOMPARE(sinkVolume("speakers"), QString("50"));
}

void tst_AudioDevices::namedDevices_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("exact description") << "USB Headset" << true;
    QTest::newRow("other case") << "usb headset" << false;
    QTest::newRow("part of it") << "USB" << false;
    QTest::newRow("sink name, not description") << "headset" << false;
    QTest::newRow("input only") << "Monitor of USB Headset" << false;
    QTest::newRow("unknown") << "Bluetooth" << false;
}

void tst_AudioDevices::namedDevices()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    // The monitor is a real input of the server: the row above means something.
    QVERIFY(m_server.pactl({"list", "sources"})->contains("Monitor of USB Headset"));

    const unsigned int device = machelper::getDeviceID(name);
    QCOMPARE(device != 0, found);
    QCOMPARE(machelper::isOutputDevice(device), found);
    char buffer[256];
    machelper::getDeviceName(device, buffer);
    QCOMPARE(QString::fromUtf8(buffer), found ? name : QString());
}

void tst_AudioDevices::namedDeviceVolume()
{
    LogCapture log;
    machelper::setSpeakerVolume("USB Headset", 25);
    QCOMPARE(sinkVolume("headset"), QString("25"));
    QCOMPARE(sinkVolume("speakers"), QString("50"));
    QCOMPARE(machelper::getSpeakerVolume("USB Headset"), 25);
    machelper::setSpeakerVolume("USB Headset", 0);
    QCOMPARE(sinkMute("headset"), QString("Mute: yes"));

    machelper::setSpeakerVolume("Bluetooth", 30);
    QCOMPARE(machelper::getSpeakerVolume("Bluetooth"), 0);
    QCOMPARE(log.count("Unknown device"), 2);
}

void tst_AudioDevices::sampleRateOfANamedDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("result");
    QTest::newRow("runs at it") << "USB Headset" << 44100 << 44100;
    QTest::newRow("nearest it runs at") << "USB Headset" << 48000 << 44100;
    QTest::newRow("no rate asked") << "Built-in Speakers" << -1 << 48000;
    QTest::newRow("unknown device") << "Bluetooth" << 48000 << -1;
}

void tst_AudioDevices::sampleRateOfANamedDevice()
{
    QFETCH(QString, name);
    QFETCH(int, rate);
    QFETCH(int, result);
    QCOMPARE(machelper::setAudioSampleRate(name, rate), result);
}

void tst_AudioDevices::defaultOutputWatch()
{
    QThread *const guiThread = QThread::currentThread();
    QList<QThread *> receivedOn;
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_systemSpeakerChange,
            this,
            [&receivedOn] { receivedOn << QThread::currentThread(); });

    QVERIFY(machelper::listenSystemSpeaker(true));
    // Other server changes are no change of the default output.
    setDefaultSink("speakers");
    QVERIFY(m_server.pactl({"set-default-source", "headset.monitor"}));
    QVERIFY(m_server.pactl({"set-sink-volume", "speakers", "55%"}));
    setDefaultSink("headset");
    QTRY_COMPARE_WITH_TIMEOUT(receivedOn.size(), 1, 10000);
    QCOMPARE(receivedOn.first(), guiThread);

    // After the watch stops, a change made then is not reported later.
    QVERIFY(machelper::listenSystemSpeaker(false));
    setDefaultSink("speakers");
    QVERIFY(machelper::listenSystemSpeaker(true));
    setDefaultSink("headset");
    QTRY_COMPARE_WITH_TIMEOUT(receivedOn.size(), 2, 10000);
    QVERIFY(machelper::listenSystemSpeaker(false));
    disconnect(NotificationCenter::instance(), nullptr, this, nullptr);
}

void tst_AudioDevices::lostServerGivesFailureValues()
{
    const unsigned int headset = machelper::getDeviceID("USB Headset");
    QVERIFY(headset != 0);
    m_server.stop();
    QCOMPARE(machelper::defaultOutputDeviceID(), 0u);
    QCOMPARE(machelper::getVolumeOnMac(), 0);
    QVERIFY(!machelper::isVolumeMute());
    QVERIFY(!machelper::isOutputDevice(headset));
    QCOMPARE(machelper::getDeviceID("USB Headset"), 0u);
    QCOMPARE(machelper::setAudioSampleRate("USB Headset", 44100), -1);
    QVERIFY(!machelper::listenSystemSpeaker(true));
}

// The volume watch polls every two seconds: a lost server and the missing
// device it means are said once when they begin and once when they end.
void tst_AudioDevices::pollingSaysAFailureWhenItStartsAndEnds()
{
    QVERIFY(machelper::getVolumeOnMac() > 0);
    m_server.stop();
    LogCapture log;
    for (int poll = 0; poll < 3; ++poll) {
        QCOMPARE(machelper::getVolumeOnMac(), 0);
        QVERIFY(!machelper::isVolumeMute());
        QCOMPARE(ns_winutility::getVolumeOnMac(), 0);
    }
    QCOMPARE(log.count("no sound server"), 1);
    QCOMPARE(log.count("Cannot find default output device!"), 1);
    QCOMPARE(log.count("Unknown device"), 1);

    startServer();
    init();
    for (int poll = 0; poll < 3; ++poll)
        QVERIFY(machelper::getVolumeOnMac() > 0);
    QCOMPARE(log.count("sound server reached again"), 1);
    QCOMPARE(log.count("default output device found: speakers"), 1);
    QCOMPARE(log.count("no sound server"), 1);
}

QTEST_GUILESS_MAIN(tst_AudioDevices)
#include "tst_audiodevices.moc"
