#include "analyticstap.h"
#include "testenvironment.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "view/mainwindow.h"
#include "view/snapshootview/snapimageviewer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

QByteArray jpegOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QToolButton *button(const SnapImageViewer &viewer, const char *name)
{
    return viewer.findChild<QToolButton *>(QLatin1String(name));
}

} // namespace

/*
 * The picture viewer against a picture host on the loopback: the download
 * into the private cache, the fit into the window, zoom, rotate, pan, and
 * what the tool bar offers and does.
 */
class tst_SnapImageViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fit_data();
    void fit();
    void zoomLimits();
    void wheelZoomsOnlyWithControl_data();
    void wheelZoomsOnlyWithControl();
    void fourRotationsRestoreTheShape();
    void dragPansALargePicture();
    void downloadedOncePerUrlAndName();
    void refusedAddresses_data();
    void refusedAddresses();
    void failedDownload();
    void insertButton_data();
    void insertButton();
    void saveToDesktop_data();
    void saveToDesktop();
    void insertIntoWhiteboard();

private:
    // A shown viewer of the picture at path, its download finished.
    std::unique_ptr<SnapImageViewer> open(const QString &url, const QString &name = "p");
    QString picture(const char *path) const { return m_server.url(path).toString(); }
    void signIn(const QString &type);

    HttpServer m_server;
    AnalyticsTap m_analytics;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    QString m_home;
};

void tst_SnapImageViewer::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("classdesk"));
    loadShippedUiTables(QStringLiteral("en"));
    m_home = TestEnvironment::ownHome();
    QVERIFY(m_analytics.start());
    QVERIFY(m_server.listen());
    m_server.route("/small.jpg", 200, jpegOf({400, 300}), "image/jpeg");
    m_server.route("/large.jpg", 200, jpegOf({1600, 1200}), "image/jpeg");
    m_server.route("/tall.jpg", 200, jpegOf({600, 1200}), "image/jpeg");
    m_server.route("/missing.jpg", 404, "no such picture", "text/plain");
    // Tips show over the main window.
    m_mainWindow = std::make_unique<MainWindow>();
}

void tst_SnapImageViewer::cleanupTestCase()
{
    m_mainWindow.reset();
    m_analytics.stop();
}

void tst_SnapImageViewer::init()
{
    QVERIFY(QDir(m_home).removeRecursively() || !QFileInfo::exists(m_home));
    QVERIFY(QDir().mkpath(m_home + "/.cache"));
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    signIn(QStringLiteral("teacher"));
    m_server.clearRequests();
    m_analytics.clear();
}

void tst_SnapImageViewer::cleanup()
{
    m_mainWindow->unshareScreen();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    m_user.reset();
}

void tst_SnapImageViewer::signIn(const QString &type)
{
    m_user = std::make_unique<User>(
            "u1", "Tess", QString(), type, QStringLiteral("tok"), QString(), QString());
    m_context->currentUser = m_user.get();
}

std::unique_ptr<SnapImageViewer> tst_SnapImageViewer::open(const QString &url, const QString &name)
{
    auto viewer = std::make_unique<SnapImageViewer>(nullptr, url);
    viewer->showImage(url, name, 10, 10);
    if (QTest::currentTestFailed())
        return viewer;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->isDownloading(), 30000);
    }();
    return viewer;
}

void tst_SnapImageViewer::fit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("shown");

    QTest::newRow("fits as it is") << "/small.jpg" << QSize(400, 300);
    // Into 792 x 592, keeping 4:3: the width loses its fraction.
    QTest::newRow("wide, fitted") << "/large.jpg" << QSize(789, 592);
    QTest::newRow("tall, fitted") << "/tall.jpg" << QSize(296, 592);
}

void tst_SnapImageViewer::fit()
{
    QFETCH(QString, path);
    QFETCH(QSize, shown);

    auto viewer = open(picture(path.toLatin1()));
    QVERIFY(!viewer->downloadFailed());
    QCOMPARE(viewer->size(), QSize(800, 600));
    QCOMPARE(viewer->displaySize(), shown);
    QCOMPARE(viewer->pictureLabel()->size(), shown);
    QVERIFY(viewer->toolBar()->isVisible());
    QCOMPARE(viewer->rotation(), 0);
}

void tst_SnapImageViewer::zoomLimits()
{
    auto viewer = open(picture("/large.jpg"));
    QToolButton *zoomIn = button(*viewer, "imageviewerzoomin");
    QToolButton *zoomOut = button(*viewer, "imageviewerzoomout");

    for (int step = 0; step < 3; ++step)
        zoomIn->click();
    QVERIFY(qFuzzyCompare(viewer->zoomFactor(), 1.331));
    QCOMPARE(viewer->pictureLabel()->size(), QSize(qRound(789 * 1.331), qRound(592 * 1.331)));

    // 1.1 to the 11th is still below 3, the 12th is not.
    for (int step = 3; step < 11; ++step)
        zoomIn->click();
    QVERIFY(zoomIn->isEnabled());
    zoomIn->click();
    QVERIFY(!zoomIn->isEnabled());
    const double largest = viewer->zoomFactor();
    viewer->slot_zoomIn();
    QCOMPARE(viewer->zoomFactor(), largest);

    // From 1.0, 0.9 to the 11th (0.314) is the first below 0.333.
    auto fresh = open(picture("/large.jpg"));
    zoomOut = button(*fresh, "imageviewerzoomout");
    for (int step = 0; step < 10; ++step)
        zoomOut->click();
    QVERIFY(zoomOut->isEnabled());
    zoomOut->click();
    QVERIFY(!zoomOut->isEnabled());
    QVERIFY(button(*fresh, "imageviewerzoomin")->isEnabled());
}

void tst_SnapImageViewer::wheelZoomsOnlyWithControl_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("zoom");

    QTest::newRow("ctrl, up") << int(Qt::ControlModifier) << 120 << 1.1;
    QTest::newRow("ctrl, down") << int(Qt::ControlModifier) << -120 << 0.9;
    QTest::newRow("no modifier") << int(Qt::NoModifier) << 120 << 1.0;
    QTest::newRow("ctrl and shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << 120 << 1.0;
    QTest::newRow("alt") << int(Qt::AltModifier) << 120 << 1.0;
}

void tst_SnapImageViewer::wheelZoomsOnlyWithControl()
{
    QFETCH(int, modifiers);
    QFETCH(int, delta);
    QFETCH(double, zoom);

    auto viewer = open(picture("/small.jpg"));
    const QPointF at(400, 300);
    QWheelEvent wheel(at,
                      viewer->mapToGlobal(at.toPoint()),
                      QPoint(),
                      QPoint(0, delta),
                      Qt::NoButton,
                      Qt::KeyboardModifiers(modifiers),
                      Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(viewer.get(), &wheel);
    QVERIFY(qFuzzyCompare(viewer->zoomFactor(), zoom));
}

void tst_SnapImageViewer::fourRotationsRestoreTheShape()
{
    auto viewer = open(picture("/large.jpg"));
    QToolButton *rotate = button(*viewer, "imageviewerrotate");
    const QList<int> rotations{-90, -180, -270, 0};
    for (int turn = 0; turn < 4; ++turn) {
        rotate->click();
        QCOMPARE(viewer->rotation(), rotations.at(turn));
        const QSize expected = turn % 2 == 0 ? QSize(592, 789) : QSize(789, 592);
        QCOMPARE(viewer->pictureLabel()->size(), expected);
        QCOMPARE(viewer->displaySize(), expected);
        QCOMPARE(viewer->pictureLabel()->pixmap(Qt::ReturnByValue).size(),
                 turn % 2 == 0 ? QSize(1200, 1600) : QSize(1600, 1200));
    }
    // Zooming after a turn keeps the turned shape.
    rotate->click();
    viewer->slot_zoomIn();
    QCOMPARE(viewer->pictureLabel()->size(), QSize(qRound(592 * 1.1), qRound(789 * 1.1)));
}

void tst_SnapImageViewer::dragPansALargePicture()
{
    auto viewer = open(picture("/large.jpg"));
    for (int step = 0; step < 5; ++step)
        viewer->slot_zoomIn();
    QLabel *label = viewer->pictureLabel();
    QVERIFY(label->width() > 800);
    QScrollBar *horizontal = viewer->pictureArea()->horizontalScrollBar();
    QScrollBar *vertical = viewer->pictureArea()->verticalScrollBar();
    QTRY_VERIFY(horizontal->maximum() > 100 && vertical->maximum() > 100);
    horizontal->setValue(100);
    vertical->setValue(100);
    const QPoint viewerAt = viewer->pos();

    // The pointer's screen positions: the label itself moves as it scrolls.
    const QPoint origin = label->mapToGlobal(QPoint(0, 0));
    const auto move = [label, origin](QPoint at) {
        QMouseEvent event(
                QEvent::MouseMove, at, origin + at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        return QApplication::sendEvent(label, &event) && event.isAccepted();
    };
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    move(QPoint(300, 300));
    // Within 9 pixels nothing pans yet.
    move(QPoint(305, 292));
    QCOMPARE(horizontal->value(), 100);
    QCOMPARE(vertical->value(), 100);
    move(QPoint(290, 300));
    QCOMPARE(horizontal->value(), 110);
    QCOMPARE(vertical->value(), 100);
    move(QPoint(280, 310));
    QCOMPARE(horizontal->value(), 120);
    QCOMPARE(vertical->value(), 90);
    QCOMPARE(viewer->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(280, 310));
    QCOMPARE(viewer->cursor().shape(), Qt::ArrowCursor);
    // Panning never drags the window.
    QCOMPARE(viewer->pos(), viewerAt);
}

void tst_SnapImageViewer::downloadedOncePerUrlAndName()
{
    const QString url = picture("/small.jpg");
    auto first = open(url, "a");
    auto second = open(url, "a");
    QCOMPARE(first->localPath(), second->localPath());
    QCOMPARE(m_server.requests("/small.jpg").size(), 1);
    QCOMPARE(second->displaySize(), QSize(400, 300));

    auto other = open(url, "b");
    QCOMPARE(m_server.requests("/small.jpg").size(), 2);
    QVERIFY(other->localPath() != first->localPath());
    QCOMPARE(QFileInfo(first->localPath()).fileName(), SnapImageViewer::getMD5(url + "a"));
    QVERIFY(first->localPath().startsWith(m_home + "/.cache/classdesk/picture/"));
}

void tst_SnapImageViewer::refusedAddresses_data()
{
    QTest::addColumn<QString>("url");

    const QString local
            = TestEnvironment::writeFile(TestEnvironment::root() + "/secret.jpg", jpegOf({40, 30}));
    QTest::newRow("local file") << QUrl::fromLocalFile(local).toString();
    QTest::newRow("program resource") << QStringLiteral("qrc:/icon/images/loading_circle.png");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/p.jpg");
}

void tst_SnapImageViewer::refusedAddresses()
{
    QFETCH(QString, url);

    QSignalSpy inserted(NotificationCenter::instance(),
                        &NotificationCenter::signal_scribbleInsertRemoteImage);
    auto viewer = open(url);
    QVERIFY(viewer->downloadFailed());
    QVERIFY(!viewer->toolBar()->isVisible());
    QVERIFY(!QFileInfo::exists(viewer->localPath()));
    // Nor does a teacher put it on the shared whiteboard.
    viewer->slot_insertImageToWhiteBoard();
    QCOMPARE(inserted.size(), 0);
}

void tst_SnapImageViewer::failedDownload()
{
    auto viewer = open(picture("/missing.jpg"));
    QVERIFY(viewer->downloadFailed());
    QVERIFY(!viewer->toolBar()->isVisible());
    QVERIFY(button(*viewer, "imageviewerclose")->isVisible());
}

void tst_SnapImageViewer::insertButton_data()
{
    QTest::addColumn<QString>("userType");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("offered");

    QTest::newRow("teacher") << "teacher" << false << true;
    QTest::newRow("teacher sharing the screen") << "teacher" << true << false;
    QTest::newRow("student") << "student" << false << false;
    QTest::newRow("assistant") << "assistant" << false << false;
}

void tst_SnapImageViewer::insertButton()
{
    QFETCH(QString, userType);
    QFETCH(bool, sharing);
    QFETCH(bool, offered);

    signIn(userType);
    if (sharing)
        m_mainWindow->shareScreen();
    auto viewer = open(picture("/small.jpg"));
    QCOMPARE(button(*viewer, "imageviewerinsertimage") != nullptr, offered);
    for (const char *name :
         {"imageviewerzoomin", "imageviewerzoomout", "imageviewerdown", "imageviewerrotate"})
        QVERIFY2(button(*viewer, name), name);
}

void tst_SnapImageViewer::saveToDesktop_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("tipStart");
    QTest::addColumn<int>("events");

    QTest::newRow("copied") << true << "The image stored on：" << 1;
    // Without a desktop nothing is written and nothing is counted.
    QTest::newRow("no desktop") << false << "The picture stored failed" << 0;
}

void tst_SnapImageViewer::saveToDesktop()
{
    QFETCH(bool, desktop);
    QFETCH(QString, tipStart);
    QFETCH(int, events);

    if (desktop)
        QVERIFY(QDir().mkpath(m_home + "/Desktop"));
    auto viewer = open(picture("/small.jpg"));
    DialogAnswerer answerer;
    button(*viewer, "imageviewerdown")->click();

    QVERIFY(!viewer->isVisible());
    QCOMPARE(answerer.count(), 1);
    QVERIFY2(answerer.texts().first().startsWith(tipStart), qPrintable(answerer.texts().first()));
    if (desktop) {
        const QString saved = answerer.texts().first().mid(tipStart.size());
        QVERIFY(saved.startsWith(m_home + "/Desktop/snapshot_"));
        QCOMPARE(TestEnvironment::readFile(saved), TestEnvironment::readFile(viewer->localPath()));
    }
    QTRY_COMPARE(m_analytics.plainEvents().count(), events);
    if (events)
        QCOMPARE(m_analytics.plainEvents().first().first().toString(),
                 QStringLiteral("PC_Preview_Imagedownload_Click"));
}

void tst_SnapImageViewer::insertIntoWhiteboard()
{
    QSignalSpy inserted(NotificationCenter::instance(),
                        &NotificationCenter::signal_scribbleInsertRemoteImage);
    const QString url = picture("/small.jpg");
    auto viewer = open(url);
    button(*viewer, "imageviewerinsertimage")->click();
    QVERIFY(!viewer->isVisible());
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().first().toString(), url);
    QTRY_COMPARE(m_analytics.plainEvents().count(), 1);
    QCOMPARE(m_analytics.plainEvents().first().first().toString(),
             QStringLiteral("PC_Preview_Imageupload_Click"));
}

QTEST_MAIN(tst_SnapImageViewer)
#include "tst_snapimageviewer.moc"
