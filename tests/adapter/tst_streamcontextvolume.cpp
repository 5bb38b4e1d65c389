#include "adapter/streamcontext.h"
#include "soundserver.h"
#include "testengine.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

/*
 * The volume operations on the machine's own output: a private sound server
 * whose default output is one null sink.
 */
class tst_StreamContextVolume : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void volumeAndMuteOfTheDefaultOutput();

private:
    QString sinkVolume() const;
    QString sinkMute() const;

    SoundServer m_server;
    TestEngine m_engine;
};

void tst_StreamContextVolume::initTestCase()
{
    QVERIFY2(m_server.start({{"speakers", "Built-in Speakers", 48000}}),
             qPrintable(m_server.errorString()));
    m_server.useInThisProcess();
    QVERIFY(m_server.pactl({"set-default-sink", "speakers"}));
    QVERIFY(m_server.pactl({"set-sink-volume", "speakers", "50%"}));
    StreamContext::streamContext = &m_engine;
    StreamContext::initialized = true;
}

void tst_StreamContextVolume::cleanupTestCase()
{
    StreamContext::streamContext = nullptr;
    StreamContext::initialized = false;
}

QString tst_StreamContextVolume::sinkVolume() const
{
    // "Volume: front-left: 26214 /  40% / ..." : the first channel's percent.
    const QString answer = QString::fromUtf8(
            m_server.pactl({"get-sink-volume", "speakers"}).value_or(QByteArray()));
    return QRegularExpression("(\\d+)%").match(answer).captured(1);
}

QString tst_StreamContextVolume::sinkMute() const
{
    return QString::fromUtf8(m_server.pactl({"get-sink-mute", "speakers"}).value_or(QByteArray()))
            .trimmed();
}

void tst_StreamContextVolume::volumeAndMuteOfTheDefaultOutput()
{
    QSignalSpy volumes(StreamContext::signalObject(),
                       &StreamContextSignal::signal_speakerVolumeChanged);
    QSignalSpy mutes(StreamContext::signalObject(),
                     &StreamContextSignal::signal_speakerMuteChanged);
    QCOMPARE(StreamContext::getSystemVolume(), 50);

    StreamContext::setSystemVolume(8);
    QCOMPARE(sinkVolume(), QStringLiteral("8"));
    QCOMPARE(volumes.takeLast(), QVariantList{8});

    StreamContext::setSpeakerMute(true);
    QCOMPARE(sinkMute(), QStringLiteral("Mute: yes"));
    QCOMPARE(mutes.takeLast(), QVariantList{true});

    // Unmuted, an output this quiet comes back audible.
    StreamContext::setSpeakerMute(false);
    QCOMPARE(sinkMute(), QStringLiteral("Mute: no"));
    QCOMPARE(sinkVolume(), QStringLiteral("30"));
    QCOMPARE(mutes.takeLast(), QVariantList{false});
    QCOMPARE(volumes.takeLast(), QVariantList{30});
}

QTEST_MAIN(tst_StreamContextVolume)
#include "tst_streamcontextvolume.moc"
