#include "adapter/qxadapter/vekmediasdkholder.h"
#include "utils/standardpath/standardpath.h"

#include <vekmediasdktest.h>

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

/*
 * The holds on the maker's framework against its stand-in: the first
 * starts it with its log folder, the last one given back stops it, and a
 * start that failed is tried again.
 */
class tst_VekMediaSdkHolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The data folder is made one level deep only, as at start-up.
        QVERIFY(QDir().mkpath(
                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    }

    void init()
    {
        VekMediaSdkTest::reset();
        VekMediaSdkHolder::refCount = 0;
    }

    void holdsCounted()
    {
        QVERIFY(VekMediaSdkHolder::initialize());
        QVERIFY(VekMediaSdkHolder::initialize());
        QCOMPARE(VekMediaSdkHolder::refCount, 2);
        VekMediaSdkHolder::uninitialize();
        QCOMPARE(VekMediaSdkTest::journalOf({"UnInitMediaSdk"}), QStringList());
        VekMediaSdkHolder::uninitialize();
        VekMediaSdkHolder::uninitialize(); // none left: nothing
        QCOMPARE(VekMediaSdkHolder::refCount, 0);
        QCOMPARE(VekMediaSdkTest::journalOf({"InitMediaSdk", "UnInitMediaSdk"}),
                 QStringList({"InitMediaSdk()", "UnInitMediaSdk()"}));

        QString dataFolder;
        QVERIFY(StandardPath::getAppDataDir(dataFolder));
        const QString logFolder = dataFolder + "/qxlog/";
        QVERIFY(QDir(logFolder).exists());
        QCOMPARE(VekMediaSdkTest::journalOf({"SetMediaSdkLogPath"}),
                 QStringList{QStringLiteral("SetMediaSdkLogPath(\"%1\")").arg(logFolder)});
    }

    void failedStartTriedAgain()
    {
        VekMediaSdkTest::setStartable(false);
        QVERIFY(!VekMediaSdkHolder::initialize());
        QCOMPARE(VekMediaSdkHolder::refCount, 0);
        VekMediaSdkTest::setStartable(true);
        QVERIFY(VekMediaSdkHolder::initialize());
        QCOMPARE(VekMediaSdkTest::journalOf({"InitMediaSdk"}).size(), 2);
        VekMediaSdkHolder::uninitialize();
        QCOMPARE(VekMediaSdkTest::journalOf({"UnInitMediaSdk"}).size(), 1);
    }
};

QTEST_MAIN(tst_VekMediaSdkHolder)
#include "tst_vekmediasdkholder.moc"
