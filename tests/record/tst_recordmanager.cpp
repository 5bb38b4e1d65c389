#include "record/recordmanager.h"

#include "adapter/recorderadapter/mac/qxrecordadapter.h"
#include "adapter/recorderadapter/recordadapter.h"
#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"

#include "logcapture.h"
#include "recorderpeer.h"
#include "reportrecorder.h"

#include <QDir>
#include <QtTest>

#include <cstdlib>
#include <memory>

class tst_RecordManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void initializesOnlyForALocalRecording_data();
    void initializesOnlyForALocalRecording();
    void recordServerFollowsTheList_data();
    void recordServerFollowsTheList();
    void downscaleByHeight_data();
    void downscaleByHeight();
    void aStartWhileWaitingOnlyConfigures();
    void recordsTheOngoingClassAndStopsOnADisplayChange();
    void aRecorderExceptionStopsAndTakesTheAdapterDown();

private:
    void enterClass(const QString &role, int status, int lessonType, bool clientRecord);

    std::unique_ptr<ClientContext> m_context;
    QByteArray m_socketFolder;
    RecorderPeer m_peer{QStringLiteral("qx")};
};

void tst_RecordManager::initTestCase()
{
    QByteArray folder("/tmp/rmg-XXXXXX");
    QVERIFY(::mkdtemp(folder.data()));
    m_socketFolder = folder;
    qputenv("XDG_RUNTIME_DIR", m_socketFolder);
    RecorderLinkAdapter::setTimeScale(0.02);
    // A recorder program that goes at once: the peer plays the recorder.
    QVERIFY(placeRecorderScript(QXRecordAdapter::recorderProgram(), "#!/bin/sh\nexit 0\n"));
    QVERIFY(m_peer.listen());
}

void tst_RecordManager::cleanupTestCase()
{
    QDir(QString::fromLocal8Bit(m_socketFolder)).removeRecursively();
}

void tst_RecordManager::cleanup()
{
    RecordManager::instance()->destroy();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    m_peer.clearFrames();
}

void tst_RecordManager::enterClass(const QString &role,
                                   int status,
                                   int lessonType,
                                   bool clientRecord)
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentUser = new User(QStringLiteral(R"({"id":"u1","type":"%1"})").arg(role));
    m_context->currentUser->setParent(m_context.get());
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = status;
    m_context->currentClass->lessonType = lessonType;
    m_context->classController = new TeacherClassController;
    m_context->setParameter(QStringLiteral("enableClientRecord"),
                            clientRecord ? QStringLiteral("true") : QStringLiteral("false"));
    m_context->setParameter(QStringLiteral("enableServerRecord"), QStringLiteral("false"));
    m_context->setParameter(QStringLiteral("recordMode"), QStringLiteral("document"));
}

void tst_RecordManager::initializesOnlyForALocalRecording_data()
{
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<bool>("clientRecord");
    QTest::addColumn<bool>("initialized");
    QTest::addColumn<bool>("modeLogged");

    QTest::newRow("local recording") << 0 << true << true << false;
    QTest::newRow("experience lesson") << 2 << true << false << false;
    QTest::newRow("server recording") << 0 << false << false << true;
}

void tst_RecordManager::initializesOnlyForALocalRecording()
{
    QFETCH(int, lessonType);
    QFETCH(bool, clientRecord);
    QFETCH(bool, initialized);
    QFETCH(bool, modeLogged);
    enterClass(QStringLiteral("teacher"), 2, lessonType, clientRecord);
    LogCapture log;
    RecordManager::instance()->initialize();
    QCOMPARE(RecordManager::instance()->isInitialized(), initialized);
    QCOMPARE(RecordAdapter::getRecordAdapter() != nullptr, initialized);
    QCOMPARE(log.contains("should-use-obs-record-mode, if not large class"), modeLogged);
    // Again: nothing is made twice.
    RecordManager::instance()->initialize();
    QCOMPARE(log.count("RecordManager::initialize:excute"), initialized ? 1 : 0);
}

void tst_RecordManager::recordServerFollowsTheList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QString>("server"); // empty: no key

    const QString list = QStringLiteral("rtmp://h/a;rtmp://h/b;rtmp://h/c");
    QTest::newRow("preferred in the list") << list << "rtmp://h/b"
                                           << "rtmp://h/b";
    QTest::newRow("preferred outside") << list << "rtmp://h/x"
                                       << "rtmp://h/a";
    QTest::newRow("case counts") << list << "RTMP://h/b"
                                 << "rtmp://h/a";
    QTest::newRow("empty list") << ""
                                << "rtmp://h/b"
                                << "";
    QTest::newRow("only separators") << ";;"
                                     << ""
                                     << "";
}

void tst_RecordManager::recordServerFollowsTheList()
{
    QFETCH(QString, list);
    QFETCH(QString, preferred);
    QFETCH(QString, server);
    enterClass(QStringLiteral("teacher"), 2, 0, true);
    m_context->setParameter(QStringLiteral("recordServerUrls"), list);
    m_context->setParameter(QStringLiteral("recordServerUrl"), preferred);
    const QHash<QString, QString> config = RecordManager::instance()->makeRecordConfig();
    QCOMPARE(config.contains("RecordServerUrl"), !server.isEmpty());
    QCOMPARE(config.value("RecordServerUrl"), server);
    QCOMPARE(config.value("RecordServerUrls"), list);
    QCOMPARE(config.value("RecordType"), QStringLiteral("1"));
    QCOMPARE(config.value("CaptureRegion"), QStringLiteral("0"));
    m_context->classController->setScreenSharing(true);
    QCOMPARE(RecordManager::instance()->makeRecordConfig().value("RecordType"),
             QStringLiteral("0"));
}

void tst_RecordManager::downscaleByHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("downscale");
    QTest::newRow("768") << 768 << "1.0";
    QTest::newRow("769") << 769 << "1.5";
    QTest::newRow("1200") << 1200 << "1.5";
    QTest::newRow("1201") << 1201 << "2.0";
}

void tst_RecordManager::downscaleByHeight()
{
    QFETCH(int, height);
    QFETCH(QString, downscale);
    QCOMPARE(RecordManager::downscaleFor(height), downscale);
}

void tst_RecordManager::aStartWhileWaitingOnlyConfigures()
{
    enterClass(QStringLiteral("teacher"), 1, 0, true);
    RecordManager::instance()->initialize();
    QTRY_VERIFY(RecordAdapter::getRecordAdapter()->isRecorderStart());
    LogCapture log;
    Q_EMIT NotificationCenter::instance()->signal_classStarted(m_context->currentClass);
    QVERIFY(log.contains("QXRecordAdapter::config:"));
    QVERIFY(log.contains("classStatus != CLASS_ONGOING."));
    QVERIFY(!RecordAdapter::getRecordAdapter()->isRecroding());
}

void tst_RecordManager::recordsTheOngoingClassAndStopsOnADisplayChange()
{
    enterClass(QStringLiteral("teacher"), 2, 0, true);
    RecordManager::instance()->initialize();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QTRY_VERIFY(adapter->isRecorderStart());
    ReportRecorder reports;
    // Twice in a row: started twice, listened to once.
    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_context->currentClass);
    Q_EMIT NotificationCenter::instance()->signal_classStarted(m_context->currentClass);
    QVERIFY(adapter->isRecroding());
    QTRY_VERIFY(m_peer.count("WM_COPYDATA&1036&") >= 2);
    QCOMPARE(reports.arguments("RecordStateReporter::startRecord").size(), 2);

    LogCapture log;
    Q_EMIT NotificationCenter::instance()->signal_displayChanged(1920, 1080);
    QCOMPARE(log.count("onDisplayChanged"), 1);
    QVERIFY(!adapter->isRecroding());
    QCOMPARE(reports.arguments("RecordStateReporter::stopRecord").size(), 1);
    QTRY_VERIFY(m_peer.frames().contains(QStringLiteral("WM_USER&1037&")));

    // A student's client acts on no class start.
    enterClass(QStringLiteral("student"), 2, 0, true);
    m_peer.clearFrames();
    LogCapture studentLog;
    Q_EMIT NotificationCenter::instance()->signal_classStarted(m_context->currentClass);
    QVERIFY(!studentLog.contains("configRecord"));
}

void tst_RecordManager::aRecorderExceptionStopsAndTakesTheAdapterDown()
{
    enterClass(QStringLiteral("teacher"), 2, 0, true);
    RecordManager::instance()->initialize();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QTRY_VERIFY(adapter->isRecorderStart());
    Q_EMIT NotificationCenter::instance()->signal_classStarted(m_context->currentClass);
    QVERIFY(adapter->isRecroding());
    ReportRecorder reports;
    m_peer.clearFrames();

    QVERIFY(m_peer.reply(QStringLiteral("1041@100")));
    QTRY_VERIFY(!reports.arguments("RecordStateReporter::onRecordError").isEmpty());
    QCOMPARE(reports.arguments("RecordStateReporter::onRecordError").first(),
             (QVariantList{6, QStringLiteral("failed to initialize")}));
    bool reported = false;
    for (const QVariantList &event : reports.arguments("ReportCommonLog::keyEventWithParas"))
        reported = reported || event.contains(QStringLiteral("record-error-local-obs-record"));
    QVERIFY(reported);
    // Stopped, and the adapter let its recorder go: a new start is refused.
    // (Frames arrive each on a connection of their own, in no fixed order.)
    QTRY_VERIFY(m_peer.count("WM_USER&1037&") >= 1 && m_peer.count("WM_USER&1040&") >= 2);
    QVERIFY(!adapter->isRecorderStart());
    Q_EMIT NotificationCenter::instance()->signal_classStarted(m_context->currentClass);
    QTRY_COMPARE(reports.arguments("RecordStateReporter::onRecordError").size(), 2);
}

QTEST_MAIN(tst_RecordManager)
#include "tst_recordmanager.moc"
