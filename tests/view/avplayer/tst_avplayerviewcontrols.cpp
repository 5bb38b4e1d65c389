#include "view/avplayer/audioplayerview.h"
#include "view/avplayer/videoplayerview.h"

#include "adapter/mediaplayer/mediaplayer.h"
#include "cipherfixture.h"
#include "clientcontext.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "reportrecorder.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "uisupport.h"
#include "userstatestore.h"
#include "view/popup/changemediaplayerpopupview.h"
#include "view/popup/volumepopupview.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// A document view with its core player in reach.
template<class View>
class Probe : public View
{
public:
    using View::View;
    MediaPlayer *corePlayer() const { return this->m_corePlayer.get(); }
};

// The controller's view of an audio ("audio") or a video ("video") document.
std::unique_ptr<AVPlayerBaseView> makeView(const QString &kind)
{
    std::unique_ptr<AVPlayerBaseView> view;
    if (kind == QLatin1String("audio"))
        view = std::make_unique<Probe<AudioPlayerView>>(nullptr, true);
    else
        view = std::make_unique<Probe<VideoPlayerView>>(nullptr, true);
    view->setupView();
    view->resize(640, 360);
    return view;
}

MediaPlayer *corePlayerOf(const AVPlayerBaseView *view)
{
    if (const auto *audio = dynamic_cast<const Probe<AudioPlayerView> *>(view))
        return audio->corePlayer();
    return static_cast<const Probe<VideoPlayerView> *>(view)->corePlayer();
}

QPushButton *button(const QWidget *view, const QString &name)
{
    return view->findChild<QPushButton *>(name);
}

} // namespace

// The bars' buttons of both document views, which act through the player
// base: hiding, the volume pop-up and the user's change of player.
class tst_AVPlayerViewControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void hideButtonHidesTheView_data();
    void hideButtonHidesTheView();
    void volumeButtonOpensThePopup_data();
    void volumeButtonOpensThePopup();
    void userChangesThePlayer_data();
    void userChangesThePlayer();

private:
    std::unique_ptr<ClientContext> m_context;
    QString m_tone;
};

void tst_AVPlayerViewControls::initTestCase()
{
    qputenv("CLASSDESK_VLC_ARGS", "--aout=dummy --vout=dummy");
    loadShippedUiTables(QStringLiteral("en"));
    CipherFixture::install();
    QVERIFY(UserStateStore::start());
    m_tone = TestMedia::writeTone(TestEnvironment::freshDir("media") + "/tone.wav", 5000);
    QVERIFY(!m_tone.isEmpty());
}

void tst_AVPlayerViewControls::cleanupTestCase()
{
    UserStateStore::stop();
}

void tst_AVPlayerViewControls::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("clienttype"), QStringLiteral("teacher"));
}

void tst_AVPlayerViewControls::cleanup()
{
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_AVPlayerViewControls::hideButtonHidesTheView_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("buttonName");

    QTest::newRow("audio-close") << "audio"
                                 << "closeVideoButton";
    QTest::newRow("video-minimise") << "video"
                                    << "minimizeVideoButton";
}

void tst_AVPlayerViewControls::hideButtonHidesTheView()
{
    QFETCH(QString, kind);
    QFETCH(QString, buttonName);
    const std::unique_ptr<AVPlayerBaseView> view = makeView(kind);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QSignalSpy hidden(view.get(), &AVPlayerBaseView::signal_hidden);

    QTest::mouseClick(button(view.get(), buttonName), Qt::LeftButton);

    QVERIFY(!view->isVisible());
    QCOMPARE(hidden.count(), 1);
}

void tst_AVPlayerViewControls::volumeButtonOpensThePopup_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("audio") << "audio";
    QTest::newRow("video") << "video";
}

// The volume chosen in the pop-up is the one the view keeps for its kind.
void tst_AVPlayerViewControls::volumeButtonOpensThePopup()
{
    QFETCH(QString, kind);
    User user(QStringLiteral(R"({"id":"volume-user","type":"teacher"})"));
    m_context->currentUser = &user;
    QVERIFY(UserStateStore::signIn(QStringLiteral("volume-user")));
    const std::unique_ptr<AVPlayerBaseView> view = makeView(kind);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));

    QTest::mouseClick(button(view.get(), QStringLiteral("volumeButton")), Qt::LeftButton);

    const QList<LuVolumePopupView *> popups = view->findChildren<LuVolumePopupView *>();
    QCOMPARE(popups.size(), 1);
    QVERIFY(popups.first()->isVisible());
    Q_EMIT popups.first()->signal_volumeChanged(35);
    QCOMPARE(kind == QLatin1String("audio") ? StateLocalSaver::getMp3Volume()
                                            : StateLocalSaver::getMp4Volume(),
             35);
    QVERIFY(UserStateStore::signOut());
    m_context->currentUser = nullptr;
}

void tst_AVPlayerViewControls::userChangesThePlayer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("from");

    QTest::newRow("audio-button") << "audio"
                                  << "changeCorePlayerButton";
    QTest::newRow("audio-bubble") << "audio"
                                  << "changeMediaPlayerLink";
    QTest::newRow("video-button") << "video"
                                  << "changeCorePlayerButton";
    QTest::newRow("video-bubble") << "video"
                                  << "changeMediaPlayerLink";
}

// The bubble shows at the first activation; its link and the button both
// switch the player as the user's choice.
void tst_AVPlayerViewControls::userChangesThePlayer()
{
    QFETCH(QString, kind);
    QFETCH(QString, from);
    const std::unique_ptr<AVPlayerBaseView> view = makeView(kind);
    QVERIFY(view->open(m_tone));
    QCOMPARE(corePlayerOf(view.get())->playerName(), QStringLiteral("Qt"));
    auto *bubble = view->findChild<ChangeMediaPlayerPopupView *>();
    QVERIFY(bubble);
    QVERIFY(!bubble->isVisible());

    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(view.get(), &activate);
    QVERIFY(bubble->isVisible());
    ReportRecorder reports;

    QTest::mouseClick(button(view.get(), from), Qt::LeftButton);

    QCOMPARE(corePlayerOf(view.get())->playerName(), QStringLiteral("VLC"));
    const QList<QVariantList> sent = reports.arguments("ReportAvEventWithParas");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().at(0).toString(), QStringLiteral("1034"));
    QCOMPARE(sent.first().at(1).toString(), QStringLiteral("manual_change_player"));
}

QTEST_MAIN(tst_AVPlayerViewControls)
#include "tst_avplayerviewcontrols.moc"
