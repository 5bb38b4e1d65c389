// The client log's file bytes, plain and encrypted, for a fixed script of
// lines logged from four threads in a fixed interleaving. The expected bytes
// are formed here from the file format alone (only each line's time is taken
// from the file), so any change in how the log forms, orders, encrypts or
// drops lines shows up as a byte difference.
#include "mainfunctions.h"
#include "notificationcenter.h"
#include "testenvironment.h"
#include "utils/clientlog/FileWriter.h"
#include "utils/clientlog/encryptor.h"
#include "utils/clientlog/logbridge.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QtTest>

#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr int kBlockBytes = 16;
const QByteArray kKeyHex = "3c4fcf098815f7aba6d2ae2816157e2b";

struct Step
{
    int thread;
    QtMsgType type;
    QByteArray file;
    int line;
    QString message;
};

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtWarningMsg:
        return "WARNING";
    case QtCriticalMsg:
        return "CRITICAL";
    case QtInfoMsg:
        return "INFO";
    default:
        return "FATAL";
    }
}

// Lines of every kind and length: multi-byte text, a pair and a lone
// surrogate, embedded and trailing line feeds, empty text, lines near and
// over both length limits of a record, and enough lines to pass the counted
// flush more than once.
QVector<Step> script()
{
    const QVector<QString> texts = {
            QStringLiteral("ClassBoard::onStreamAdded userId=2048 streamId=s_2048_main quality=2"),
            QString(),
            QStringLiteral("ends with a line feed\n"),
            QStringLiteral("two\nlines"),
            QString::fromUtf8("课堂 – ünïcode ✓ \xF0\x9F\x8E\x93 emoji"),
            QString(QChar(0xD800)) + QStringLiteral(" lone surrogate ") + QChar(0xDC00),
            QString(300, QLatin1Char('x')),
            // ASCII runs of every length up to two blocks, broken by wider text.
            QString::fromUtf8("seventeen chars..é0123456789abcdef\u00ff0123456789abcde"
                              "\u0800tail of thirty-one ascii chars!\xF0\x9F\x8E\x93x"),
            QStringLiteral("tab\there, percent %d %s, brackets ][ "),
    };
    const QVector<QByteArray> files = {"/home/dev/src/view/mainwindow.cpp",
                                       "mainwindow.cpp",
                                       "",
                                       "src/room/",
                                       "src/room/classroom.cpp"};
    const QtMsgType types[] = {QtDebugMsg, QtWarningMsg, QtInfoMsg, QtWarningMsg, QtDebugMsg};
    QVector<Step> steps;
    // The interleaving is fixed but not round-robin: runs of one thread too.
    for (int i = 0; i < 640; ++i) {
        const int thread = (i * 7 + i / 13) % kThreads;
        steps.append({thread,
                      types[i % 5],
                      files[i % files.size()],
                      i,
                      texts[i % texts.size()] + QString::number(i)});
    }
    const int limit = FileWriter::MaxRecordLength;
    steps.append({1, QtWarningMsg, "big.cpp", 1, QString(limit - 200, QLatin1Char('a'))});
    steps.append({2, QtWarningMsg, "big.cpp", 2, QString(limit, QLatin1Char('b'))});
    // Under the text limit, over the cipher limit: three bytes per unit.
    steps.append({3, QtWarningMsg, "big.cpp", 3, QString(limit / 2, QChar(0x8BFE))});
    steps.append({0, QtCriticalMsg, "last.cpp", 4, QStringLiteral("critical last")});
    return steps;
}

QByteArray ecb(bool encrypt, const QByteArray &input)
{
    const QByteArray key = QByteArray::fromHex(kKeyHex);
    QByteArray output(input.size(), Qt::Uninitialized);
    for (int at = 0; at < input.size(); at += kBlockBytes) {
        QByteArray block = input.mid(at, kBlockBytes);
        auto *in = reinterpret_cast<uchar *>(block.data());
        auto *keyBytes = reinterpret_cast<const uchar *>(key.constData());
        auto *out = reinterpret_cast<uchar *>(output.data() + at);
        if (encrypt)
            AES128_ECB_encrypt(in, keyBytes, out);
        else
            AES128_ECB_decrypt(in, keyBytes, out);
    }
    return output;
}

// Walks the file line by line (plain) or record by record (encrypted),
// taking each line's time from the file and comparing every other byte.
class FileCheck
{
public:
    FileCheck(const QByteArray &content, bool encrypted)
        : m_content(content)
        , m_encrypted(encrypted)
    {}

    // An empty result when the next line or record is exactly the line.
    QString expect(const Step &step, quintptr threadId)
    {
        const QByteArray head = QByteArray("[") + levelName(step.type) + "][";
        const QByteArray fileName = step.file.mid(step.file.lastIndexOf('/') + 1);
        const QString tail = QStringLiteral("][%1 %2][%3]")
                                     .arg(QString::fromUtf8(fileName))
                                     .arg(step.line)
                                     .arg(threadId)
                             + step.message;
        QString line = QString::fromLatin1(head) + QStringLiteral("0000-00-00T00:00:00") + tail;
        if (!line.endsWith(QLatin1Char('\n')))
            line += QLatin1Char('\n');
        return m_encrypted ? expectRecord(line, head.size()) : expectText(line, head.size());
    }

    bool atEnd() const { return m_at == m_content.size(); }

private:
    static constexpr int kTimeBytes = 19;

    QString expectText(const QString &line, int timeAt)
    {
        QByteArray expected = line.toUtf8();
        if (m_at + expected.size() > m_content.size())
            return QStringLiteral("the file ends early at %1").arg(m_at);
        expected.replace(timeAt, kTimeBytes, timeIn(m_content.mid(m_at + timeAt, kTimeBytes)));
        return compare(expected);
    }

    QString expectRecord(QString line, int timeAt)
    {
        if (line.size() > FileWriter::MaxRecordLength)
            return QString();
        QByteArray plain = line.toUtf8();
        plain.append((kBlockBytes - plain.size() % kBlockBytes) % kBlockBytes, '\0');
        if (plain.size() > FileWriter::MaxRecordLength)
            return QString();
        if (m_at + 4 + kBlockBytes * 2 > m_content.size())
            return QStringLiteral("the file ends early at %1").arg(m_at);
        const QByteArray firstBlocks = ecb(false, m_content.mid(m_at + 4, kBlockBytes * 2));
        plain.replace(timeAt, kTimeBytes, timeIn(firstBlocks.mid(timeAt, kTimeBytes)));
        QByteArray expected(4, Qt::Uninitialized);
        qToBigEndian<qint32>(plain.size(), expected.data());
        return compare(expected + ecb(true, plain));
    }

    // The time as written, when it has the form of one.
    static QByteArray timeIn(const QByteArray &bytes)
    {
        static const QRegularExpression form(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$)");
        return form.match(QString::fromLatin1(bytes)).hasMatch() ? bytes : QByteArray("bad time");
    }

    QString compare(const QByteArray &expected)
    {
        const QByteArray actual = m_content.mid(m_at, expected.size());
        if (actual != expected) {
            int differs = 0;
            while (differs < actual.size() && actual[differs] == expected[differs])
                ++differs;
            return QStringLiteral("at file offset %1 (+%2): expected %3, found %4")
                    .arg(m_at)
                    .arg(differs)
                    .arg(QString::fromLatin1(expected.mid(differs, 40).toHex()),
                         QString::fromLatin1(actual.mid(differs, 40).toHex()));
        }
        m_at += expected.size();
        return QString();
    }

    QByteArray m_content;
    bool m_encrypted;
    int m_at = 0;
};

// A standard mutex: thread sanitizer builds see it.
std::mutex g_reportsLock;
QStringList g_reports;

void recordReport(const QString &, const QString &, const QString &message, const QString &)
{
    const std::lock_guard<std::mutex> locker(g_reportsLock);
    g_reports << message;
}

QStringList reports()
{
    const std::lock_guard<std::mutex> locker(g_reportsLock);
    return g_reports;
}

} // namespace

class tst_LogBytes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void scriptGivesTheSameBytes_data();
    void scriptGivesTheSameBytes();
};

void tst_LogBytes::initTestCase()
{
    QCoreApplication::setApplicationName("classdesk");
    QStandardPaths::setTestModeEnabled(true);
    TestEnvironment::writeResource("cipher.key", kKeyHex + '\n');
    Encryptor::createInstance();
    QVERIFY(Encryptor::instance()->init());
}

void tst_LogBytes::cleanup()
{
    LogBridge::destroyInstance();
}

void tst_LogBytes::scriptGivesTheSameBytes_data()
{
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<QStringList>("abnormalReports");
    QTest::newRow("plain") << false << QStringList();
    QTest::newRow("encrypted") << true
                               << QStringList{"string-to-long-length",
                                              "aesEncryptQString-to-long-length"};
}

void tst_LogBytes::scriptGivesTheSameBytes()
{
    QFETCH(bool, encrypted);
    QFETCH(QStringList, abnormalReports);
    QString dataDir;
    StandardPath::getAppDataDir(dataDir);
    const QString logDir = dataDir + "/logs";
    QDir(logDir).removeRecursively();
    TestEnvironment::writeResource(
            "app.ini",
            encrypted ? QByteArray("{}")
                      : QJsonDocument(QJsonObject{{getEnvStr(), "test"}, {getFileLevelStr(), "1"}})
                                .toJson());
    g_reports.clear();
    QSignalSpy abnormal(NotificationCenter::instance(),
                        &NotificationCenter::signal_abnormal_log_report);
    const QtMessageHandler previous = qInstallMessageHandler(&qDebugMessageOutput);
    LogBridge::createInstance();
    LogBridge::instance()->setErrorReporter(&recordReport);
    LogBridge::instance()->init();

    // Each thread logs its steps only when handed the turn: the order of the
    // calls is the script's.
    const QVector<Step> steps = script();
    std::vector<QSemaphore> turn(kThreads);
    QSemaphore stepDone;
    QVector<quintptr> threadIds(kThreads);
    std::vector<std::thread> threads;
    for (int me = 0; me < kThreads; ++me) {
        threads.emplace_back([&, me] {
            threadIds[me] = reinterpret_cast<quintptr>(QThread::currentThreadId());
            for (const Step &step : steps) {
                if (step.thread != me)
                    continue;
                turn[me].acquire();
                QMessageLogger logger(step.file.constData(), step.line, nullptr);
                const QByteArray text = step.message.toUtf8();
                if (step.type == QtDebugMsg)
                    logger.debug("%s", text.constData());
                else if (step.type == QtInfoMsg)
                    logger.info("%s", text.constData());
                else if (step.type == QtWarningMsg)
                    logger.warning().noquote().nospace() << step.message;
                else
                    logger.critical("%s", text.constData());
                stepDone.release();
            }
        });
    }
    for (const Step &step : steps) {
        turn[step.thread].release();
        stepDone.acquire();
    }
    for (std::thread &thread : threads)
        thread.join();
    // Reports are queued behind the lines that raise them.
    QTRY_COMPARE(reports(), QStringList{"critical last"});
    LogBridge::instance()->uninit();
    qInstallMessageHandler(previous);

    const QStringList files = QDir(logDir).entryList({"ovc_*"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    FileCheck check(TestEnvironment::readFile(logDir + '/' + files.first()), encrypted);
    int written = 0;
    for (const Step &step : steps) {
        if (step.type == QtInfoMsg)
            continue;
        const QString difference = check.expect(step, threadIds[step.thread]);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("line %1: %2").arg(step.line).arg(difference)));
        ++written;
    }
    QVERIFY2(check.atEnd(), "nothing follows the last line");
    QVERIFY(written > 2 * 201);
    QStringList reported;
    for (const QList<QVariant> &arguments : qAsConst(abnormal))
        reported << arguments.first().toString();
    QCOMPARE(reported, abnormalReports);
}

QTEST_GUILESS_MAIN(tst_LogBytes)
#include "tst_logbytes.moc"
