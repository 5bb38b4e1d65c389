#include "testengine.h"
#include "testenvironment.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "view/common/uisettings.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exercises/photouploadwidagt.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 30000;

// A picture whose every pixel tells where it came from.
QImage numberedImage(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return image;
}

QString text(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

} // namespace

/*
 * The photo answer with the test engine and the student's own data store in
 * a temporary folder: the preview started on the engine, the snapshot the
 * board answers with (scripted here) cropped, mirrored and saved, the wait
 * for it, and what closing the widget gives back.
 */
class tst_PhotoUploadWidagt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void previewGeometry_data();
    void previewGeometry();
    void pictureCroppedMirroredAndSaved_data();
    void pictureCroppedMirroredAndSaved();
    void noPictureInTime();
    void previewStartsOnTheEngineAndClosingGivesTheCameraBack();
    void videoWindowIsBlack();
    void redoAndSubmit();

private:
    // Shows a widget and presses start; the board answers with picture
    // (none when null).
    void takePhoto(const QImage &picture);

    ClientContext m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<photoUploadWidagt> m_widget;
    QMetaObject::Connection m_board;
};

void tst_PhotoUploadWidagt::initTestCase()
{
    qputenv("XDG_DATA_HOME", TestEnvironment::freshDir("home").toUtf8());
    loadShippedUiTables(QStringLiteral("en"));
    ClientContext::clientContext = &m_context;
    QVERIFY(getSerializationCenter()->initialize());
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
    m_user = std::make_unique<User>(QStringLiteral(R"({"id":"s1","type":"student"})"));
    m_context.currentUser = m_user.get();
    emit NotificationCenter::instance()->signal_userLogin(QStringLiteral("s1"));
    QTRY_VERIFY_WITH_TIMEOUT(StateLocalSaver::isUserDataInit(), kWaitMs);
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
}

void tst_PhotoUploadWidagt::cleanupTestCase()
{
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
    ClientContext::clientContext = nullptr;
}

void tst_PhotoUploadWidagt::init()
{
    m_engine->journal.clear();
    QFile::remove(photoUploadWidagt::snapshotPath());
}

void tst_PhotoUploadWidagt::cleanup()
{
    disconnect(m_board);
    m_widget.reset();
    photoUploadWidagt::setSnapshotWaitMs(3000);
}

void tst_PhotoUploadWidagt::takePhoto(const QImage &picture)
{
    m_board = connect(
            ExercisesManager::instance(),
            &ExercisesManager::signal_makePhoto,
            this,
            [picture] {
                if (!picture.isNull())
                    emit StreamContext::signalObject()->signal_snapshot(new QImage(picture), 0);
            },
            Qt::QueuedConnection);
    m_widget = std::make_unique<photoUploadWidagt>();
    m_widget->resize(966, 784);
    m_widget->show();
    QTest::mouseClick(m_widget->startButton(), Qt::LeftButton);
}

void tst_PhotoUploadWidagt::previewGeometry_data()
{
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<QSize>("preview");
    QTest::newRow("4:3 room") << QSize(966, 784) << QSize(800, 600);
    QTest::newRow("square room") << QSize(766, 784) << QSize(600, 450);
    // Wider than the room it has: the height decides.
    QTest::newRow("narrower than 4:3") << QSize(866, 784) << QSize(800, 600);
}

void tst_PhotoUploadWidagt::previewGeometry()
{
    QFETCH(QSize, widget);
    QFETCH(QSize, preview);
    m_widget = std::make_unique<photoUploadWidagt>();
    m_widget->resize(widget);
    m_widget->show();
    QTRY_COMPARE(m_widget->pictureLabel()->size(), preview);
    QCOMPARE(m_widget->size(), widget);
    QCOMPARE(m_widget->videoWindow()->size(), preview);
    QCOMPARE(m_widget->videoWindow()->pos(), m_widget->pictureLabel()->mapToGlobal(QPoint()));
}

void tst_PhotoUploadWidagt::pictureCroppedMirroredAndSaved_data()
{
    QTest::addColumn<QSize>("taken");
    QTest::addColumn<QRect>("kept");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("wide") << QSize(1280, 720) << QRect(160, 0, 960, 720) << ""
                          << "1" << false;
    QTest::newRow("portrait") << QSize(480, 640) << QRect(0, 140, 480, 360) << "true"
                              << "0" << false;
    QTest::newRow("4:3 whole") << QSize(640, 480) << QRect(0, 0, 640, 480) << "true"
                               << "" << false;
    QTest::newRow("mirror 1") << QSize(1280, 720) << QRect(160, 0, 960, 720) << "true"
                              << "1" << true;
    QTest::newRow("mirror 2") << QSize(640, 480) << QRect(0, 0, 640, 480) << "true"
                              << "2" << true;
    QTest::newRow("setting off") << QSize(640, 480) << QRect(0, 0, 640, 480) << "false"
                                 << "2" << false;
}

void tst_PhotoUploadWidagt::pictureCroppedMirroredAndSaved()
{
    QFETCH(QSize, taken);
    QFETCH(QRect, kept);
    QFETCH(QString, setting);
    QFETCH(QString, status);
    QFETCH(bool, mirrored);
    StateLocalSaver::saveDataBindUser(QStringLiteral("setup_mirror_student_on"), setting, true);
    m_context.setParameter(QStringLiteral("mirroring_status"), status);
    const QImage source = numberedImage(taken);

    takePhoto(source);
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->submitButton()->isEnabled(), kWaitMs);
    QCOMPARE(m_widget->titleLabel()->text(), text("exercises_makephoto_lableAnswer"));
    QVERIFY(!m_widget->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());

    const QImage saved(photoUploadWidagt::snapshotPath());
    QCOMPARE(saved.size(), kept.size());
    const QImage expected = source.copy(kept).mirrored(mirrored, false);
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), expected);
}

void tst_PhotoUploadWidagt::noPictureInTime()
{
    photoUploadWidagt::setSnapshotWaitMs(100);
    takePhoto(QImage());
    QVERIFY(!m_widget->startButton()->isVisible());
    QVERIFY(!m_widget->submitButton()->isEnabled());
    QVERIFY(!m_widget->redoButton()->isEnabled());

    QTRY_COMPARE_WITH_TIMEOUT(
            m_widget->titleLabel()->text(), text("photoUploadWidagt_error"), kWaitMs);
    QVERIFY(m_widget->redoButton()->isEnabled());
    QVERIFY(!m_widget->submitButton()->isEnabled());

    // A picture after the wait is released and changes nothing.
    emit StreamContext::signalObject()->signal_snapshot(new QImage(numberedImage({640, 480})), 0);
    QCOMPARE(m_widget->titleLabel()->text(), text("photoUploadWidagt_error"));
    QVERIFY(!m_widget->submitButton()->isEnabled());
    QVERIFY(!QFile::exists(photoUploadWidagt::snapshotPath()));
}

void tst_PhotoUploadWidagt::previewStartsOnTheEngineAndClosingGivesTheCameraBack()
{
    QSignalSpy resolutions(ExercisesManager::instance(),
                           &ExercisesManager::signal_primaryCameraResolution);
    m_widget = std::make_unique<photoUploadWidagt>();
    m_widget->resize(966, 784);
    m_widget->show();
    QTRY_VERIFY2_WITH_TIMEOUT(m_engine->journal.contains("_testInputDevices::preview"),
                              qPrintable(m_engine->journal.join(",")),
                              kWaitMs);
    QCOMPARE(m_engine->journal.mid(0, 3),
             (QStringList{
                     "_stopDeviceTest", "_testInputDevices::none", "_testInputDevices::preview"}));
    QCOMPARE(resolutions.count(), 1);
    QCOMPARE(resolutions.at(0), (QVariantList{800, 600}));
    // No camera is known in this class room.
    QCOMPARE(m_widget->titleLabel()->text(), text("novideodevice"));

    m_engine->journal.clear();
    m_widget.reset();
    QCOMPARE(resolutions.last(), (QVariantList{0, 0}));
    QCOMPARE(m_engine->journal, QStringList{"_stopDeviceTest"});
}

// The camera's window is black by the style sheet until the engine draws
// in it, and round a picture of another shape.
void tst_PhotoUploadWidagt::videoWindowIsBlack()
{
    m_widget = std::make_unique<photoUploadWidagt>();
    m_widget->resize(966, 784);
    m_widget->show();
    QWidget *video = m_widget->videoWindow();
    QTRY_VERIFY_WITH_TIMEOUT(video->isVisible(), kWaitMs);
    const QImage shown = video->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown.size(), video->size() * video->devicePixelRatioF());
    for (int y = 0; y < shown.height(); y += 7) {
        for (int x = 0; x < shown.width(); x += 7)
            QCOMPARE(shown.pixel(x, y), qRgba(0, 0, 0, 255));
    }
}

void tst_PhotoUploadWidagt::redoAndSubmit()
{
    takePhoto(numberedImage({640, 480}));
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->submitButton()->isEnabled(), kWaitMs);
    QVERIFY(m_widget->videoWindow()->isHidden());

    QSignalSpy submitted(m_widget.get(), &photoUploadWidagt::signal_doUploadPhoto);
    QTest::mouseClick(m_widget->submitButton(), Qt::LeftButton);
    QCOMPARE(submitted.count(), 1);

    QTest::mouseClick(m_widget->redoButton(), Qt::LeftButton);
    QVERIFY(m_widget->startButton()->isVisible());
    QVERIFY(m_widget->startButton()->isEnabled());
    QVERIFY(!m_widget->submitButton()->isVisible());
    QVERIFY(!m_widget->redoButton()->isVisible());
    QVERIFY(m_widget->videoWindow()->isVisible());
    QVERIFY(m_widget->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(m_widget->titleLabel()->alignment(), Qt::AlignCenter);
}

QTEST_MAIN(tst_PhotoUploadWidagt)
#include "tst_photouploadwidagt.moc"
