#include "adapter/mediaplayer/mediaplayer.h"
#include "cipherfixture.h"
#include "clientcontext.h"
#include "logcapture.h"

#include <QDir>
#include <QtTest>

#include <memory>

namespace {

const QString kStoredKey = QStringLiteral("coreMediaPlayer");
const QString kVlcFailure
        = QStringLiteral("error:MediaPlayer::createPlayer:create VLC player failed");
// libVLC is given an argument it refuses (see init), so every request that
// lands on VLC takes the fallback; tst_vlcmediaplayer makes it start.
const char *const kVlcOutcome = "QtMediaPlayer";

} // namespace

// Which player the factory makes for a name, and which engine it remembers
// in the local data across restarts.
class tst_MediaPlayerFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void choice_data();
    void choice();
    void rememberedChoiceLeadsLaterRequests();
    void withoutContext();

private:
    // The stored choice as a restarted client reads it from "local.dat".
    QString storedAfterRestart(bool *present);

    std::unique_ptr<ClientContext> m_context;
};

void tst_MediaPlayerFactory::initTestCase()
{
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME"));
    CipherFixture::install();
}

void tst_MediaPlayerFactory::init()
{
    qputenv("CLASSDESK_VLC_ARGS", "--no-such-vlc-option");
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("clienttype"), QStringLiteral("teacher"));
}

void tst_MediaPlayerFactory::cleanup()
{
    QFile::remove(m_context->getLoadDataFileName());
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

QString tst_MediaPlayerFactory::storedAfterRestart(bool *present)
{
    ClientContext restarted;
    restarted.loadLocalData();
    *present = restarted.localData.contains(kStoredKey);
    return restarted.getLocalData(kStoredKey);
}

void tst_MediaPlayerFactory::choice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");    // empty: no stored choice
    QTest::addColumn<QString>("parameter"); // empty: no "mediaPlayer"
    QTest::addColumn<QString>("player");    // the class made
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<bool>("vlcFailed");

    QTest::newRow("zego-keeps-choice") << "Zego"
                                       << "VLC"
                                       << "Qt"
                                       << "ZegoMediaPlayer"
                                       << "VLC" << false;
    QTest::newRow("overlay-keeps-choice") << "QxOverlay"
                                          << ""
                                          << "VLC"
                                          << "QxOverlayMediaPlayer"
                                          << "" << false;
    QTest::newRow("vlc-by-name") << "VLC"
                                 << "Qt"
                                 << "Qt" << kVlcOutcome << "VLC" << true;
    QTest::newRow("qt-by-name") << "Qt"
                                << "VLC"
                                << "VLC"
                                << "QtMediaPlayer"
                                << "Qt" << false;
    QTest::newRow("lower-case-vlc") << "vlc"
                                    << ""
                                    << "VLC"
                                    << "QtMediaPlayer"
                                    << "vlc" << false;
    QTest::newRow("stored-vlc") << ""
                                << "VLC"
                                << "Qt" << kVlcOutcome << "VLC" << true;
    QTest::newRow("stored-other") << ""
                                  << "QT"
                                  << "VLC"
                                  << "QtMediaPlayer"
                                  << "QT" << false;
    QTest::newRow("configured-vlc") << ""
                                    << ""
                                    << "VLC" << kVlcOutcome << "VLC" << true;
    QTest::newRow("configured-other") << ""
                                      << ""
                                      << "Qt"
                                      << "QtMediaPlayer"
                                      << "Qt" << false;
    QTest::newRow("nothing-anywhere") << ""
                                      << ""
                                      << ""
                                      << "QtMediaPlayer"
                                      << "" << false;
}

void tst_MediaPlayerFactory::choice()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QString, parameter);
    QFETCH(QString, player);
    QFETCH(QString, storedAfter);
    QFETCH(bool, vlcFailed);
    if (!stored.isEmpty()) {
        m_context->localData.insert(kStoredKey, stored);
        m_context->saveLocalData();
    }
    if (!parameter.isEmpty())
        m_context->setParameter(QStringLiteral("mediaPlayer"), parameter);
    LogCapture log;

    std::unique_ptr<MediaPlayer> made(MediaPlayer::createPlayer(name));

    QVERIFY(made);
    QCOMPARE(made->metaObject()->className(), player);
    QCOMPARE(made->playerState(), QMediaPlayer::StoppedState);
    QCOMPARE(log.count(kVlcFailure, QtWarningMsg), vlcFailed ? 1 : 0);
    QCOMPARE(m_context->getLocalData(kStoredKey), storedAfter);
    bool present = false;
    QCOMPARE(storedAfterRestart(&present), storedAfter);
    QCOMPARE(present, !storedAfter.isEmpty());
}

void tst_MediaPlayerFactory::rememberedChoiceLeadsLaterRequests()
{
    m_context->setParameter(QStringLiteral("mediaPlayer"), QStringLiteral("VLC"));
    LogCapture log;

    std::unique_ptr<MediaPlayer> asked(MediaPlayer::createPlayer(QStringLiteral("vlc")));
    std::unique_ptr<MediaPlayer> later(MediaPlayer::createPlayer(QString()));
    std::unique_ptr<MediaPlayer> vlc(MediaPlayer::createPlayer(QStringLiteral("VLC")));
    std::unique_ptr<MediaPlayer> afterVlc(MediaPlayer::createPlayer(QString()));
    std::unique_ptr<MediaPlayer> again(MediaPlayer::createPlayer(QString()));

    QCOMPARE(later->metaObject()->className(), "QtMediaPlayer");
    QCOMPARE(afterVlc->metaObject()->className(), kVlcOutcome);
    // A failed start leaves VLC the choice: every request tries it again.
    QCOMPARE(log.count(kVlcFailure, QtWarningMsg), 3);
    QCOMPARE(m_context->getLocalData(kStoredKey), QStringLiteral("VLC"));
}

void tst_MediaPlayerFactory::withoutContext()
{
    ClientContext::clientContext = nullptr;

    std::unique_ptr<MediaPlayer> made(MediaPlayer::createPlayer(QStringLiteral("Qt")));

    QCOMPARE(made->metaObject()->className(), "QtMediaPlayer");
}

QTEST_MAIN(tst_MediaPlayerFactory)
#include "tst_mediaplayerfactory.moc"
