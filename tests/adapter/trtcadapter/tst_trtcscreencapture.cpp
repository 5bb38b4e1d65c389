#include "adapter/imsession/streamsession.h"
#include "adapter/trtcadapter/trtcscreencaptureadapter.h"
#include "enginelogfile.h"
#include "trtctestengine.h"
#include "utils/mac/machelper.h"
#include "windowmanager.h"

#include <trtckittest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <memory>

/*
 * The TRTC screen share against the kit stand-in on a display of its own:
 * the sources offered (real windows of this process, under a real window
 * manager, among them), the
 * capture target and sub-stream encoder the kit is given for an area or a
 * chosen source, the send switch, and the windows kept out of the share.
 */
class tst_TRtcScreenCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sourcesOffered();
    void otherProgramsWindowsOffered();
    void areaShare_data();
    void areaShare();
    void chosenTarget_data();
    void chosenTarget();
    void sendSwitch();
    void excludedWindows();
    // Reads the engine log: last.
    void engineLogNamesTheSteps();

private:
    TRtcScreenCaptureAdapter *adapter() const
    {
        return qobject_cast<TRtcScreenCaptureAdapter *>(
                StreamContext::createScreenCaptureAdapter());
    }

    std::unique_ptr<TRtcTestEngine> m_engine;
    WindowManager m_windowManager;
};

namespace {

// A window manager and X server on a loaded machine can take a while to map
// a window.
constexpr int exposeBoundMs = 30000;

const QStringList shareCalls{"selectScreenCaptureTarget",
                             "setSubStreamEncoderParam",
                             "startScreenCapture",
                             "stopScreenCapture",
                             "removeAllExcludedShareWindow"};

std::unique_ptr<QWidget> shownWindow(const QString &title)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title);
    window->resize(200, 120);
    window->show();
    return window;
}

quint64 windowNumber(const QWidget &window)
{
    return quint64(window.winId());
}

} // namespace

void tst_TRtcScreenCapture::initTestCase()
{
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    QVERIFY(EngineLogFile::start());
}

void tst_TRtcScreenCapture::cleanupTestCase()
{
    m_windowManager.stop();
}

void tst_TRtcScreenCapture::init()
{
    m_engine = std::make_unique<TRtcTestEngine>();
    QVERIFY(m_engine->engine());
    QVERIFY(adapter());
    adapter()->setEncodedParameters(1200000, 10);
    TRtcKitTest::takeJournal();
}

void tst_TRtcScreenCapture::cleanup()
{
    m_engine.reset();
}

void tst_TRtcScreenCapture::sourcesOffered()
{
    const std::unique_ptr<QWidget> editor = shownWindow(QStringLiteral("Editor"));
    const std::unique_ptr<QWidget> plain = shownWindow(QStringLiteral("Plain"));
    const std::unique_ptr<QWidget> hidden = shownWindow(QStringLiteral("Hidden"));
    for (QWidget *window : {editor.get(), plain.get(), hidden.get()})
        QVERIFY(QTest::qWaitForWindowExposed(window, exposeBoundMs));
    machelper::minimizeWindow(hidden.get());
    bool exists = false;
    bool minimised = false;
    QTRY_VERIFY_WITH_TIMEOUT(
            (machelper::getMacWindowStatus(quint32(windowNumber(*hidden)), exists, minimised),
             minimised),
            exposeBoundMs);

    using Source = TRtcKitTest::ShareSource;
    TRtcKitTest::setShareSources(
            {Source{trtc::TRTCScreenCaptureSourceTypeWindow, windowNumber(*editor), "App - Doc"},
             Source{trtc::TRTCScreenCaptureSourceTypeScreen, 0, "screen", true},
             Source{trtc::TRTCScreenCaptureSourceTypeWindow, windowNumber(*plain), "Plain"},
             Source{trtc::TRTCScreenCaptureSourceTypeWindow, windowNumber(*hidden), "Hidden"},
             // A window that has gone.
             Source{trtc::TRTCScreenCaptureSourceTypeWindow, 0x7ffffff0, "Gone - x"}});

    QVector<ScreenShareCaptureSourceInfo> screens;
    QVector<ScreenShareCaptureSourceInfo> windows;
    adapter()->EnumScreenShareCaptureSourceInfoList(screens, windows);

    QCOMPARE(TRtcKitTest::journalOf({"getScreenCaptureSources"}),
             QStringList{"getScreenCaptureSources(300, 200, 5, 5)"});
    QCOMPARE(screens.size(), 1);
    QCOMPARE(screens.at(0).type, ScreenShareCaptureSourceTypeScreen);
    QCOMPARE(screens.at(0).id, QStringLiteral("0"));
    QVERIFY(screens.at(0).isPrimary);
    QCOMPARE(screens.at(0).shareRect, QGuiApplication::primaryScreen()->geometry());
    QCOMPARE(screens.at(0).screenRect, screens.at(0).shareRect);

    QStringList names;
    for (const ScreenShareCaptureSourceInfo &window : qAsConst(windows)) {
        QCOMPARE(window.type, ScreenShareCaptureSourceTypeWindow);
        QVERIFY(!window.shareRect.isEmpty());
        names << window.name;
    }
    QCOMPARE(names, (QStringList{"App", "Plain"}));
    QCOMPARE(windows.at(0).id, QString::number(windowNumber(*editor)));
}

void tst_TRtcScreenCapture::otherProgramsWindowsOffered()
{
    // Another program's window, as a user has open beside the class.
    QProcess notes;
    notes.start(
            QStringLiteral("xmessage"),
            {QStringLiteral("-title"), QStringLiteral("Lesson notes"), QStringLiteral("Notes")});
    QVERIFY2(notes.waitForStarted(), qPrintable(notes.errorString()));
    const auto offeredWindow = [this](const QString &name) {
        QVector<ScreenShareCaptureSourceInfo> screens;
        QVector<ScreenShareCaptureSourceInfo> windows;
        adapter()->EnumScreenShareCaptureSourceInfoList(screens, windows);
        const auto found = std::find_if(windows.cbegin(), windows.cend(), [&](const auto &window) {
            return window.name == name;
        });
        return found == windows.cend() ? ScreenShareCaptureSourceInfo() : *found;
    };
    // Each listing grabs every thumbnail: the bound is kept by the clock,
    // not by counting the waits between listings.
    const auto offeredWithin = [&](bool offered) {
        const QDeadlineTimer deadline(exposeBoundMs);
        while ((offeredWindow(QStringLiteral("Lesson notes")).type
                == ScreenShareCaptureSourceTypeWindow)
               != offered) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(100);
        }
        return true;
    };
    QVERIFY(offeredWithin(true));
    const ScreenShareCaptureSourceInfo window = offeredWindow(QStringLiteral("Lesson notes"));
    QVERIFY(!window.shareRect.isEmpty());
    QVERIFY(!window.thumbnail.isNull());
    notes.kill();
    QVERIFY(notes.waitForFinished());
    QVERIFY(offeredWithin(false));
}

void tst_TRtcScreenCapture::areaShare_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("resolution");
    QTest::newRow("one to one, 4:3") << int(AppMode1vs1) << int(trtc::TRTCVideoResolution_960_720);
    QTest::newRow("one to many, 16:9")
            << int(AppMode1vsN) << int(trtc::TRTCVideoResolution_1280_720);
}

void tst_TRtcScreenCapture::areaShare()
{
    QFETCH(int, appMode);
    QFETCH(int, resolution);
    m_engine->context().appMode = appMode;
    m_engine->context().newScreenshareFlag = false;
    TRtcScreenCaptureAdapter *share = adapter();
    share->setSendStreamEnabled(true);

    share->updateCaptureScreen(QPoint(100, 50), QSize(800, 600));
    const QString encoder
            = QStringLiteral("setSubStreamEncoderParam(%1, 0, 10, 1200, 0, true)").arg(resolution);
    QCOMPARE(TRtcKitTest::journalOf(shareCalls),
             (QStringList{"selectScreenCaptureTarget(1, 0, 100, 50, 900, 650, "
                          "true, false, true, 0, 0, false)",
                          encoder,
                          QStringLiteral("startScreenCapture(null, 2, %1)").arg(resolution)}));
    QVERIFY(!share->isStoped());
    QVERIFY(TRtcKitTest::screenCaptureRunning());
    QCOMPARE(share->captureRect(), QRect(100, 50, 800, 600));

    // The same area again changes nothing; a moved one re-selects without
    // a restart.
    share->updateCaptureScreen(QPoint(100, 50), QSize(800, 600));
    QVERIFY(TRtcKitTest::journalOf(shareCalls).size() == 3);
    TRtcKitTest::takeJournal();
    share->updateCaptureScreen(QPoint(0, 0), QSize(800, 600));
    QCOMPARE(TRtcKitTest::journalOf({"selectScreenCaptureTarget", "startScreenCapture"}),
             QStringList{"selectScreenCaptureTarget(1, 0, 0, 0, 800, 600, "
                         "true, false, true, 0, 0, false)"});

    // A new rate reaches the running encoder at once.
    TRtcKitTest::takeJournal();
    share->setEncodedParameters(800000, 15);
    QCOMPARE(TRtcKitTest::journalOf({"setSubStreamEncoderParam"}),
             QStringList{QStringLiteral("setSubStreamEncoderParam(%1, 0, 15, 800, 0, true)")
                                 .arg(resolution)});

    TRtcKitTest::takeJournal();
    share->stop();
    QCOMPARE(TRtcKitTest::journalOf(shareCalls),
             (QStringList{"removeAllExcludedShareWindow()", "stopScreenCapture()"}));
    QVERIFY(share->isStoped());
    QVERIFY(!TRtcKitTest::screenCaptureRunning());
}

void tst_TRtcScreenCapture::chosenTarget_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("selected");
    QTest::newRow("rectangle of a screen")
            << int(ScreenShareCaptureSourceTypeArea) << "1" << QRect(10, 20, 300, 200)
            << "selectScreenCaptureTarget(1, 1, 10, 20, 309, 219, true, false, true, 0, 0, false)";
    QTest::newRow("whole screen")
            << int(ScreenShareCaptureSourceTypeScreen) << "0" << QRect()
            << "selectScreenCaptureTarget(1, 0, 0, 0, 0, 0, true, false, true, 0, 0, false)";
    QTest::newRow("window")
            << int(ScreenShareCaptureSourceTypeWindow) << "4194305" << QRect()
            << "selectScreenCaptureTarget(0, 4194305, 0, 0, 0, 0, true, false, true, 0, 0, false)";
    QTest::newRow("id that is no number")
            << int(ScreenShareCaptureSourceTypeWindow) << "abc" << QRect()
            << "selectScreenCaptureTarget(0, 0, 0, 0, 0, 0, true, false, true, 0, 0, false)";
    QTest::newRow("no target")
            << int(ScreenShareCaptureSourceTypeNone) << "" << QRect()
            << "selectScreenCaptureTarget(-1, 0, 0, 0, 0, 0, true, false, true, 0, 0, false)";
}

void tst_TRtcScreenCapture::chosenTarget()
{
    QFETCH(int, type);
    QFETCH(QString, id);
    QFETCH(QRect, rect);
    QFETCH(QString, selected);
    m_engine->context().newScreenshareFlag = true;
    TRtcScreenCaptureAdapter *share = adapter();
    share->setSendStreamEnabled(true);

    // While stopped the target is only kept.
    share->SetScreenCaptureTarget(ScreenShareCaptureSourceType(type), id, rect);
    QVERIFY(TRtcKitTest::journalOf(shareCalls).isEmpty());
    share->start();
    QCOMPARE(TRtcKitTest::journalOf({"selectScreenCaptureTarget"}), QStringList{selected});
    QCOMPARE(TRtcKitTest::journalOf({"startScreenCapture"}).size(), 1);
    // A running share takes a new target at once.
    TRtcKitTest::takeJournal();
    share->SetScreenCaptureTarget(ScreenShareCaptureSourceTypeScreen, QStringLiteral("0"), QRect());
    QCOMPARE(TRtcKitTest::journalOf({"selectScreenCaptureTarget", "startScreenCapture"}).size(), 1);
}

void tst_TRtcScreenCapture::sendSwitch()
{
    m_engine->context().newScreenshareFlag = true;
    TRtcScreenCaptureAdapter *share = adapter();
    share->SetScreenCaptureTarget(ScreenShareCaptureSourceTypeScreen, QStringLiteral("0"), QRect());

    // Sending off: start leaves the share stopped; turning sending on only
    // keeps the switch.
    share->start();
    QVERIFY(share->isStoped());
    share->setSendStreamEnabled(true);
    QVERIFY(TRtcKitTest::journalOf(shareCalls + QStringList{"muteLocalAudio"}).isEmpty());

    share->start();
    QVERIFY(TRtcKitTest::screenCaptureRunning());
    // Sending off while running stops the kit's capture and mutes the
    // sound; sending on again resumes the same target.
    TRtcKitTest::takeJournal();
    emit StreamContext::streamSession->signal_enableSendStream(false);
    QCOMPARE(TRtcKitTest::journalOf({"muteLocalAudio", "stopScreenCapture"}),
             (QStringList{"muteLocalAudio(true)", "stopScreenCapture()"}));
    QVERIFY(!TRtcKitTest::screenCaptureRunning());
    QVERIFY(!share->isStoped());
    TRtcKitTest::takeJournal();
    share->setSendStreamEnabled(true);
    QCOMPARE(TRtcKitTest::journalOf({"muteLocalAudio"}), QStringList{"muteLocalAudio(false)"});
    QVERIFY(TRtcKitTest::screenCaptureRunning());

    // The video switch off stops the share; on starts nothing.
    share->enableVideo(false);
    QVERIFY(share->isStoped());
    share->enableVideo(true);
    QVERIFY(share->isStoped());
}

void tst_TRtcScreenCapture::excludedWindows()
{
    const std::unique_ptr<QWidget> toolbar = shownWindow(QStringLiteral("Toolbar"));
    QVERIFY(QTest::qWaitForWindowExposed(toolbar.get(), exposeBoundMs));
    QWidget child(toolbar.get());
    TRtcScreenCaptureAdapter *share = adapter();
    const unsigned long long top = windowNumber(*toolbar);

    // A view inside a window stands for its window.
    share->AddExculudeShareWindow(QVector<unsigned long long>{top, child.winId()});
    QCOMPARE(TRtcKitTest::journalOf({"addExcludedShareWindow"}),
             (QStringList{QStringLiteral("addExcludedShareWindow(%1)").arg(top),
                          QStringLiteral("addExcludedShareWindow(%1)").arg(top)}));
    QCOMPARE(share->excludedWindows(), (QVector<unsigned long long>{top, child.winId()}));

    TRtcKitTest::takeJournal();
    share->RemoveExcludedShareWindow(0x7ffffff0);
    QCOMPARE(TRtcKitTest::journalOf({"removeExcludedShareWindow"}).size(), 1);
    QCOMPARE(share->excludedWindows().size(), 2);
    share->RemoveExcludedShareWindow(top);
    QCOMPARE(share->excludedWindows(), QVector<unsigned long long>{child.winId()});

    share->AddIncludedShareWindow(top);
    QCOMPARE(share->includedWindows(), QVector<unsigned long long>{top});
    share->RemoveAllIncludedShareWindow();
    QVERIFY(share->includedWindows().isEmpty());
    QCOMPARE(TRtcKitTest::journalOf({"addIncludedShareWindow", "removeAllIncludedShareWindow"}),
             (QStringList{QStringLiteral("addIncludedShareWindow(%1)").arg(top),
                          "removeAllIncludedShareWindow()"}));
}

void tst_TRtcScreenCapture::engineLogNamesTheSteps()
{
    const QByteArray log = EngineLogFile::stopAndRead();
    // Each area share above moved its area twice: the unchanged area in
    // between wrote nothing.
    QCOMPARE(log.count("TRtcScreenCaptureAdapter::updateCaptureScreen, stopped="), 4);
    QVERIFY(log.contains("TRTC TRtcScreenCaptureAdapter::updateCaptureScreen, stopped=1, x=100, "
                         "y=50, width=800, height=600"));
    QVERIFY(log.contains("TRTC set setSubStreamEncoderParam, videoBitrate=1200 kbps, videoFps=10, "
                         "videoResolution=64"));
    QVERIFY(log.contains("TRTC set startScreenCapture"));
    QVERIFY(log.contains("TRTC set getSourceInfo, type=0, sourceId="));
}

QTEST_MAIN(tst_TRtcScreenCapture)
#include "tst_trtcscreencapture.moc"
