// The kit's devices coming and going on a sound server of the test's own:
// a speaker plugged in while the kit runs reaches its device list and its
// device-state callback, and so does its removal.

#include "soundserver.h"

#include <zegoavapi.h>
#include <zegokittest.h>

#include <QMutex>
#include <QtTest>

namespace {

const int kWaitMs = 20000;

class DeviceRecorder : public ZEGO::AV::IZegoDeviceStateCallback
{
public:
    bool has(const QString &event) const
    {
        QMutexLocker locker(&m_mutex);
        return m_events.contains(event);
    }
    int count(const QString &event) const
    {
        QMutexLocker locker(&m_mutex);
        return m_events.count(event);
    }

    void OnAudioDeviceStateChanged(ZEGO::AV::AudioDeviceType type,
                                   ZEGO::AV::DeviceInfo *info,
                                   ZEGO::AV::DeviceState state) override
    {
        QMutexLocker locker(&m_mutex);
        m_events.append(
                QStringLiteral("%1 %2 %3 %4")
                        .arg(type == ZEGO::AV::AudioDevice_Output ? "speaker" : "microphone",
                             QString::fromUtf8(info->szDeviceId),
                             QString::fromUtf8(info->szDeviceName),
                             state == ZEGO::AV::Device_Added ? "added" : "gone"));
    }

private:
    mutable QMutex m_mutex;
    QStringList m_events;
};

bool speakerListed(const char *id)
{
    int count = 0;
    ZEGO::AV::DeviceInfo *list = ZEGO::AV::GetAudioDeviceList(ZEGO::AV::AudioDevice_Output, count);
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || qstrcmp(list[i].szDeviceId, id) == 0;
    ZEGO::AV::FreeDeviceList(list);
    return found;
}

} // namespace

class tst_ZegoKitDevices : public QObject
{
    Q_OBJECT

private slots:
    void pluggedSpeakerComesAndGoes();

private:
    SoundServer m_server;
};

void tst_ZegoKitDevices::pluggedSpeakerComesAndGoes()
{
    m_server.useInThisProcess();
    QVERIFY2(m_server.start({{"speakers", "Desk speakers"}}), qPrintable(m_server.errorString()));
    DeviceRecorder recorder;
    ZEGO::AV::SetDeviceStateCallback(&recorder);
    unsigned char sign[32] = {};
    QVERIFY(ZEGO::AV::InitSDK(1, sign, 32));

    const std::optional<QByteArray> module
            = m_server.pactl({"load-module",
                              "module-null-sink",
                              "sink_name=headset",
                              "sink_properties=device.description=Headset"});
    QVERIFY(module);
    const QString added = QStringLiteral("speaker headset Headset added");
    QTRY_VERIFY_WITH_TIMEOUT(recorder.has(added), kWaitMs);
    QVERIFY(speakerListed("headset"));
    // A device there from the start is no news.
    QVERIFY(!recorder.has(QStringLiteral("speaker speakers Desk speakers added")));

    QVERIFY(m_server.pactl({"unload-module", QString::fromLatin1(module->trimmed())}));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.has(QStringLiteral("speaker headset Headset gone")), kWaitMs);
    QVERIFY(!speakerListed("headset"));
    QCOMPARE(recorder.count(added), 1);
    ZegoKitTest::reset();
}

QTEST_MAIN(tst_ZegoKitDevices)
#include "tst_zegokitdevices.moc"
