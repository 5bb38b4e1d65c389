#include "notificationcenter.h"
#include "testenvironment.h"
#include "utils/clientlog/FileLogRecorder.h"
#include "utils/clientlog/FileWriter.h"
#include "utils/clientlog/LogRecorder.h"
#include "utils/clientlog/encryptor.h"
#include "utils/clientlog/logfilereader.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

const QByteArray kTestKey = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");

QByteArray appIni(const QJsonValue &environment, const QJsonValue &fileLevel)
{
    QJsonObject config{{"language", "ch"}};
    if (!environment.isUndefined())
        config.insert(getEnvStr(), environment);
    if (!fileLevel.isUndefined())
        config.insert(getFileLevelStr(), fileLevel);
    return QJsonDocument(config).toJson();
}

QString decrypted(const QString &path)
{
    QString text;
    if (!decryptLogRecords(TestEnvironment::readFile(path), *Encryptor::instance(), &text))
        return QStringLiteral("<not whole records>");
    return text;
}

// Lowers the process's file size limit while it lives; writes past it fail
// short with EFBIG instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { lift(); }
    void lift() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

} // namespace

class tst_FileWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void plainLinesReachTheFileAtOnce_data();
    void plainLinesReachTheFileAtOnce();
    void encryptedRecordsAreLengthPrefixedBlocks_data();
    void encryptedRecordsAreLengthPrefixedBlocks();
    void overlongRecordsAreRefused_data();
    void overlongRecordsAreRefused();
    void recordsAreFlushedAfterEvery201Writes();
    void initKeepsTheFirstFile();
    void clearAllEmptiesTheFile();
    void shortWriteCutsBackToTheLastWholeRecord();
    void failedFlushCutsBackToTheLastWholeRecord_data();
    void failedFlushCutsBackToTheLastWholeRecord();

    void needEncryptFollowsAppIni_data();
    void needEncryptFollowsAppIni();
    void recorderWritesFormattedLines_data();
    void recorderWritesFormattedLines();
    void recorderDropsLinesWithoutAFolder();

private:
    QString m_dir;
    QString m_dataDir;
};

void tst_FileWriter::initTestCase()
{
    QCoreApplication::setApplicationName("classdesk");
    QStandardPaths::setTestModeEnabled(true);
    Encryptor::createInstance();
    Encryptor::instance()->setKey(kTestKey);
    QVERIFY(Encryptor::instance()->init());
    StandardPath::getAppDataDir(m_dataDir);
    QVERIFY(QDir().mkpath(m_dataDir));
}

void tst_FileWriter::init()
{
    m_dir = TestEnvironment::freshDir("files");
    QDir(m_dataDir + "/logs").removeRecursively();
    QFile::remove(m_dataDir + "/logs");
    QFile::remove(TestEnvironment::resourcesDir() + "/app.ini");
}

void tst_FileWriter::plainLinesReachTheFileAtOnce_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("line-feed-added") << "abc" << QByteArray("abc\n");
    QTest::newRow("line-feed-kept") << "abc\n" << QByteArray("abc\n");
    QTest::newRow("empty") << "" << QByteArray("\n");
    QTest::newRow("inner-line-feed") << "a\nb" << QByteArray("a\nb\n");
    QTest::newRow("utf8-under-c-locale") << QString::fromUtf8("课堂 ✓") << QByteArray("课堂 ✓\n");
}

void tst_FileWriter::plainLinesReachTheFileAtOnce()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, written);
    const QString path = m_dir + "/plain.txt";
    FileWriter writer;
    QVERIFY(writer.init(path, false));
    writer.writeToFile(line);
    QCOMPARE(TestEnvironment::readFile(path), written);
}

void tst_FileWriter::encryptedRecordsAreLengthPrefixedBlocks_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("dataBytes");
    QTest::newRow("16-bytes-with-line-feed") << QString(15, 'a') << 16;
    QTest::newRow("17-bytes-with-line-feed") << QString(16, 'a') << 32;
    QTest::newRow("line-feed-kept") << QString(15, 'a') + '\n' << 16;
    QTest::newRow("empty") << QString() << 16;
    QTest::newRow("utf8") << QString::fromUtf8("课堂日志文") << 16;
}

void tst_FileWriter::encryptedRecordsAreLengthPrefixedBlocks()
{
    QFETCH(QString, line);
    QFETCH(int, dataBytes);
    const QString path = m_dir + "/records.bin";
    FileWriter writer;
    QVERIFY(writer.init(path, true));
    writer.writeToFile(line);
    writer.writeToFile("second");
    writer.uninit();

    const QByteArray content = TestEnvironment::readFile(path);
    QCOMPARE(qFromBigEndian<qint32>(content.constData()), dataBytes);
    const QString text = line.endsWith('\n') ? line : line + '\n';
    QCOMPARE(content.mid(4, dataBytes), Encryptor::instance()->aesEncryptQString(text));
    QCOMPARE(decrypted(path), text + "second\n");
}

void tst_FileWriter::overlongRecordsAreRefused_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("report");
    QTest::newRow("exactly-the-limit") << QString(FileWriter::MaxRecordLength - 1, 'a') + '\n'
                                       << QString();
    QTest::newRow("one-character-more") << QString(FileWriter::MaxRecordLength, 'a') + '\n'
                                        << "string-to-long-length";
    QTest::newRow("three-byte-characters")
            << QString(600000, QChar(0x4e2d)) << "aesEncryptQString-to-long-length";
}

void tst_FileWriter::overlongRecordsAreRefused()
{
    QFETCH(QString, line);
    QFETCH(QString, report);
    QSignalSpy reports(NotificationCenter::instance(),
                       &NotificationCenter::signal_abnormal_log_report);
    const QString path = m_dir + "/long.bin";
    FileWriter writer;
    QVERIFY(writer.init(path, true));
    writer.writeToFile(line);
    writer.uninit();

    const QByteArray content = TestEnvironment::readFile(path);
    if (report.isEmpty()) {
        QCOMPARE(reports.count(), 0);
        QCOMPARE(qFromBigEndian<qint32>(content.constData()), FileWriter::MaxRecordLength);
        QCOMPARE(content.size(), 4 + FileWriter::MaxRecordLength);
    } else {
        QCOMPARE(reports.count(), 1);
        QCOMPARE(reports.at(0).at(0).toString(), report);
        QCOMPARE(content.size(), 0);
    }
}

void tst_FileWriter::recordsAreFlushedAfterEvery201Writes()
{
    const QString path = m_dir + "/counted.bin";
    const int recordBytes = 4 + 16;
    FileWriter writer;
    QVERIFY(writer.init(path, true));
    for (int i = 0; i < 200; ++i)
        writer.writeToFile("x");
    QCOMPARE(QFileInfo(path).size(), 0);
    writer.writeToFile("x");
    QCOMPARE(QFileInfo(path).size(), 201 * recordBytes);
    for (int i = 0; i < 200; ++i)
        writer.writeToFile("x");
    QCOMPARE(QFileInfo(path).size(), 201 * recordBytes);
    writer.writeToFile("x");
    QCOMPARE(QFileInfo(path).size(), 402 * recordBytes);
}

void tst_FileWriter::initKeepsTheFirstFile()
{
    FileWriter writer;
    QVERIFY(writer.init(m_dir + "/first.txt", false));
    QVERIFY(writer.init(m_dir + "/second.txt", true));
    writer.writeToFile("line");
    QCOMPARE(TestEnvironment::readFile(m_dir + "/first.txt"), QByteArray("line\n"));
    QVERIFY(!QFile::exists(m_dir + "/second.txt"));
}

void tst_FileWriter::clearAllEmptiesTheFile()
{
    const QString path = m_dir + "/cleared.txt";
    FileWriter writer;
    QVERIFY(writer.init(path, false));
    writer.writeToFile("one");
    writer.clearAll();
    QCOMPARE(TestEnvironment::readFile(path), QByteArray());
    writer.writeToFile("two");
    QCOMPARE(TestEnvironment::readFile(path), QByteArray("two\n"));
}

void tst_FileWriter::shortWriteCutsBackToTheLastWholeRecord()
{
    const QString path = m_dir + "/full.bin";
    const QString line(990, 'a'); // 991 bytes with the line feed: 992 encrypted, 996 a record
    QSignalSpy reports(NotificationCenter::instance(),
                       &NotificationCenter::signal_abnormal_log_report);
    FileWriter writer;
    QVERIFY(writer.init(path, true));
    {
        FileSizeLimit limit(20000);
        for (int i = 0; i < 100 && reports.isEmpty(); ++i)
            writer.writeToFile(line);
    }
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), QString("log-write-not-enough-length"));
    QCOMPARE(QFileInfo(path).size(), 20 * 996);

    writer.writeToFile("after the disk had room again");
    writer.uninit();
    QString text;
    QVERIFY(decryptLogRecords(TestEnvironment::readFile(path), *Encryptor::instance(), &text));
    QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.takeLast(), QString("after the disk had room again"));
    QCOMPARE(lines, QStringList(QVector<QString>(20, line).toList()));
}

void tst_FileWriter::failedFlushCutsBackToTheLastWholeRecord_data()
{
    QTest::addColumn<bool>("atStop");
    QTest::newRow("flush") << false;
    QTest::newRow("stop") << true;
}

void tst_FileWriter::failedFlushCutsBackToTheLastWholeRecord()
{
    QFETCH(bool, atStop);
    const QString path = m_dir + "/full.bin";
    const QString line(110, 'b'); // 111 bytes with the line feed: 112 encrypted, 116 a record
    QSignalSpy reports(NotificationCenter::instance(),
                       &NotificationCenter::signal_abnormal_log_report);
    FileWriter writer;
    QVERIFY(writer.init(path, true));
    {
        FileSizeLimit limit(1000);
        // All of them wait in the file's buffer until the flush.
        for (int i = 0; i < 20; ++i)
            writer.writeToFile(line);
        QVERIFY(reports.isEmpty());
        if (atStop)
            writer.uninit();
        else
            QVERIFY(!writer.flush());
    }
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), QString("log-write-not-enough-length"));
    QCOMPARE(QFileInfo(path).size(), 8 * 116);

    writer.writeToFile("after the disk had room again");
    writer.uninit();
    QString text;
    QVERIFY(decryptLogRecords(TestEnvironment::readFile(path), *Encryptor::instance(), &text));
    QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    if (!atStop)
        QCOMPARE(lines.takeLast(), QString("after the disk had room again"));
    QCOMPARE(lines, QStringList(QVector<QString>(8, line).toList()));
}

void tst_FileWriter::needEncryptFollowsAppIni_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not-json") << QByteArray("{\"evniornment\":") << false;
    QTest::newRow("not-an-object") << QByteArray("[1]") << false;
    QTest::newRow("test-and-1") << appIni("test", "1") << false;
    QTest::newRow("test-and-number-1") << appIni("test", 1) << false;
    QTest::newRow("test-and-2") << appIni("test", "2") << true;
    QTest::newRow("test-without-level") << appIni("test", QJsonValue::Undefined) << true;
    QTest::newRow("capital-Test") << appIni("Test", "1") << true;
    QTest::newRow("product") << appIni(QJsonValue::Undefined, QJsonValue::Undefined) << true;
    QTest::newRow("text-ends-at-zero-byte") << appIni("test", "1") + QByteArray("\0}}", 3) << false;
}

void tst_FileWriter::needEncryptFollowsAppIni()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, encrypted);
    if (!content.isNull())
        TestEnvironment::writeResource("app.ini", content);
    QCOMPARE(FileLogRecorder::needEncrypt(), encrypted);
}

void tst_FileWriter::recorderWritesFormattedLines_data()
{
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("plain") << false;
    QTest::newRow("encrypted") << true;
}

void tst_FileWriter::recorderWritesFormattedLines()
{
    QFETCH(bool, encrypted);
    TestEnvironment::writeResource("app.ini", appIni("test", encrypted ? "0" : "1"));
    const QString path = m_dataDir + "/logs/ovc_test.txt";
    LogRecorder recorder;
    const auto record = [&recorder](const char *level, const QString &text) {
        char head[FileLogRecorder::kLineHeadBytes];
        const char *headEnd = FileLogRecorder::writeLineHead(head, level);
        const QString line = QString::fromLatin1(head, int(headEnd - head)) + text
                             + (text.endsWith('\n') ? "" : "\n");
        const QByteArray bytes = line.toUtf8();
        recorder.record(bytes.constData(), bytes.size(), line.size());
    };
    record("DEBUG", "[a.cpp 1][2]before init");
    recorder.init("ovc_test.txt");
    QVERIFY(QFileInfo(m_dataDir + "/logs/zip").isDir());
    record("WARNING", QString::fromUtf8("[a.cpp 12][77]警告 text"));
    record("DEBUG", "[b.cpp 3][77]two\nlines\n");
    recorder.uninit();
    record("DEBUG", "[a.cpp 1][2]after uninit");

    const QString text
            = encrypted ? decrypted(path) : QString::fromUtf8(TestEnvironment::readFile(path));
    const QString time = R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\])";
    const QRegularExpression expected(QString("^\\[WARNING\\]%1\\[a\\.cpp 12\\]\\[77\\]警告 text\n"
                                              "\\[DEBUG\\]%1\\[b\\.cpp 3\\]\\[77\\]two\nlines\n$")
                                              .arg(time));
    QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
}

void tst_FileWriter::recorderDropsLinesWithoutAFolder()
{
    TestEnvironment::writeFile(m_dataDir + "/logs", "a file where the folder belongs");
    FileLogRecorder recorder;
    QVERIFY(!recorder.init("ovc_test.txt"));
    recorder.record("[DEBUG][2026-12-17T10:00:00][a.cpp 1][2]dropped\n", 48, 48);
    recorder.flush();
    recorder.uninit();
    QCOMPARE(TestEnvironment::readFile(m_dataDir + "/logs"),
             QByteArray("a file where the folder belongs"));
}

QTEST_GUILESS_MAIN(tst_FileWriter)
#include "tst_filewriter.moc"
