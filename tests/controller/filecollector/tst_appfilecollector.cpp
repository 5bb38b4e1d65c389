#include "logcapture.h"
#include "reportrecorder.h"
#include "testenvironment.h"

#include "controller/filecollector/appfilecollector.h"
#include "utils/filecollector/loginforecorder.h"
#include "utils/standardpath/standardpath.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                          : QStringLiteral("<missing>");
}

QStringList batchFiles(const QString &batchDir)
{
    return QDir(batchDir).entryList(QDir::Files, QDir::Name);
}

} // namespace

class tst_AppFileCollector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    // First: the batch counter is process-wide.
    void twoBatchesInOneSecondDiffer();
    void collectsByTable_data();
    void collectsByTable();
    void emptyBatchIsDeletedAndStillSucceeds();
    void failedCopyKeepsSource();
    void zipFolderThatCannotBeMade();
    void uploadInfoPath_data();
    void uploadInfoPath();
    void uploadInfoRecorder();

private:
    QString m_root;
};

void tst_AppFileCollector::init()
{
    m_root = TestEnvironment::freshDir(QStringLiteral("collect"));
}

void tst_AppFileCollector::twoBatchesInOneSecondDiffer()
{
    QStringList batches;
    for (int i = 0; i < 2; ++i) {
        TestEnvironment::writeFile(m_root + QStringLiteral("/logs/ovc_%1.txt").arg(i), "line");
        QString batchDir;
        QVERIFY(AppFileCollector::moveLogFilesToUploadPath(
                eLogReportTime_Help, batchDir, m_root, true));
        batches << batchDir;
    }
    const QRegularExpression name(QStringLiteral("/logs/zip/(\\d{14})_(\\d+)/$"));
    const QRegularExpressionMatch first = name.match(batches.at(0));
    const QRegularExpressionMatch second = name.match(batches.at(1));
    QVERIFY2(first.hasMatch() && second.hasMatch(), qPrintable(batches.join(' ')));
    QCOMPARE(first.captured(2), QStringLiteral("1"));
    QCOMPARE(second.captured(2), QStringLiteral("2"));
    QVERIFY(batches.at(0).startsWith(m_root));
    QCOMPARE(batchFiles(batches.at(0)), QStringList({"log_ovc_0.txt"}));
    QCOMPARE(batchFiles(batches.at(1)), QStringList({"log_ovc_1.txt"}));
}

void tst_AppFileCollector::collectsByTable_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("collected"); // empty: not collected
    QTest::addColumn<bool>("removedWithoutExit");

    QTest::newRow("client-log") << "logs/ovc_20201020153012.txt"
                                << "log_ovc_20201020153012.txt" << false;
    QTest::newRow("upload-info") << "logs/ovc_uploadinfo.txt"
                                 << "log_ovc_uploadinfo.txt" << false;
    QTest::newRow("other-in-logs") << "logs/crash.txt"
                                   << "" << false;
    QTest::newRow("zego") << "zegolog/zego_1.txt"
                          << "log_zego_1.txt" << false;
    QTest::newRow("obs") << "OBS/logs/obs.log"
                         << "log__obs_obs.log" << false;
    QTest::newRow("agora") << "agoralog/agora_sdk.log.txt"
                           << "log__agora_agora_sdk.log.txt" << false;
    QTest::newRow("agora-no-log") << "agoralog/agora.txt"
                                  << "" << false;
    QTest::newRow("qx") << "qxlog/qxlog_1"
                        << "log__qx_qxlog_1" << false;
    QTest::newRow("vek") << "vekrtclog/rtclog.txt"
                         << "log__rtc_rtclog.txt" << false;
    QTest::newRow("qx-recorder-text") << "qxreclog/rec.txt"
                                      << "log__qxrecrec.txt" << true;
    QTest::newRow("qx-recorder-log") << "qxreclog/reclog"
                                     << "log__qxrecreclog" << true;
    QTest::newRow("zego-recorder") << "zegoreclog/rec.txt"
                                   << "log__zegorec_rec.txt" << false;
    QTest::newRow("trtc") << "trtclog/trtc.xlog"
                          << "log__trtc_trtc.xlog" << false;
    QTest::newRow("trtc-recorder-text") << "trtcreclog/a.txt"
                                        << "log__trtc_rec_a.txt" << false;
    QTest::newRow("trtc-recorder-kit") << "trtcreclog/a.xlog"
                                       << "log__trtc_rec_a.xlog" << false;
    QTest::newRow("media-engine") << "sdklog/x.log"
                                  << "log__sdk_x.log" << false;
    QTest::newRow("hidden") << "sdklog/.x.log"
                            << "" << false;
}

void tst_AppFileCollector::collectsByTable()
{
    QFETCH(QString, source);
    QFETCH(QString, collected);
    QFETCH(bool, removedWithoutExit);
    const QString sourcePath
            = TestEnvironment::writeFile(m_root + QLatin1Char('/') + source, source.toUtf8());

    QString batchDir;
    QVERIFY(AppFileCollector::moveLogFilesToUploadPath(
            eLogReportTime_LeaveRoom, batchDir, m_root, false));
    QCOMPARE(batchFiles(batchDir), collected.isEmpty() ? QStringList() : QStringList(collected));
    if (!collected.isEmpty())
        QCOMPARE(readText(batchDir + collected), source);
    QCOMPARE(QFile::exists(sourcePath), !removedWithoutExit);
    if (removedWithoutExit)
        return;

    QVERIFY(AppFileCollector::moveLogFilesToUploadPath(
            eLogReportTime_Exit, batchDir, m_root, true));
    QCOMPARE(batchFiles(batchDir), collected.isEmpty() ? QStringList() : QStringList(collected));
    QCOMPARE(QFile::exists(sourcePath), collected.isEmpty());
}

void tst_AppFileCollector::emptyBatchIsDeletedAndStillSucceeds()
{
    QString batchDir;
    QVERIFY(AppFileCollector::moveLogFilesToUploadPath(
            eLogReportTime_Start, batchDir, m_root, false));
    QVERIFY(batchDir.startsWith(m_root + QLatin1String("/logs/zip/")));
    QVERIFY(!QFileInfo::exists(batchDir));
    QVERIFY(QFileInfo(m_root + QLatin1String("/logs/zip")).isDir());
}

void tst_AppFileCollector::failedCopyKeepsSource()
{
    const QString batchDir = TestEnvironment::freshDir(QStringLiteral("batch")) + QLatin1Char('/');
    const QString first
            = TestEnvironment::writeFile(m_root + QLatin1String("/logs/ovc_1.txt"), "one");
    const QString second
            = TestEnvironment::writeFile(m_root + QLatin1String("/logs/ovc_2.txt"), "two");
    TestEnvironment::writeFile(batchDir + QLatin1String("log_ovc_1.txt"), "already there");

    QList<QFileInfo> files = {QFileInfo(first), QFileInfo(second)};
    QVERIFY(!AppFileCollector::moveFileInner(batchDir, files, QStringLiteral("log_"), true));
    QVERIFY(QFile::exists(first));
    QCOMPARE(readText(batchDir + QLatin1String("log_ovc_1.txt")), QStringLiteral("already there"));
    QVERIFY(!QFile::exists(second));
    QCOMPARE(readText(batchDir + QLatin1String("log_ovc_2.txt")), QStringLiteral("two"));

    QList<QFileInfo> none;
    QVERIFY(AppFileCollector::moveFileInner(batchDir, none, QStringLiteral("log_"), true));
    QVERIFY(!AppFileCollector::moveFileInner(QString(), files, QStringLiteral("log_"), true));
}

void tst_AppFileCollector::zipFolderThatCannotBeMade()
{
    const QString notAFolder = TestEnvironment::writeFile(m_root + QLatin1String("/file"), "x");
    LogCapture log;
    ReportRecorder reports;
    QString batchDir = QStringLiteral("unchanged");
    QVERIFY(!AppFileCollector::moveLogFilesToUploadPath(
            eLogReportTime_Help, batchDir, notAFolder, false));
    QCOMPARE(batchDir, QStringLiteral("unchanged"));
    QVERIFY(log.contains(QStringLiteral("log-upload-logfile-error:make-zip-dir-failed")));
    QCOMPARE(reports.arguments(QStringLiteral("ReportCommonLog::info")),
             QList<QVariantList>(
                     {{QStringLiteral("log-upload-logfile-error:make-zip-dir-failed")}}));
}

void tst_AppFileCollector::uploadInfoPath_data()
{
    QString dataFolder;
    StandardPath::getAppDataDir(dataFolder);

    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("withPrefix");
    QTest::addColumn<QString>("expected");

    QTest::newRow("data-folder") << "" << false << dataFolder + "/logs/ovc_uploadinfo.txt";
    QTest::newRow("copy-in-batch") << "/root" << true << "/root/logs/log_ovc_uploadinfo.txt";
}

void tst_AppFileCollector::uploadInfoPath()
{
    QFETCH(QString, root);
    QFETCH(bool, withPrefix);
    QTEST(AppFileCollector::getLogInfoFilePath(root, withPrefix), "expected");
}

void tst_AppFileCollector::uploadInfoRecorder()
{
    LogInfoRecorder *recorder = LogInfoRecorder::instance();
    const QString path = TestEnvironment::writeFile(
            m_root + QLatin1String("/logs/ovc_uploadinfo.txt"), "old run");
    const QString other = m_root + QLatin1String("/logs/other.txt");

    QVERIFY(!recorder->saveInfo(QStringLiteral("before init")));
    QVERIFY(recorder->init(path));
    QCOMPARE(readText(path), QString()); // opened for writing: emptied
    QVERIFY(recorder->saveInfo(QStringLiteral(R"({"cmdType":"upload"})")));
    QVERIFY(recorder->saveInfo(QStringLiteral(R"({"cmdType":"second"})")));
    QCOMPARE(readText(path), QStringLiteral("{\"cmdType\":\"second\"}\n"));

    QVERIFY(recorder->init(other)); // already open: the first file stays
    QVERIFY(!QFile::exists(other));

    recorder->unInit();
    QVERIFY(!recorder->saveInfo(QStringLiteral("after uninit")));
    QCOMPARE(readText(path), QStringLiteral("{\"cmdType\":\"second\"}\n"));

    QVERIFY(!recorder->init(m_root + QLatin1String("/missing/folder/file.txt")));
    QVERIFY(!recorder->saveInfo(QStringLiteral("dropped")));
}

QTEST_GUILESS_MAIN(tst_AppFileCollector)
#include "tst_appfilecollector.moc"
