#include "clientcontext.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "testenvironment.h"
#include "utils/democontroller/democontroller.h"
#include "utils/utility.h"

#include <QtTest>

#include <memory>

class tst_Environment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void testInstallation_data();
    void testInstallation();
    void abandonedFunctionTip();
    void currentUserAndClass();
    void flags();
    void screenShape_data();
    void screenShape();
    void pixelRatio();
    void loopMovieRestarts();

private:
    ClientContext m_context;
};

void tst_Environment::initTestCase()
{
    qRegisterMetaType<QWidget *>();
    ClientContext::clientContext = &m_context;
}

void tst_Environment::cleanup()
{
    gShowDetailLog = false;
    g_simulate_student = false;
    m_context.setParameter(getEnvStr(), QString());
    m_context.setParameter(getFileLevelStr(), QString());
}

void tst_Environment::testInstallation_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("fileLevel");
    QTest::addColumn<bool>("testInstallation");
    QTest::addColumn<bool>("configTest");
    QTest::newRow("test-1") << "test"
                            << "1" << true << true;
    QTest::newRow("test-without-file-level") << "test" << QString() << false << true;
    QTest::newRow("test-2") << "test"
                            << "2" << false << true;
    QTest::newRow("capital-Test") << "Test"
                                  << "1" << false << false;
    QTest::newRow("product") << "product"
                             << "1" << false << false;
    QTest::newRow("nothing") << QString() << QString() << false << false;
}

void tst_Environment::testInstallation()
{
    QFETCH(QString, environment);
    QFETCH(QString, fileLevel);
    QFETCH(bool, testInstallation);
    QFETCH(bool, configTest);
    QCOMPARE(getEnvStr(), QString("evniornment"));
    m_context.setParameter(getEnvStr(), environment);
    m_context.setParameter(getFileLevelStr(), fileLevel);
    QCOMPARE(caculateIsTestEvniornment(), testInstallation);
    QCOMPARE(isConfigTestEvniornment(), configTest);
    // The detail switch follows only what start-up stores.
    QVERIFY(!isTestEvniornment());
    gShowDetailLog = caculateIsTestEvniornment();
    QCOMPARE(isDetailLog(), testInstallation);
}

void tst_Environment::abandonedFunctionTip()
{
    LogCapture log;
    QSignalSpy announced(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow);

    testEnvDlgAssert("oldPath");
    QCOMPARE(announced.count(), 0);
    QVERIFY(!log.contains("popTipDialog:"));

    gShowDetailLog = true;
    testEnvDlgAssert("oldPath");
    QVERIFY(log.contains("popTipDialog:Abandon function:oldPath"));
    QCOMPARE(announced.count(), 2);
    QVERIFY(announced.at(0).at(0).value<QWidget *>());
    QCOMPARE(announced.at(0).at(0), announced.at(1).at(0));
    QCOMPARE(announced.at(0).at(1).toBool(), true);
    QCOMPARE(announced.at(1).at(1).toBool(), false);

    // A simulated student's process shows no tips.
    g_simulate_student = true;
    testEnvDlgAssert("oldPath");
    QCOMPARE(announced.count(), 2);
}

void tst_Environment::currentUserAndClass()
{
    QVERIFY(!isMeTeacher());
    QVERIFY(!isMeStudent());
    QVERIFY(!isExperienceLesson());

    auto teacher = std::make_unique<User>(R"({"id":"7","type":"teacher"})");
    m_context.currentUser = teacher.get();
    QVERIFY(isMeTeacher());
    QVERIFY(!isMeStudent());

    auto student = std::make_unique<User>(R"({"id":"8","type":"student"})");
    m_context.currentUser = student.get();
    QVERIFY(isMeStudent());
    QVERIFY(!isMeTeacher());

    // The user belongs to the registry: once it is gone, nobody is signed in.
    student.reset();
    QVERIFY(!isMeStudent());
}

void tst_Environment::flags()
{
    QVERIFY(!isExitingApp());
    gExit = true;
    QVERIFY(isExitingApp());
    gExit = false;

    QVERIFY(!isLightWeightMode());
    QVERIFY(!debugLevelLog());
    setDirectStartFromWeb(true);
    QVERIFY(isDirectStartFromWeb());
    setDirectStartFromWeb(false);
    QVERIFY(!isDirectStartFromWeb());
}

void tst_Environment::screenShape_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("square");
    QTest::addColumn<double>("scale");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true << false << 1920.0 / 1366;
    QTest::newRow("1366x768") << QSize(1366, 768) << false << false << 1.0;
    QTest::newRow("1024x768") << QSize(1024, 768) << false << true << 1024.0 / 1366;
    QTest::newRow("2560x1080") << QSize(2560, 1080) << false << false << 1080.0 / 768;
    QTest::newRow("none") << QSize(0, 0) << false << false << 0.0;
}

void tst_Environment::screenShape()
{
    QFETCH(QSize, screen);
    QFETCH(bool, wide);
    QFETCH(bool, square);
    QFETCH(double, scale);
    QCOMPARE(isScreen16X9(screen), wide);
    QCOMPARE(isScreen4X3(screen), square);
    QCOMPARE(getScreenScale(screen), scale);
}

void tst_Environment::pixelRatio()
{
    // The offscreen platform has one 800 x 600 screen at ratio 1.
    QCOMPARE(getPrimaryScreenWidth(), 800);
    QCOMPARE(getPrimaryScreenHeight(), 600);
    QCOMPARE(isScreen4X3(), true);
    QCOMPARE(getDevicePixelRatio(), 1.0);
    QCOMPARE(getDevicePixelRatio(nullptr), 1);

    QWidget widget;
    widget.setGeometry(100, 100, 200, 100);
    QCOMPARE(getDevicePixelRatio(&widget), 1);
    widget.setGeometry(5000, 5000, 200, 100);
    QCOMPARE(getDevicePixelRatio(&widget), 1);
}

void tst_Environment::loopMovieRestarts()
{
    // Two frames of a 1 x 1 picture, 10 ms each, played once: no loop block.
    const QByteArray header = QByteArray("GIF89a")
                              + QByteArray::fromHex("01000100"
                                                    "800000")
                              + QByteArray::fromHex("000000"
                                                    "ffffff");
    const QByteArray frame = QByteArray::fromHex("21f904"
                                                 "00"
                                                 "0100"
                                                 "00"
                                                 "00")
                             + QByteArray::fromHex("2c"
                                                   "0000"
                                                   "0000"
                                                   "0100"
                                                   "0100"
                                                   "00")
                             + QByteArray::fromHex("02"
                                                   "02"
                                                   "4401"
                                                   "00");
    QByteArray gif = header + frame + frame + ";";
    QBuffer buffer(&gif);
    QWidget owner;
    auto *movie = new LoopMovie(&owner);
    movie->setDevice(&buffer);
    QVERIFY(movie->isValid());
    QCOMPARE(movie->loopCount(), 0);

    QSignalSpy finished(movie, &QMovie::finished);
    movie->start();
    QTRY_VERIFY(finished.count() >= 2);
    QCOMPARE(movie->state(), QMovie::Running);
    movie->stop();
    QCOMPARE(movie->state(), QMovie::NotRunning);

    // One that cannot be read ends once and stays ended.
    QByteArray broken("GIF89a");
    QBuffer brokenBuffer(&broken);
    auto *unreadable = new LoopMovie(&owner);
    unreadable->setDevice(&brokenBuffer);
    QSignalSpy unreadableFinished(unreadable, &QMovie::finished);
    unreadable->start();
    QCOMPARE(unreadable->state(), QMovie::NotRunning);
    QVERIFY(unreadableFinished.count() <= 1);
}

QTEST_MAIN(tst_Environment)
#include "tst_environment.moc"
