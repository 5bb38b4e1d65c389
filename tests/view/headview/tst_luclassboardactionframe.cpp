#include "adapter/imsession/imsession.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"
#include "controller/commandcontroller.h"
#include "headviewfixture.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "view/headview/luclassboardactionframe.h"
#include "view/mainwindow.h"
#include "view/popup/networkpopupview.h"
#include "view/popup/networkqualitypopupview.h"
#include "view/popup/playbackchangechannelpopupview.h"
#include "view/popup/volumepopupview.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

class tst_LuClassBoardActionFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttonsFollowRoleClassTypeAndEngine_data();
    void buttonsFollowRoleClassTypeAndEngine();
    void framesWaitForTheCommandSwitch();
    void rowsAndButtonsFollowTheClassStatus_data();
    void rowsAndButtonsFollowTheClassStatus();
    void teacherPresenceInALargeClass();

    void volumeOpensAtTheStoredValue_data();
    void volumeOpensAtTheStoredValue();
    void systemVolumeMutesThroughTheDeviceController();
    void playbackVolumeWithoutEngineKeepsTheSilentLook();
    void volumePopupHighlightsTheButton();

    void networkDetailsByRole_data();
    void networkDetailsByRole();
    void qualityShowsIconColourAndDelay_data();
    void qualityShowsIconColourAndDelay();
    void hiddenNetworkButtonKeepsItsIcon();
    void hoverOpensTheQualityPopupAndAClickClosesIt();
    void engineQualityReachesTheLabel();
    void largeClassTakesThePlayedStreamsQuality();

    void playbackButtonNeedsSeveralLines_data();
    void playbackButtonNeedsSeveralLines();
    void playbackChooserMarksTheLastLine_data();
    void playbackChooserMarksTheLastLine();

    void voiceWatchTogglesAndReports();
    void refreshAsksFirst_data();
    void refreshAsksFirst();

private:
    void setUser(const QString &type);
    void setClass(int status, int lessonType = 0);
    LuClassBoardActionFrame *makeFrame();
    template<typename T = QWidget>
    T *child(const char *name) const
    {
        return m_frame->findChild<T *>(QLatin1String(name));
    }

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<LuClassBoardActionFrame> m_frame;
};

void tst_LuClassBoardActionFrame::initTestCase()
{
    qRegisterMetaType<StreamQuality>("StreamQuality");
    loadShippedUiTables(QStringLiteral("en"));
    // Help is off in large classes; the custom text button in IBL classes.
    TestEnvironment::writeResource(QStringLiteral("profile.ini"),
                                   R"({"largeClass": {"control": {"help": "disabled"}},
                "IBL": {"control": {"helpCustom": "enabled"}}})");
    StreamContextManager::instance();
}

void tst_LuClassBoardActionFrame::init()
{
    ZegoKitTest::reset();
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    setUser(QStringLiteral("student"));
    setClass(1);
    StreamContextManager::manager->currentStreamService.clear();
}

void tst_LuClassBoardActionFrame::cleanup()
{
    m_frame.reset();
    QVERIFY(ZegoTestEngine::stop());
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_LuClassBoardActionFrame::setUser(const QString &type)
{
    HeadViewFixture::setUser(m_context.get(), type);
}

void tst_LuClassBoardActionFrame::setClass(int status, int lessonType)
{
    HeadViewFixture::setClass(m_context.get(), status)->lessonType = lessonType;
}

LuClassBoardActionFrame *tst_LuClassBoardActionFrame::makeFrame()
{
    m_frame = std::make_unique<LuClassBoardActionFrame>();
    m_frame->setup();
    m_frame->show();
    return m_frame.get();
}

// Buttons.

void tst_LuClassBoardActionFrame::buttonsFollowRoleClassTypeAndEngine_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("engine"); // empty: no engine runs
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QStringList always{
            "networkStatusButton", "refreshClassroomButton", "volumeButton", "screenshot"};
    QTest::newRow("teacher, one-to-one, zego")
            << "teacher" << 1 << "zego"
            << always
                       + QStringList{"line_status_button",
                                     "checkDeviceButton",
                                     "helpButton",
                                     "helpButtonInactive",
                                     "playbackChangeChannelButton"}
            << QStringList{"voiceWatchButton"};
    QTest::newRow("teacher, large class, qx") << "teacher" << 3 << "qx" << always
                                              << QStringList{"line_status_button",
                                                             "checkDeviceButton",
                                                             "helpButton",
                                                             "helpButtonInactive",
                                                             "voiceWatchButton"};
    QTest::newRow("student, one-to-one, no engine")
            << "student" << 1 << "" << always + QStringList{"helpButton"}
            << QStringList{"line_status_button", "checkDeviceButton", "voiceWatchButton"};
    QTest::newRow("student, large class")
            << "student" << 3 << "" << always + QStringList{"line_status_button"}
            << QStringList{"helpButton", "voiceWatchButton"};
    QTest::newRow("assistant, one-to-one")
            << "assistant" << 1 << ""
            << always + QStringList{"voiceWatchButton", "line_status_button"}
            << QStringList{"helpButton", "helpButtonInactive"};
    QTest::newRow("assistant, small class")
            << "assistant" << 4 << "" << always + QStringList{"line_status_button"}
            << QStringList{"voiceWatchButton", "helpButton"};
}

void tst_LuClassBoardActionFrame::buttonsFollowRoleClassTypeAndEngine()
{
    QFETCH(QString, type);
    QFETCH(int, appMode);
    QFETCH(QString, engine);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    setUser(type);
    m_context->appMode = appMode;
    if (!engine.isEmpty()) {
        QVERIFY(ZegoTestEngine::start());
        StreamContextManager::manager->currentStreamService = engine;
    }

    makeFrame();

    for (const QString &name : qAsConst(present))
        QVERIFY2(m_frame->findChild<QWidget *>(name), qPrintable(name));
    for (const QString &name : qAsConst(absent))
        QVERIFY2(!m_frame->findChild<QWidget *>(name), qPrintable(name));
    QCOMPARE(m_frame->getNetworkButton(), child<QToolButton>("networkStatusButton"));
}

void tst_LuClassBoardActionFrame::framesWaitForTheCommandSwitch()
{
    makeFrame();
    QVERIFY(!m_frame->isEnabled());
    CommandController *commands = m_context->classController->getCommandController();
    commands->enable(true);
    QVERIFY(m_frame->isEnabled());
    commands->enable(false);
    QVERIFY(!m_frame->isEnabled());
}

void tst_LuClassBoardActionFrame::rowsAndButtonsFollowTheClassStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<QString>("streamAfterJoin");
    QTest::addColumn<bool>("activeRow");
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("refresh");
    QTest::addColumn<bool>("help");

    QTest::newRow("waiting") << 1 << 0 << "" << true << false << true << true;
    QTest::newRow("waiting, stream session with the room")
            << 1 << 0 << "true" << true << true << true << true;
    QTest::newRow("waiting, \"True\" is not true")
            << 1 << 0 << "True" << true << false << true << true;
    QTest::newRow("ongoing") << 2 << 0 << "" << true << true << true << true;
    QTest::newRow("finished") << 3 << 0 << "" << false << false << false << true;
    QTest::newRow("expired") << 4 << 0 << "" << false << false << false << true;
    QTest::newRow("ongoing experience lesson") << 2 << 2 << "true" << true << false << true << true;
    QTest::newRow("ongoing, entered with a code") << 2 << 4 << "" << true << true << true << false;
}

void tst_LuClassBoardActionFrame::rowsAndButtonsFollowTheClassStatus()
{
    QFETCH(int, status);
    QFETCH(int, lessonType);
    QFETCH(QString, streamAfterJoin);
    QFETCH(bool, activeRow);
    QFETCH(bool, network);
    QFETCH(bool, refresh);
    QFETCH(bool, help);
    setUser(QStringLiteral("teacher"));
    m_context->setParameter("streamSessionEnabledAfterJoinClass", streamAfterJoin);
    setClass(status, lessonType);
    makeFrame();
    auto *active = child("actionActiveFrame");
    auto *inactive = child("actionInactiveFrame");
    QVERIFY(!active->isVisible() && !inactive->isVisible());
    QVERIFY(!child("refreshClassroomButton")->isVisible());

    m_frame->classStatusUpdated(m_context->currentClass);

    QCOMPARE(active->isVisible(), activeRow);
    QCOMPARE(inactive->isVisible(), !activeRow);
    for (const char *name : {"networkStatusButton", "line_status_button"})
        QCOMPARE(!child(name)->isHidden(), network);
    QCOMPARE(!child<QLabel>("qualityLabel")->isHidden(), network);
    QCOMPARE(!child("refreshClassroomButton")->isHidden(), refresh);
    QCOMPARE(!child("helpButton")->isHidden(), help);
    QCOMPARE(!child("helpButtonInactive")->isHidden(), help);
    QCOMPARE(child("playbackChangeChannelButton") != nullptr, lessonType != 2);

    m_frame->reset();
    QVERIFY(!active->isVisible() && !inactive->isVisible());

    m_frame->classStarted(m_context->currentClass);
    QVERIFY(active->isVisible() && !inactive->isVisible());
    QCOMPARE(!child("networkStatusButton")->isHidden(), lessonType != 2);
    m_frame->classEnd(m_context->currentClass);
    QVERIFY(!active->isVisible() && inactive->isVisible());
}

void tst_LuClassBoardActionFrame::teacherPresenceInALargeClass()
{
    setClass(2);
    m_context->appMode = AppModeLargeClass;
    makeFrame();
    m_frame->classStatusUpdated(m_context->currentClass);
    QVERIFY(!child("networkStatusButton")->isHidden());

    m_frame->teacherLeft();
    QVERIFY(child("networkStatusButton")->isHidden());
    QVERIFY(child("line_status_button")->isHidden());
    // A student sees the line status only; its own quality is not the class's.
    m_frame->teacherJoin();
    QVERIFY(child("networkStatusButton")->isHidden());
    QVERIFY(!child("line_status_button")->isHidden());
}

// Volume.

void tst_LuClassBoardActionFrame::volumeOpensAtTheStoredValue_data()
{
    QTest::addColumn<bool>("engine");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("volume");

    QTest::newRow("playback, nothing stored") << false << "audioVolume"
                                              << "" << 80;
    QTest::newRow("playback, stored") << false << "audioVolume"
                                      << "35" << 35;
    QTest::newRow("playback ignores the system value") << false << "systemVolume"
                                                       << "10" << 80;
    QTest::newRow("system, nothing stored") << true << "systemVolume"
                                            << "" << 40;
    QTest::newRow("system, stored silence") << true << "systemVolume"
                                            << "0" << 0;
    QTest::newRow("system ignores the playback value") << true << "audioVolume"
                                                       << "10" << 40;
}

void tst_LuClassBoardActionFrame::volumeOpensAtTheStoredValue()
{
    QFETCH(bool, engine);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, volume);
    if (engine)
        QVERIFY(ZegoTestEngine::start());
    if (!stored.isEmpty())
        m_context->localData.insert(key, stored);

    makeFrame();

    QCOMPARE(m_frame->getInitAudioVolume(), volume);
    QCOMPARE(m_frame->currentVolume(), volume);
    QCOMPARE(m_frame->isVolumSilence(), volume == 0);
    QCOMPARE(child<QToolButton>("volumeButton")->styleSheet().contains("icon_lu_volume_slience"),
             volume == 0);
}

namespace {

// The machine's output as a test holds it.
struct FakeOutput
{
    int volume = 50;
    bool muted = false;

    StreamContext::SystemOutput output()
    {
        return {[this] { return volume; },
                [this](int v) { volume = v; },
                [this] { return muted; },
                [this](bool m) {
                    muted = m;
                }};
    }
};

} // namespace

void tst_LuClassBoardActionFrame::systemVolumeMutesThroughTheDeviceController()
{
    FakeOutput output;
    QVERIFY(ZegoTestEngine::start());
    StreamContext::setSystemOutput(output.output());
    StreamContext::checkVolume();
    makeFrame();
    auto *button = child<QToolButton>("volumeButton");

    m_frame->adjustVolume(0);
    QVERIFY(output.muted);
    QVERIFY(m_frame->isSpeakerMuted());
    QVERIFY(button->styleSheet().contains("icon_lu_volume_slience"));
    QCOMPARE(m_frame->currentVolume(), 0);
    QCOMPARE(m_context->getLocalData("systemVolume"), QStringLiteral("0"));

    // The same state again changes nothing.
    button->setStyleSheet(QStringLiteral("untouched"));
    m_frame->onSpeakerMuteChanged(true);
    QCOMPARE(button->styleSheet(), QStringLiteral("untouched"));

    m_frame->adjustVolume(30);
    QVERIFY(!output.muted);
    QCOMPARE(output.volume, 30);
    QVERIFY(!m_frame->isSpeakerMuted());
    QVERIFY(!m_frame->isVolumSilence());
    QCOMPARE(m_context->getLocalData("systemVolume"), QStringLiteral("30"));
    QVERIFY(!button->styleSheet().contains("slience"));
    StreamContext::setSystemOutput(FakeOutput().output());
}

void tst_LuClassBoardActionFrame::playbackVolumeWithoutEngineKeepsTheSilentLook()
{
    makeFrame();
    auto *button = child<QToolButton>("volumeButton");

    m_frame->adjustVolume(0);
    QVERIFY(m_frame->isVolumSilence());
    QCOMPARE(m_frame->currentVolume(), 0);
    // Highlighted: the silent hover image stands as the normal one.
    QVERIFY(button->styleSheet().startsWith(
            "QToolButton {image: url(':/icon/images/icon_lu_volume_slience_hover');}"));
    m_frame->adjustVolume(25);
    QVERIFY(!m_frame->isVolumSilence());
    QCOMPARE(m_frame->currentVolume(), 25);
    m_frame->volumeSliderHide();
    QVERIFY(button->styleSheet().startsWith(
            "QToolButton {image: url(':/icon/images/icon_lu_volume');}"));
    // The system's volume reports do not concern the playback volume.
    m_frame->onSpeakerVolumeChanged(0);
    QCOMPARE(m_frame->currentVolume(), 25);
}

void tst_LuClassBoardActionFrame::volumePopupHighlightsTheButton()
{
    makeFrame();
    auto *button = child<QToolButton>("volumeButton");
    emit button->pressed();
    QPointer<VolumePopupView> popup = m_frame->volumePopup();
    QVERIFY(qobject_cast<LuVolumePopupView *>(popup));
    QVERIFY(button->styleSheet().startsWith(
            "QToolButton {image: url(':/icon/images/icon_lu_volume_hover');}"));
    emit popup->signal_volumeChanged(0);
    QVERIFY(m_frame->isVolumSilence());
    emit popup->signal_hide();
    QVERIFY(button->styleSheet().startsWith(
            "QToolButton {image: url(':/icon/images/icon_lu_volume_slience');}"));

    m_frame->reset();
    QTRY_VERIFY(!popup);
}

// Network.

void tst_LuClassBoardActionFrame::networkDetailsByRole_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("sameCity");
    QTest::addColumn<bool>("coHost");
    QTest::addColumn<bool>("popup");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("stream");

    const QStringList audience{"downBitrate", "downQuality", "changeStreamService"};
    QTest::newRow("teacher, large class") << "teacher" << 3 << false << false << true
                                          << QStringList{"upQuality"} << "teacherCamera";
    QTest::newRow("teacher, one-to-one") << "teacher" << 1 << false << false << true
                                         << QStringList{"upQuality", "changeStreamService"} << "";
    QTest::newRow("teacher, same city")
            << "teacher" << 1 << true << false << false << QStringList() << "";
    QTest::newRow("student, large class")
            << "student" << 3 << false << false << true << audience << "played";
    QTest::newRow("student co-host, large class")
            << "student" << 3 << false << true << true << QStringList{"downQuality"} << "played";
    QTest::newRow("student, one-to-one")
            << "student" << 1 << false << false << false << QStringList() << "";
    QTest::newRow("assistant, large class")
            << "assistant" << 3 << false << false << true << audience << "played";
    QTest::newRow("assistant, small class") << "assistant" << 4 << false << false << true
                                            << QStringList{"changeStreamService"} << "";
    QTest::newRow("other user type")
            << "visitor" << 3 << false << false << true << QStringList() << "";
}

void tst_LuClassBoardActionFrame::networkDetailsByRole()
{
    QFETCH(QString, type);
    QFETCH(int, appMode);
    QFETCH(bool, sameCity);
    QFETCH(bool, coHost);
    QFETCH(bool, popup);
    QFETCH(QStringList, entries);
    QFETCH(QString, stream);
    setUser(type);
    m_context->appMode = appMode;
    m_context->currentClass->sameCity = sameCity;
    ClassController *controller = m_context->classController;
    controller->setLargeClassCameraUrl(QStringLiteral("teacherCamera"));
    controller->setLargeClassPlayUrl(QStringLiteral("played"));
    controller->setLianMai(coHost);
    makeFrame();

    m_frame->showNetworkPopView();

    QPointer<NetworkPopupView> shown = m_frame->networkPopup();
    QCOMPARE(!shown.isNull(), popup);
    if (!shown)
        return;
    QCOMPARE(shown->items(), entries);
    QCOMPARE(shown->streamId(), stream);
    m_frame->reset();
    QTRY_VERIFY(!shown);
}

void tst_LuClassBoardActionFrame::qualityShowsIconColourAndDelay_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("label");

    QTest::newRow("excellent looks good, delay 0 shows 1") << 1 << 0 << "headerbar/wifi_good"
                                                           << "#3DC093"
                                                           << "1ms";
    QTest::newRow("good") << 2 << 42 << "headerbar/wifi_good"
                          << "#3DC093"
                          << "42ms";
    QTest::newRow("medium") << 3 << 999 << "headerbar/wifi_poor"
                            << "#F6A633"
                            << "999ms";
    QTest::newRow("poor, 1500 shows 999") << 4 << 1500 << "headerbar/wifi_bad"
                                          << "#F75E5E"
                                          << "999ms";
    QTest::newRow("bad") << 5 << -3 << "headerbar/wifi_offline"
                         << "#F85C5C"
                         << "1ms";
    QTest::newRow("unknown grade looks good") << 7 << 1 << "headerbar/wifi_good"
                                              << "#3DC093"
                                              << "1ms";
}

void tst_LuClassBoardActionFrame::qualityShowsIconColourAndDelay()
{
    QFETCH(int, quality);
    QFETCH(int, delay);
    QFETCH(QString, icon);
    QFETCH(QString, colour);
    QFETCH(QString, label);
    setUser(QStringLiteral("teacher"));
    m_context->setParameter("streamSessionEnabledAfterJoinClass", "true");
    makeFrame();
    auto *qualityLabel = child<QLabel>("qualityLabel");

    m_frame->onStreamQualityChanged(StreamQuality(quality), delay, 0);

    QCOMPARE(qualityLabel->text(), label);
    QCOMPARE(qualityLabel->styleSheet(), QStringLiteral("color:%1").arg(colour));
    QCOMPARE(child<QToolButton>("networkStatusButton")->styleSheet(),
             QStringLiteral("QToolButton {background-color: transparent;border: none;width: 20px; "
                            "height:20px;image: url(':/icon/images/%1'); }QToolButton:hover { "
                            "image: url(':/icon/images/%1');}QToolTip{background-color:white;"
                            "color:black;}")
                     .arg(icon));
}

void tst_LuClassBoardActionFrame::hiddenNetworkButtonKeepsItsIcon()
{
    setUser(QStringLiteral("teacher"));
    makeFrame();
    auto *button = child<QToolButton>("networkStatusButton");
    QVERIFY(button->isHidden());
    const QString before = button->styleSheet();

    m_frame->onStreamQualityChanged(StreamQuality_Poor, 120, 5);

    QCOMPARE(button->styleSheet(), before);
    QCOMPARE(child<QLabel>("qualityLabel")->text(), QStringLiteral("120ms"));
}

void tst_LuClassBoardActionFrame::hoverOpensTheQualityPopupAndAClickClosesIt()
{
    setUser(QStringLiteral("teacher"));
    m_context->setParameter("streamSessionEnabledAfterJoinClass", "true");
    makeFrame();
    m_context->classController->getCommandController()->enable(true);
    m_frame->classStatusUpdated(m_context->currentClass);
    QToolButton *button = m_frame->getNetworkButton();
    QEvent enter(QEvent::HoverEnter);
    QEvent leave(QEvent::HoverLeave);

    QCoreApplication::sendEvent(button, &enter);
    QPointer<NetworkQualityPopupView> first = m_frame->qualityPopup();
    QVERIFY(first);
    QCoreApplication::sendEvent(button, &leave);
    QTRY_VERIFY(!first);

    // Every hover opens a new one; the click that follows closes it.
    QCoreApplication::sendEvent(button, &enter);
    QPointer<NetworkQualityPopupView> second = m_frame->qualityPopup();
    QVERIFY(second);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!second);
}

void tst_LuClassBoardActionFrame::engineQualityReachesTheLabel()
{
    setUser(QStringLiteral("teacher"));
    LoopbackImSession im(QStringLiteral("me"));
    ImSession::imSession = &im;
    StreamContext::setUserId(QStringLiteral("me"));
    QVERIFY(ZegoTestEngine::start());
    QSignalSpy entered(StreamContext::streamSession, &StreamSession::signal_enteredStreamRoom);
    emit StreamContext::streamSession->signal_joinRoom(QStringLiteral("c1"));
    QVERIFY(entered.wait(10000));
    makeFrame();
    auto *qualityLabel = child<QLabel>("qualityLabel");
    // Filled from the engine's last values while nothing was reported.
    QCOMPARE(qualityLabel->text(), QStringLiteral("1ms"));

    QSignalSpy grades(
            StreamContext::signalObject(),
            qOverload<StreamQuality, int, int>(&StreamContextSignal::signal_streamQualityChanged));
    // The kit reports a lesser grade from its own thread.
    ZEGO::AV::PublishQuality quality{};
    quality.rtt = 42;
    quality.quality = 2;
    ZegoKitTest::injectPublishQuality(QStringLiteral("c1_me_0"), quality, 0);

    QTRY_COMPARE(qualityLabel->text(), QStringLiteral("42ms"));
    QCOMPARE(grades.count(), 1);
    const QHash<int, QString> colours{{StreamQuality_Medium, "#F6A633"},
                                      {StreamQuality_Poor, "#F75E5E"},
                                      {StreamQuality_Bad, "#F85C5C"}};
    const int grade = grades.at(0).at(0).value<StreamQuality>();
    QVERIFY(colours.contains(grade));
    QCOMPARE(qualityLabel->styleSheet(), "color:" + colours.value(grade));
    QVERIFY(ZegoTestEngine::stop());
    ImSession::imSession = nullptr;
}

void tst_LuClassBoardActionFrame::largeClassTakesThePlayedStreamsQuality()
{
    m_context->appMode = AppModeLargeClass;
    makeFrame();
    auto *qualityLabel = child<QLabel>("qualityLabel");
    StreamContextSignal *engine = StreamContext::signalObject();

    // Nothing played yet: any stream counts.
    emit engine->signal_streamQosUpdated("anyStream", R"({"downQuality": 4, "downBitrate": 300})");
    QCOMPARE(qualityLabel->styleSheet(), QStringLiteral("color:#F75E5E"));
    QCOMPARE(qualityLabel->text(), QStringLiteral("1ms"));

    m_context->classController->setLargeClassPlayUrl(QStringLiteral("teacherStream"));
    emit engine->signal_streamQosUpdated("otherStream", R"({"downQuality": 2})");
    emit engine->signal_streamQosUpdated("rtmp://teacherStream", R"({"downBitrate": 300})");
    emit engine->signal_streamQosUpdated("rtmp://teacherStream", "not json");
    QCOMPARE(qualityLabel->styleSheet(), QStringLiteral("color:#F75E5E"));
    emit engine->signal_streamQosUpdated("rtmp://teacherStream", R"({"downQuality": "3"})");
    QCOMPARE(qualityLabel->styleSheet(), QStringLiteral("color:#F6A633"));

    // The publish grade is not this audience's.
    emit engine->signal_streamQualityChanged(StreamQuality_Good, 10, 0);
    QCOMPARE(qualityLabel->styleSheet(), QStringLiteral("color:#F6A633"));
}

// Playback lines.

void tst_LuClassBoardActionFrame::playbackButtonNeedsSeveralLines_data()
{
    QTest::addColumn<QString>("vodUrls");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("visible");

    QTest::newRow("two lines, finished") << "http://a/1.m3u8;http://b/1.m3u8" << 3 << true;
    QTest::newRow("one line") << "http://a/1.m3u8" << 3 << false;
    QTest::newRow("one line among empty parts") << ";http://a/1.m3u8;;" << 3 << false;
    QTest::newRow("two lines, expired") << "http://a;http://b" << 4 << false;
    QTest::newRow("no lines") << "" << 3 << false;
}

void tst_LuClassBoardActionFrame::playbackButtonNeedsSeveralLines()
{
    QFETCH(QString, vodUrls);
    QFETCH(int, status);
    QFETCH(bool, visible);
    m_context->setParameter("vodUrls", vodUrls);
    setClass(status);
    makeFrame();
    auto *button = child<QPushButton>("playbackChangeChannelButton");
    QCOMPARE(button->text(), QStringLiteral("Channel"));

    m_frame->classStatusUpdated(m_context->currentClass);
    QCOMPARE(!button->isHidden(), visible);
    // The board hides it while the recording is not ready ...
    m_frame->showPlaybackChangeChannelButton(false);
    QVERIFY(button->isHidden());
    // ... and offers it once it is.
    m_frame->showPlaybackChangeChannelButton(true);
    QCOMPARE(!button->isHidden(), visible);
    m_frame->classEnd(m_context->currentClass);
    QCOMPARE(!button->isHidden(), visible);
}

void tst_LuClassBoardActionFrame::playbackChooserMarksTheLastLine_data()
{
    QTest::addColumn<QString>("lastUrl");
    QTest::addColumn<int>("current");

    QTest::newRow("never chosen") << "" << 0;
    QTest::newRow("matching no line") << "http://elsewhere/x.m3u8" << 0;
    QTest::newRow("second line, other case") << "HTTP://B/1.M3U8?t=1" << 1;
}

void tst_LuClassBoardActionFrame::playbackChooserMarksTheLastLine()
{
    QFETCH(QString, lastUrl);
    QFETCH(int, current);
    m_context->setParameter("vodUrls", "http://a/1.m3u8;;http://b/1.m3u8;http://c/1.m3u8");
    if (!lastUrl.isEmpty())
        m_context->localData.insert("lastPlaybackChannelUrl", lastUrl);
    setClass(3);
    makeFrame();
    m_context->classController->getCommandController()->enable(true);
    m_frame->classStatusUpdated(m_context->currentClass);

    QTest::mouseClick(child<QPushButton>("playbackChangeChannelButton"), Qt::LeftButton);

    auto *chooser = m_frame->findChild<playbackChangeChannelPopupView *>();
    QVERIFY(chooser);
    QCOMPARE(chooser->lineCount(), 3);
    QCOMPARE(chooser->currentIndex(), current);
}

// Voice watch and refresh.

void tst_LuClassBoardActionFrame::voiceWatchTogglesAndReports()
{
    setUser(QStringLiteral("assistant"));
    makeFrame();
    m_context->classController->getCommandController()->enable(true);
    m_frame->classStatusUpdated(m_context->currentClass);
    auto *button = child<QToolButton>("voiceWatchButton");
    QCOMPARE(button->text(), QStringLiteral("Open Mic"));
    QCOMPARE(button->width(), 100);
    QSignalSpy spy(m_frame.get(), &ClassBoardActionFrame::signal_voiceWatchStatus);

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), QStringLiteral("Close Mic"));
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QCOMPARE(button->text(), QStringLiteral("Open Mic"));
}

void tst_LuClassBoardActionFrame::refreshAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("yes") << "okButton" << true;
    QTest::newRow("no") << "cancelButton" << false;
}

void tst_LuClassBoardActionFrame::refreshAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, refreshed);
    MainWindow window;
    makeFrame();
    m_context->classController->getCommandController()->enable(true);
    m_frame->classStatusUpdated(m_context->currentClass);
    DialogAnswerer answerer(DialogAnswerer::pressButton(answer));
    ReportRecorder reports;
    QSignalSpy refresh(NotificationCenter::instance(),
                       &NotificationCenter::signal_refreshClassroom);

    QTest::mouseClick(child<QToolButton>("refreshClassroomButton"), Qt::LeftButton);

    QCOMPARE(answerer.texts(), QStringList{"Be sure refreshing the classroom?"});
    QCOMPARE(refresh.count(), refreshed ? 1 : 0);
    const QList<QVariantList> keyInfos = reports.arguments("ReportCommonLog::keyInfo");
    QCOMPARE(keyInfos.size(), refreshed ? 1 : 0);
    if (refreshed)
        QCOMPARE(keyInfos.at(0), (QVariantList{"common", "12", "refreshroom"}));
}

QTEST_MAIN(tst_LuClassBoardActionFrame)
#include "tst_luclassboardactionframe.moc"
