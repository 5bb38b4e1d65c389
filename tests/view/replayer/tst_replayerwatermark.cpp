#include "view/replayer/replayer.h"

#include "cipherfixture.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "utils/viewutility/translucency.h"
#include "view/common/uisettings.h"
#include "view/watermask/drawnwatermark.h"
#include "windowmanager.h"

#include <cefmanager.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

// The browser's hooks go in before QTEST_MAIN makes the application: the
// replay's watermark is a page where a compositor runs.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const QColor kPicture(40, 90, 200);
const int kPlayBoundMs = 60000;

bool showsPicture(const QColor &shown)
{
    return qAbs(shown.red() - kPicture.red()) < 50 && qAbs(shown.green() - kPicture.green()) < 50
           && qAbs(shown.blue() - kPicture.blue()) < 50;
}

QImage grabScreen(const QRect &area)
{
    return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage();
}

// Of the pixels in area (screen coordinates), how many show the picture.
int pixelsShowing(const QImage &screen, const QRegion &area, const QPoint &screenOrigin)
{
    int count = 0;
    for (const QRect &rect : area) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += showsPicture(screen.pixelColor(QPoint(x, y) - screenOrigin));
        }
    }
    return count;
}

int pixelCount(const QRegion &area)
{
    int count = 0;
    for (const QRect &rect : area)
        count += rect.width() * rect.height();
    return count;
}

} // namespace

/*
 * A student's watermark over the replay of a finished class, on a real
 * screen with no compositing manager: the replay's picture shows all around
 * the watermark's text, and the text itself shows over it.
 */
class tst_ReplayerWatermark : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void pictureShowsAroundTheWatermark();

private:
    HttpServer m_files;
    // Stacking as on a desktop: the overlay stays over the replay.
    WindowManager m_windowManager;
};

void tst_ReplayerWatermark::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    QVERIFY(!translucency::compositorRunning());
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME"));
    CipherFixture::install();
    const QString video = TestMedia::writePlainVideo(
            TestEnvironment::freshDir("media") + "/plain.y4m", 320, 180, 30, kPicture.rgb());
    QVERIFY(!video.isEmpty());
    const QByteArray bytes = TestEnvironment::readFile(video);
    m_files.route("/media/plain.y4m", [bytes](const HttpServer::Request &) {
        HttpServer::Response response;
        response.headers << qMakePair(QByteArray("Content-Type"), QByteArray("video/x-yuv4mpeg"));
        response.body = bytes;
        return response;
    });
    QVERIFY(m_files.listen());
    QVERIFY(UISettings::soleInstance()->loadStrings(":/json/scripts/string-en.json", "en"));
    UISettings::soleInstance()->setLanguage("en");
}

void tst_ReplayerWatermark::cleanupTestCase()
{
    m_windowManager.stop();
}

void tst_ReplayerWatermark::pictureShowsAroundTheWatermark()
{
    ClientContext context;
    ClientContext::clientContext = &context;
    context.appMode = AppMode1vsN;
    context.setParameter(QStringLiteral("clienttype"), QStringLiteral("student"));
    context.setParameter(QStringLiteral("mediaPlayer"), QStringLiteral("Qt"));
    context.setParameter(QStringLiteral("watermark_status"), QStringLiteral("1"));
    context.setParameter(QStringLiteral("watermark_type"), QStringLiteral("1"));
    context.setParameter(QStringLiteral("watermark_text"), QStringLiteral("Ann Lee 1234"));
    User user(
            QStringLiteral("u1"), QStringLiteral("Ann"), {}, QStringLiteral("student"), {}, {}, {});
    context.currentUser = &user;

    ReplayerSpace::Replayer replayer(nullptr);
    replayer.setGeometry(100, 100, 640, 360);
    replayer.show();
    QVERIFY(WindowManager::waitForExposed(&replayer));
    QSignalSpy loaded(&replayer, &ReplayerSpace::Replayer::signal_loaded);
    replayer.replay(QStringLiteral("watermarked-lesson"),
                    {m_files.url(QStringLiteral("/media/plain.y4m")).toString()});
    QVERIFY(loaded.wait(kPlayBoundMs));

    auto *watermark = replayer.maskFrame()->findChild<DrawnWatermark *>();
    QVERIFY(watermark);
    QTRY_VERIFY(watermark->isVisible());
    const QPoint origin = watermark->mapToGlobal(QPoint(0, 0));
    const QRegion text = watermark->textArea().translated(origin);
    QVERIFY(!text.isEmpty());
    // A band around the text, inside the replay.
    const QRect replayArea(replayer.mapToGlobal(QPoint(0, 0)), replayer.size());
    const QRegion around
            = QRegion(text.boundingRect().adjusted(-24, -24, 24, 24) & replayArea) - text;
    const int aroundCount = pixelCount(around);
    const int textCount = pixelCount(text);
    QImage shown;
    int aroundShowing = 0;
    int textShowing = 0;
    // The text shows once the overlay repainted what its new cut uncovers.
    const bool watermarkOverPicture = QTest::qWaitFor(
            [&] {
                shown = grabScreen(replayArea);
                aroundShowing = pixelsShowing(shown, around, replayArea.topLeft());
                textShowing = pixelsShowing(shown, text, replayArea.topLeft());
                return aroundShowing > aroundCount * 9 / 10 && textShowing < textCount / 2;
            },
            kPlayBoundMs);
    // For a look when a check fails.
    shown.save(QDir::currentPath() + "/replay-watermark.png");
    QVERIFY2(watermarkOverPicture,
             qPrintable(QStringLiteral("the picture shows in %1 of %2 pixels around the "
                                       "watermark and in %3 of its %4")
                                .arg(aroundShowing)
                                .arg(aroundCount)
                                .arg(textShowing)
                                .arg(textCount)));
    // Most of the replay shows the picture: the overlay only where it
    // draws (its control bar, tag and tip, the text).
    QVERIFY(pixelsShowing(shown, QRegion(replayArea), replayArea.topLeft())
            > replayArea.width() * replayArea.height() / 2);

    context.currentUser = nullptr;
    ClientContext::clientContext = nullptr;
}

QTEST_MAIN(tst_ReplayerWatermark)
#include "tst_replayerwatermark.moc"
