#include "log4ztesthelpers.h"
#include "testenvironment.h"
#include "utils/log4z/logermanager.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace zsummer::log4z;
using namespace Log4zTest;

namespace {

QByteArray threadIdText()
{
    return QByteArray::number(uint32_t(gettid())).rightJustified(4, '0');
}

QByteArray headerAt(const QString &localTime, const char *levelName)
{
    return localTime.toUtf8() + " [" + threadIdText() + "] " + levelName + ' ';
}

// A manager on the test clock whose main logger writes quietly into folder.
std::unique_ptr<LogerManager> quietManager(const QString &folder)
{
    auto manager = std::make_unique<LogerManager>(&Log4zTest::clock);
    manager->setLoggerPath(LOG4Z_MAIN_LOGGER_ID, folder.toUtf8().constData());
    manager->setLoggerDisplay(LOG4Z_MAIN_LOGGER_ID, false);
    return manager;
}

void logLine(LogerManager &manager, int id, int level, const QByteArray &text)
{
    logText(&manager, id, level, nullptr, 0, text.constData());
}

QByteArray readFrom(const QString &path, qint64 offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return QByteArray();
    return file.readAll();
}

int countLines(const QList<QByteArray> &lines, const QByteArray &fragment)
{
    int count = 0;
    for (const QByteArray &line : lines)
        count += line.contains(fragment) ? 1 : 0;
    return count;
}

} // namespace

class tst_Log4zManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void numberPadding_data();
    void numberPadding();
    void appenderBounds();
    void header_data();
    void header();
    void startupOutput();
    void lineSuffix_data();
    void lineSuffix();
    void fullContent_data();
    void fullContent();
    void concurrentWritersKeepEveryLine();
    void freeListUnderContention();
    void rollOver_data();
    void rollOver();
    void reserveTime_data();
    void reserveTime();
    void monthFolder();
    void queuedChanges_data();
    void queuedChanges();
    void lastChangeWins_data();
    void lastChangeWins();
    void unwritableFolderTurnsFileOutputOff();
    void admissionDelay_data();
    void admissionDelay();
    void setterRules();
    void createLogger();
    void colours_data();
    void colours();
};

void tst_Log4zManager::init()
{
    setLocalTime(at("2026-12-15 17:20:05.041"));
}

void tst_Log4zManager::numberPadding_data()
{
    QTest::addColumn<qulonglong>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("thread id below 1000") << 815ull << 4 << QByteArray("0815");
    QTest::newRow("thread id of six digits") << 123456ull << 4 << QByteArray("123456");
    QTest::newRow("zero milliseconds") << 0ull << 3 << QByteArray("000");
    QTest::newRow("two-digit field") << 7ull << 2 << QByteArray("07");
    QTest::newRow("no width") << 1000ull << 0 << QByteArray("1000");
    QTest::newRow("largest") << 18446744073709551615ull << 4 << QByteArray("18446744073709551615");
}

void tst_Log4zManager::numberPadding()
{
    QFETCH(qulonglong, value);
    QFETCH(int, width);
    QFETCH(QByteArray, expected);

    char buffer[128];
    Log4zStream stream(buffer, sizeof buffer);
    stream.writeULongLong(value, width);
    QCOMPARE(QByteArray(buffer, stream.length()), expected);
}

void tst_Log4zManager::appenderBounds()
{
    char buffer[70];
    std::memset(buffer, '.', sizeof buffer);

    // 65 bytes of room take a number; 64 do not.
    Log4zStream stream(buffer, 70);
    stream.writeString("abcde").writeULongLong(42, 4);
    QCOMPARE(QByteArray(buffer, stream.length()), QByteArray("abcde0042"));
    Log4zStream tight(buffer, 64);
    QCOMPARE(tight.writeULongLong(42).length(), 0);
    QCOMPARE(tight.writeLongLong(-42).length(), 0);

    // A character needs two bytes of room; a text is cut to the room left.
    std::memset(buffer, '.', sizeof buffer);
    Log4zStream small(buffer, 4);
    small.writeChar('x').writeChar('y').writeChar('z');
    QCOMPARE(QByteArray(buffer, small.length()), QByteArray("xyz"));
    small.writeChar('w');
    QCOMPARE(small.length(), 3);
    small.writeString("long text");
    QCOMPARE(QByteArray(buffer, small.length()), QByteArray("xyzl"));
    QCOMPARE(small.writeString("more").length(), 4);
    QCOMPARE(buffer[4], '.'); // nothing past the end
}

void tst_Log4zManager::header_data()
{
    QTest::addColumn<QString>("localTime");
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("levelName");

    // In order, on one thread: the day cache follows the clock both ways.
    QTest::newRow("info") << "2026-12-15 17:20:05.041" << 2 << QByteArray("LOG_INFO");
    QTest::newRow("trace") << "2026-12-15 00:00:00.000" << 0 << QByteArray("LOG_TRACE");
    QTest::newRow("debug") << "2026-12-15 09:05:03.007" << 1 << QByteArray("LOG_DEBUG");
    QTest::newRow("warn") << "2026-12-31 23:59:59.999" << 3 << QByteArray("LOG_WARN");
    QTest::newRow("error, next year") << "2027-01-01 00:00:00.000" << 4 << QByteArray("LOG_ERROR");
    QTest::newRow("alarm, back in time")
            << "2026-06-30 12:00:00.500" << 5 << QByteArray("LOG_ALARM");
    QTest::newRow("fatal") << "2026-06-30 23:00:00.010" << 6 << QByteArray("LOG_FATAL");
}

void tst_Log4zManager::header()
{
    QFETCH(QString, localTime);
    QFETCH(int, level);
    QFETCH(QByteArray, levelName);

    LogerManager manager(&Log4zTest::clock);
    setLocalTime(at(localTime));
    LogData *record = manager.makeLogData(LOG4Z_MAIN_LOGGER_ID, level);
    const QByteArray header(record->content, record->contentLen);
    const uint32_t precise = record->precise;
    manager.freeLogData(record);

    QCOMPARE(header, headerAt(localTime, levelName.constData()));
    QCOMPARE(precise, uint32_t(at(localTime).time().msec()));
}

void tst_Log4zManager::startupOutput()
{
    const QString folder = TestEnvironment::freshDir("startup") + "/sdklog";
    LogerManager manager(&Log4zTest::clock);
    manager.setLoggerPath(LOG4Z_MAIN_LOGGER_ID, folder.toUtf8().constData()); // no final slash

    StdoutCapture capture;
    const bool started = startAndWait(manager);
    logText(&manager, LOG4Z_MAIN_LOGGER_ID, LOG_LEVEL_INFO, __FILE__, __LINE__, "log4z start");
    const int callerLine = __LINE__ - 1;
    const bool stopped = manager.stop();
    const QByteArray console = capture.finish();
    QVERIFY(started);
    QVERIFY(stopped);

    const QString name = fileName("Main", "202612151720", 0);
    QCOMPARE(logFiles(folder), QStringList{name});
    const QList<QByteArray> lines = readLines(folder + '/' + name);
    QCOMPARE(lines.size(), 3);
    const QString prefix = QStringLiteral("^2026-12-15 17:20:05\\.041 \\[\\d{4,}\\] LOG_ALARM ");
    const QString suffix = QStringLiteral(" logermanager\\.cpp:\\d+\\r\\n$");
    QVERIFY2(QRegularExpression(prefix
                                + "-----------------  log4z thread started!   "
                                  "----------------------------"
                                + suffix)
                     .match(lines[0])
                     .hasMatch(),
             lines[0]);
    QVERIFY2(QRegularExpression(prefix
                                + QRegularExpression::escape("logger id=0 key=Main name=Main path="
                                                             + folder + "/ level=1 display=true")
                                + suffix)
                     .match(lines[1])
                     .hasMatch(),
             lines[1]);
    const QRegularExpression infoLine(
            R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d{4,}\] LOG_INFO .* [^/\\]+:\d+\r\n$)");
    QVERIFY2(infoLine.match(lines[2]).hasMatch(), lines[2]);
    QCOMPARE(lines[2],
             headerAt("2026-12-15 17:20:05.041", "LOG_INFO") + "log4z start tst_log4zmanager.cpp:"
                     + QByteArray::number(callerLine) + "\r\n");

    // Display is on by default; without a terminal no colour sequences.
    for (const QByteArray &line : lines)
        QVERIFY2(console.contains(line), console);
    QVERIFY(console.contains("log4z stopping \r\n"));
    QVERIFY(!console.contains('\033'));
}

void tst_Log4zManager::lineSuffix_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("fileline");
    QTest::addColumn<QByteArray>("ending");

    QTest::newRow("unix path") << QByteArray("/home/dev/adapter/zegoadapter.cpp") << 42 << true
                               << QByteArray("engine call zegoadapter.cpp:42\r\n");
    QTest::newRow("windows path") << QByteArray("C:\\src\\trtc\\trtcadapter.cpp") << 7 << true
                                  << QByteArray("engine call trtcadapter.cpp:7\r\n");
    QTest::newRow("bare name") << QByteArray("plain.cpp") << 1 << true
                               << QByteArray("engine call plain.cpp:1\r\n");
    QTest::newRow("no file") << QByteArray() << 5 << true << QByteArray("engine call\r\n");
    QTest::newRow("fileline off") << QByteArray("/a/b.cpp") << 5 << false
                                  << QByteArray("engine call\r\n");
}

void tst_Log4zManager::lineSuffix()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(bool, fileline);
    QFETCH(QByteArray, ending);

    const QString folder = TestEnvironment::freshDir("suffix");
    auto manager = quietManager(folder);
    manager->setLoggerFileLine(LOG4Z_MAIN_LOGGER_ID, fileline);
    QVERIFY(startAndWait(*manager));
    logText(manager.get(),
            LOG4Z_MAIN_LOGGER_ID,
            LOG_LEVEL_INFO,
            file.isNull() ? nullptr : file.constData(),
            line,
            "engine call");
    QVERIFY(manager->stop());

    const QList<QByteArray> lines = readLines(folder + '/' + logFiles(folder).value(0));
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), headerAt("2026-12-15 17:20:05.041", "LOG_INFO") + ending);
}

void tst_Log4zManager::fullContent_data()
{
    QTest::addColumn<bool>("formatted");
    QTest::newRow("formatted print") << true;
    QTest::newRow("copied text") << false;
}

void tst_Log4zManager::fullContent()
{
    QFETCH(bool, formatted);

    const QString folder = TestEnvironment::freshDir("full");
    auto manager = quietManager(folder);
    QVERIFY(startAndWait(*manager));
    const QByteArray text(10000, 'x');
    if (formatted)
        logFormat(manager.get(), 0, LOG_LEVEL_INFO, __FILE__, __LINE__, "%s", text.constData());
    else
        logText(manager.get(), 0, LOG_LEVEL_INFO, __FILE__, __LINE__, text.constData());
    const int nextLine = __LINE__ + 1;
    logText(manager.get(), 0, LOG_LEVEL_INFO, __FILE__, nextLine, "next");
    QVERIFY(manager->stop());

    const QList<QByteArray> lines = readLines(folder + '/' + logFiles(folder).value(0));
    QCOMPARE(lines.size(), 4);
    const QByteArray &full = lines[2];
    QCOMPARE(full.size(), LOG4Z_LOG_BUF_SIZE - 1);
    QVERIFY(full.startsWith(headerAt("2026-12-15 17:20:05.041", "LOG_INFO") + "xxx"));
    QVERIFY(full.endsWith("xxx\r\n")); // the suffix is what gives way
    QVERIFY(lines[3].endsWith("next tst_log4zmanager.cpp:" + QByteArray::number(nextLine)
                              + "\r\n"));
}

void tst_Log4zManager::concurrentWritersKeepEveryLine()
{
    constexpr int kThreads = 8;
    constexpr int kLines = 5000;
    const QString folder = TestEnvironment::freshDir("concurrent");
    auto manager = quietManager(folder);
    QVERIFY(startAndWait(*manager));

    std::vector<std::thread> writers;
    for (int writer = 0; writer < kThreads; ++writer) {
        writers.emplace_back([&manager, writer] {
            for (int line = 0; line < kLines; ++line)
                logFormat(manager.get(),
                          0,
                          LOG_LEVEL_INFO,
                          __FILE__,
                          __LINE__,
                          "writer=%d line=%d",
                          writer,
                          line);
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    QVERIFY(manager->stop());

    const unsigned long long startLines = 2;
    QCOMPARE(manager->getStatusPushedRecords(), kThreads * kLines + startLines);
    QCOMPARE(manager->getStatusPoppedRecords(), manager->getStatusPushedRecords());
    QCOMPARE(manager->getStatusWrittenRecords(), manager->getStatusPushedRecords());

    const QStringList files = logFiles(folder);
    QCOMPARE(files.size(), 1);
    const QList<QByteArray> lines = readLines(folder + '/' + files.first());
    QCOMPARE(lines.size(), kThreads * kLines + int(startLines));
    qulonglong bytes = 0;
    int next[kThreads] = {};
    for (const QByteArray &line : lines) {
        bytes += qulonglong(line.size());
        const int at = line.indexOf("writer=");
        if (at < 0)
            continue;
        int writer = -1;
        int number = -1;
        QCOMPARE(std::sscanf(line.constData() + at, "writer=%d line=%d", &writer, &number), 2);
        QVERIFY(writer >= 0 && writer < kThreads);
        QCOMPARE(number, next[writer]); // every line, in each writer's order
        ++next[writer];
    }
    for (int writer = 0; writer < kThreads; ++writer)
        QCOMPARE(next[writer], kLines);
    QCOMPARE(manager->getStatusWrittenBytes(), bytes);
}

void tst_Log4zManager::freeListUnderContention()
{
    // Records are taken from and given back to the free list by many threads
    // at once; no record may be handed to two of them.
    LogerManager manager(&Log4zTest::clock);
    std::atomic<int> shared{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back([&manager, &shared, thread] {
            for (int round = 0; round < 5000; ++round) {
                LogData *first = manager.makeLogData(thread, LOG_LEVEL_INFO);
                LogData *second = manager.makeLogData(thread, LOG_LEVEL_INFO);
                first->typeval = thread;
                second->typeval = thread;
                std::this_thread::yield();
                if (first == second || first->typeval != thread || second->typeval != thread)
                    ++shared;
                manager.freeLogData(first);
                manager.freeLogData(second);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(shared.load(), 0);
}

void tst_Log4zManager::rollOver_data()
{
    QTest::addColumn<int>("limitMegabytes");
    // Bytes already in the first file: added to (limit - one line) when
    // relativeToLimit, so that 0 makes the file exactly the limit after a line.
    QTest::addColumn<qint64>("existing");
    QTest::addColumn<bool>("relativeToLimit");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QStringList>("files"); // one for each line

    const QStringList minutes{
            "2026-12-15 17:20:00.000", "2026-12-15 17:21:00.000", "2026-12-15 17:22:00.000"};
    const QString first = fileName("Roll", "202612151720", 0);
    QTest::newRow("exactly the limit is kept")
            << 1 << 0ll << true << minutes
            << QStringList{first, first, fileName("Roll", "202612151722", 1)};
    const QString second = fileName("Roll", "202612151721", 1);
    QTest::newRow("a byte over the limit rolls")
            << 1 << 1ll << true << minutes << QStringList{first, second, second};
    QTest::newRow("a new day starts at index 0")
            << 1 << 1ll << true
            << QStringList{"2026-12-15 23:58:00.000",
                           "2026-12-15 23:59:00.000",
                           "2026-12-16 00:00:00.000"}
            << QStringList{fileName("Roll", "202612152358", 0),
                           fileName("Roll", "202612152359", 1),
                           fileName("Roll", "202612160000", 0)};
    QTest::newRow("no earlier file")
            << 1 << -1ll << false << QStringList(minutes.mid(0, 2)) << QStringList{first, first};
    QTest::newRow("limit 0 is no limit")
            << 0 << (200ll << 20) << false << QStringList(minutes.mid(0, 2))
            << QStringList{first, first};
    QTest::newRow("limit beyond 4 GiB")
            << 4096 << (5ll << 20) << false << QStringList(minutes.mid(0, 2))
            << QStringList{first, first};
}

void tst_Log4zManager::rollOver()
{
    QFETCH(int, limitMegabytes);
    QFETCH(qint64, existing);
    QFETCH(bool, relativeToLimit);
    QFETCH(QStringList, times);
    QFETCH(QStringList, files);

    const QString folder = TestEnvironment::freshDir("roll");
    auto manager = quietManager(folder + "/main");
    const int id = manager->createLogger("Roll");
    manager->setLoggerPath(id, folder.toUtf8().constData());
    manager->setLoggerDisplay(id, false);
    manager->setLoggerFileLine(id, false);
    manager->setLoggerLimitsize(id, unsigned(limitMegabytes));

    const auto text = [](int line) {
        return QByteArray("roll-line-") + QByteArray::number(line);
    };
    LogData *probe = manager->makeLogData(id, LOG_LEVEL_INFO);
    const qint64 lineLength = probe->contentLen + text(0).size() + 2;
    manager->freeLogData(probe);

    qint64 existingBytes = 0;
    if (existing >= 0) {
        existingBytes = relativeToLimit ? (qint64(limitMegabytes) << 20) - lineLength + existing
                                        : existing;
        QFile file(folder + '/' + files.first());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(existingBytes));
    }

    setLocalTime(at(times.first()));
    QVERIFY(startAndWait(*manager));
    for (int line = 0; line < times.size(); ++line) {
        setLocalTime(at(times[line]));
        logLine(*manager, id, LOG_LEVEL_INFO, text(line));
    }
    QVERIFY(manager->stop());

    QStringList expected = files;
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(logFiles(folder), expected);
    for (const QString &name : expected) {
        // An existing file is continued after its own bytes.
        const qint64 before = name == files.first() ? existingBytes : 0;
        QByteArray written;
        for (int line = 0; line < files.size(); ++line) {
            if (files[line] == name)
                written += text(line) + "\r\n";
        }
        const QByteArray content = readFrom(folder + '/' + name, before);
        QCOMPARE(QFileInfo(folder + '/' + name).size(), before + content.size());
        QCOMPARE(content.size(), int(written.count("\r\n") * lineLength));
        for (const QByteArray &line : written.split('\n')) {
            if (!line.isEmpty())
                QVERIFY2(content.contains(line + '\n'), qPrintable(name + ": " + line));
        }
    }
}

void tst_Log4zManager::reserveTime_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QList<int>>("remaining");

    // A file a day at noon, kept three and a half days.
    QTest::newRow("seven remembered: none deleted") << 8 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("eight remembered: older deleted") << 9 << QList<int>{6, 7, 8, 9};
}

void tst_Log4zManager::reserveTime()
{
    QFETCH(int, days);
    QFETCH(QList<int>, remaining);

    const QString folder = TestEnvironment::freshDir("reserve");
    const QString earlierRun = TestEnvironment::writeFile(
            folder + '/' + fileName("Keep", "202601010000", 0), "old\r\n");
    auto manager = quietManager(folder + "/main");
    const int id = manager->createLogger("Keep");
    manager->setLoggerPath(id, folder.toUtf8().constData());
    manager->setLoggerDisplay(id, false);
    manager->setLoggerReserveTime(id, 3 * 86400 + 43200);

    const QDate first(2026, 12, 1);
    setLocalTime(QDateTime(first, QTime(12, 0)));
    QVERIFY(startAndWait(*manager));
    for (int day = 0; day < days; ++day) {
        const QDate date = first.addDays(day);
        setLocalTime(QDateTime(date, QTime(12, 0)));
        logLine(*manager, id, LOG_LEVEL_INFO, "kept?");
        // The writer remembers each file with the time it opened it.
        QTRY_VERIFY(QFileInfo::exists(folder + '/'
                                      + fileName("Keep", date.toString("yyyyMMdd") + "1200", 0)));
    }
    QVERIFY(manager->stop());

    QStringList expected{QFileInfo(earlierRun).fileName()}; // never ours to delete
    for (int day : remaining)
        expected << fileName("Keep", first.addDays(day - 1).toString("yyyyMMdd") + "1200", 0);
    expected.sort();
    QCOMPARE(logFiles(folder), expected);
}

void tst_Log4zManager::monthFolder()
{
    const QString folder = TestEnvironment::freshDir("month");
    auto manager = quietManager(folder + "/engine\\logs"); // a backslash counts as a slash
    manager->setLoggerMonthdir(LOG4Z_MAIN_LOGGER_ID, true);
    QVERIFY(startAndWait(*manager));
    QVERIFY(manager->stop());

    const QString month = folder + "/engine/logs/2026_12";
    QCOMPARE(logFiles(month), QStringList{fileName("Main", "202612151720", 0)});
    // Created level by level, readable by others but writable by us alone.
    const mode_t mask = umask(0);
    umask(mask);
    for (const QString &created : {folder + "/engine", folder + "/engine/logs", month}) {
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(created).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0755 & ~mask);
    }
}

void tst_Log4zManager::queuedChanges_data()
{
    QTest::addColumn<bool>("disable");
    QTest::newRow("level raised") << false;
    QTest::newRow("logger disabled") << true;
}

void tst_Log4zManager::queuedChanges()
{
    QFETCH(bool, disable);

    const QString folder = TestEnvironment::freshDir("queued");
    auto manager = quietManager(folder);
    QVERIFY(startAndWait(*manager));
    const QString file = folder + '/' + fileName("Main", "202612151720", 0);
    QTRY_VERIFY(QFileInfo::exists(file));

    constexpr int kQueued = 2000;
    for (int line = 0; line < kQueued; ++line)
        logFormat(manager.get(), 0, LOG_LEVEL_INFO, nullptr, 0, "queued-%d", line);
    if (disable)
        manager->enableLogger(LOG4Z_MAIN_LOGGER_ID, false);
    else
        manager->setLoggerLevel(LOG4Z_MAIN_LOGGER_ID, LOG_LEVEL_ERROR);

    // The change lands after the lines queued before it.
    QTRY_VERIFY(!manager->prePushLog(LOG4Z_MAIN_LOGGER_ID, LOG_LEVEL_INFO));
    QCOMPARE(manager->isLoggerEnable(LOG4Z_MAIN_LOGGER_ID), !disable);
    QCOMPARE(manager->prePushLog(LOG4Z_MAIN_LOGGER_ID, LOG_LEVEL_ERROR), !disable);
    QTRY_VERIFY(!isOpenInProcess(file)); // closed after the change, once idle
    QCOMPARE(countLines(readLines(file), "queued-"), kQueued);
    QVERIFY(manager->stop());
}

void tst_Log4zManager::lastChangeWins_data()
{
    QTest::addColumn<bool>("disable");
    QTest::newRow("disabled, then enabled") << true;
    QTest::newRow("level raised, then lowered") << false;
}

void tst_Log4zManager::lastChangeWins()
{
    QFETCH(bool, disable);

    const QString folder = TestEnvironment::freshDir("lastchange");
    auto manager = quietManager(folder);
    QVERIFY(startAndWait(*manager));
    if (disable) {
        manager->enableLogger(LOG4Z_MAIN_LOGGER_ID, false);
        manager->enableLogger(LOG4Z_MAIN_LOGGER_ID, true);
    } else {
        manager->setLoggerLevel(LOG4Z_MAIN_LOGGER_ID, LOG_LEVEL_ERROR);
        manager->setLoggerLevel(LOG4Z_MAIN_LOGGER_ID, LOG_LEVEL_DEBUG);
    }
    // Until the writer has caught up, the older change may still hold lines
    // back; once it has, the last call's state must stand.
    const QString file = folder + '/' + fileName("Main", "202612151720", 0);
    const auto probeWritten = [&] {
        logLine(*manager, 0, LOG_LEVEL_INFO, "probe");
        return countLines(readLines(file), "probe") > 0;
    };
    QVERIFY(QTest::qWaitFor(probeWritten));
    QVERIFY(manager->stop());
}

void tst_Log4zManager::unwritableFolderTurnsFileOutputOff()
{
    const QString folder = TestEnvironment::freshDir("unwritable");
    const QString blocker = TestEnvironment::writeFile(folder + "/blocker", "a file, not a folder");
    auto manager = quietManager(blocker + "/sdklog");

    StdoutCapture capture;
    const bool started = startAndWait(*manager);
    for (int line = 0; line < 3; ++line)
        logLine(*manager, 0, LOG_LEVEL_INFO, "nowhere to go");
    // Written out before stop() prints its own message.
    const bool drained = QTest::qWaitFor(
            [&] { return manager->getStatusPoppedRecords() == manager->getStatusPushedRecords(); });
    const bool stopped = manager->stop();
    const QByteArray console = capture.finish();
    QVERIFY(started);
    QVERIFY(drained);
    QVERIFY(stopped);

    const QByteArray path = (blocker + "/sdklog/" + fileName("Main", "202612151720", 0)).toUtf8();
    const QByteArray banner = "!!!!!!!!!!!!!!!!!!!!!!!!!! \r\n";
    QCOMPARE(console.count("log4z: can not open log file"), 1);
    QVERIFY2(console.contains(banner + "log4z: can not open log file " + path + ". \r\n" + banner),
             console);
    // The first line found no file; from then on file output is off and the
    // lines count as written.
    QCOMPARE(manager->getStatusPoppedRecords(), manager->getStatusPushedRecords());
    QCOMPARE(manager->getStatusWrittenRecords(), manager->getStatusPushedRecords() - 1);
    QVERIFY(!QFileInfo::exists(blocker + "/sdklog"));
}

void tst_Log4zManager::admissionDelay_data()
{
    QTest::addColumn<qulonglong>("queued");
    QTest::addColumn<int>("delay");

    QTest::newRow("empty") << 0ull << 0;
    QTest::newRow("20,000") << 20000ull << 0;
    QTest::newRow("20,199") << 20199ull << 0;
    QTest::newRow("20,200") << 20200ull << 1;
    QTest::newRow("30,000") << 30000ull << 50;
    QTest::newRow("39,999") << 39999ull << 99;
    QTest::newRow("40,000") << 40000ull << 100;
    QTest::newRow("a million") << 1000000ull << 100;
}

void tst_Log4zManager::admissionDelay()
{
    QFETCH(qulonglong, queued);
    QFETCH(int, delay);
    QCOMPARE(LogerManager::admissionDelayMs(std::size_t(queued)), delay);
}

void tst_Log4zManager::setterRules()
{
    LogerManager manager(&Log4zTest::clock);
    for (int id : {-1, 1, 19, 20}) {
        QVERIFY(!manager.enableLogger(id, true));
        QVERIFY(!manager.setLoggerName(id, "x"));
        QVERIFY(!manager.setLoggerPath(id, "/tmp"));
        QVERIFY(!manager.setLoggerLevel(id, 0));
        QVERIFY(!manager.setLoggerFileLine(id, true));
        QVERIFY(!manager.setLoggerDisplay(id, true));
        QVERIFY(!manager.setLoggerOutFile(id, true));
        QVERIFY(!manager.setLoggerLimitsize(id, 1));
        QVERIFY(!manager.setLoggerMonthdir(id, true));
        QVERIFY(!manager.setLoggerReserveTime(id, 1));
        QVERIFY(!manager.isLoggerEnable(id));
    }
    QVERIFY(!manager.setLoggerName(0, nullptr));
    QVERIFY(!manager.setLoggerName(0, ""));
    QVERIFY(!manager.setLoggerPath(0, nullptr));
    QVERIFY(!manager.setLoggerPath(0, ""));
    const std::string longest(LOG4Z_LOG_BUF_SIZE - 1, 'n');
    QVERIFY(manager.setLoggerName(0, longest.c_str()));
    QVERIFY(!manager.setLoggerName(0, (longest + 'n').c_str()));
    QVERIFY(manager.setAutoUpdate(-5));

    // Not running: lines are refused and their records released.
    QVERIFY(!manager.prePushLog(0, LOG_LEVEL_FATAL));
    QVERIFY(!manager.pushLog(manager.makeLogData(0, LOG_LEVEL_FATAL), __FILE__, __LINE__));
    QVERIFY(!manager.pushLog(manager.makeLogData(7, LOG_LEVEL_FATAL), __FILE__, __LINE__));
    QCOMPARE(manager.getStatusPushedRecords(), 0ull);
    QVERIFY(!manager.stop());

    QCOMPARE(manager.getStatusActiveLoggers(), 1u);
    QCOMPARE(manager.createLogger("Net"), 1);
    QCOMPARE(manager.getStatusActiveLoggers(), 2u);
    QVERIFY(manager.enableLogger(0, false)); // at once while not running
    QVERIFY(!manager.isLoggerEnable(0));
    QCOMPARE(manager.getStatusActiveLoggers(), 1u);

    // A second start is refused while the first one runs.
    manager.setLoggerDisplay(1, false);
    manager.setLoggerOutFile(1, false);
    manager.start();
    QVERIFY(QTest::qWaitFor([&] { return manager.prePushLog(1, LOG_LEVEL_FATAL); }));
    StdoutCapture capture;
    const bool again = manager.start();
    const QByteArray console = capture.finish();
    QVERIFY(!again);
    QCOMPARE(console, QByteArray("log4z already start \r\n"));
    QVERIFY(manager.stop());
    QVERIFY(!manager.isLoggerEnable(1)); // stopping disables every logger
}

void tst_Log4zManager::createLogger()
{
    StdoutCapture capture;
    LogerManager manager(&Log4zTest::clock);
    const int missing = manager.createLogger(nullptr);
    const int trimmed = manager.createLogger("\xEF\xBB\xBF \tNet\r\n");
    const int again = manager.createLogger("Net");
    const int main = manager.createLogger(" Main ");
    const int found = manager.findLogger("Net");
    const int untrimmedLookup = manager.findLogger(" Net");
    QList<int> ids;
    for (int logger = 2; logger < LOG4Z_LOGGER_MAX; ++logger)
        ids << manager.createLogger(QByteArray("L" + QByteArray::number(logger)).constData());
    const int twentyFirst = manager.createLogger("Overflow");
    const QByteArray console = capture.finish();

    QCOMPARE(missing, -1);
    QCOMPARE(trimmed, 1);
    QCOMPARE(again, 1);
    QCOMPARE(main, 0);
    QCOMPARE(found, 1);
    QCOMPARE(untrimmedLookup, -1);
    QCOMPARE(ids.first(), 2);
    QCOMPARE(ids.last(), LOG4Z_LOGGER_MAX - 1);
    QCOMPARE(twentyFirst, -1);
    QCOMPARE(manager.findLogger("Overflow"), -1);
    QCOMPARE(manager.getStatusActiveLoggers(), unsigned(LOG4Z_LOGGER_MAX));
    QCOMPARE(console,
             QByteArray("log4z: CreateLogger can not create|writeover, because loggerid need < "
                        "LOGGER_MAX! \r\n"));
}

void tst_Log4zManager::colours_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("sequence");

    QTest::newRow("trace") << 0 << QByteArray();
    QTest::newRow("debug") << 1 << QByteArray();
    QTest::newRow("info") << 2 << QByteArray("\033[34m\033[1m");
    QTest::newRow("warn") << 3 << QByteArray("\033[33m");
    QTest::newRow("error") << 4 << QByteArray("\033[31m");
    QTest::newRow("alarm") << 5 << QByteArray("\033[32m");
    QTest::newRow("fatal") << 6 << QByteArray("\033[35m");
}

void tst_Log4zManager::colours()
{
    QFETCH(int, level);
    QFETCH(QByteArray, sequence);

    const QByteArray reset = "\033[0m";
    StdoutCapture capture(StdoutCapture::Target::Terminal);
    LogerManager manager(&Log4zTest::clock); // sees the terminal
    manager.setLoggerOutFile(0, false);
    manager.setLoggerLevel(0, LOG_LEVEL_TRACE);
    const bool started = startAndWait(manager);
    LogData *record = manager.makeLogData(0, level);
    const QByteArray line = QByteArray(record->content, record->contentLen) + "shown\r\n";
    manager.freeLogData(record);
    logLine(manager, 0, level, "shown");
    manager.stop();
    const QByteArray console = capture.finish();

    QVERIFY(started);
    QVERIFY2(console.contains(sequence + line), console);
    QCOMPARE(console.contains(line + reset), !sequence.isEmpty());
    QVERIFY(console.contains("\033[35mlog4z stopping \r\n" + reset));
}

QTEST_GUILESS_MAIN(tst_Log4zManager)
#include "tst_log4zmanager.moc"
