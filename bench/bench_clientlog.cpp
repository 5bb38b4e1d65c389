// Run by hand: see README. Client log throughput from four threads, plain and
// encrypted, beside a bare buffered write of the same line bytes.
#include "mainfunctions.h"
#include "utils/clientlog/encryptor.h"
#include "utils/clientlog/logbridge.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr int kLinesPerThread = 20000;

// The logging threads need an application object; the log goes to a
// temporary data folder.
QTemporaryDir &dataHome()
{
    static QTemporaryDir dir;
    return dir;
}

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "classdesk_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        qputenv("XDG_DATA_HOME", dataHome().path().toUtf8());
        auto *created = new QCoreApplication(argc, argv);
        QCoreApplication::setApplicationName("classdesk");
        Encryptor::createInstance();
        Encryptor::instance()->setKey(QByteArray::fromHex("8d2c4f0e9a6b13577c1e2d3f4a5b6c7d"));
        Encryptor::instance()->init();
        return created;
    }();
    Q_UNUSED(app)
}

// Runs one client log with "app.ini" asking for plain or encrypted lines,
// putting the installation's own "app.ini" back afterwards.
class BenchLog
{
public:
    explicit BenchLog(bool encrypted)
        : m_appIni(StandardPath::getResourcePath() + "/app.ini")
    {
        if (m_appIni.open(QIODevice::ReadOnly))
            m_savedAppIni = m_appIni.readAll();
        m_appIni.close();
        m_hadAppIni = m_appIni.exists();
        const QJsonObject config{{getEnvStr(), "test"}, {getFileLevelStr(), encrypted ? "0" : "1"}};
        writeAppIni(QJsonDocument(config).toJson());
        m_previousHandler = qInstallMessageHandler(&qDebugMessageOutput);
        LogBridge::createInstance();
        LogBridge::instance()->init();
    }

    ~BenchLog()
    {
        LogBridge::instance()->uninit();
        LogBridge::destroyInstance();
        qInstallMessageHandler(m_previousHandler);
        if (m_hadAppIni)
            writeAppIni(m_savedAppIni);
        else
            m_appIni.remove();
    }

    // Returns once the log thread has written everything logged so far.
    void drain()
    {
        QMetaObject::invokeMethod(
                LogBridge::instance(), [] {}, Qt::BlockingQueuedConnection);
    }

private:
    void writeAppIni(const QByteArray &content)
    {
        if (m_appIni.open(QIODevice::WriteOnly | QIODevice::Truncate))
            m_appIni.write(content);
        m_appIni.close();
    }

    QFile m_appIni;
    QByteArray m_savedAppIni;
    bool m_hadAppIni = false;
    QtMessageHandler m_previousHandler = nullptr;
};

void logFromFourThreads()
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < kLinesPerThread; ++i)
                qWarning(
                        "ClassBoard::onStreamAdded userId=2048 streamId=s_2048_main quality=2 n=%d",
                        i);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
}

void BM_ClientLogFourThreads(benchmark::State &state)
{
    ensureApplication();
    BenchLog log(state.range(0) != 0);
    for (auto _ : state) {
        logFromFourThreads();
        log.drain();
    }
    state.SetItemsProcessed(state.iterations() * kThreads * kLinesPerThread);
    state.SetLabel(state.range(0) != 0 ? "encrypted" : "plain");
}
BENCHMARK(BM_ClientLogFourThreads)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same line bytes through one buffered file, nothing else.
void BM_BufferedFileWriteBaseline(benchmark::State &state)
{
    ensureApplication();
    const QByteArray line
            = "[WARNING][2026-12-15T17:20:05][bench_clientlog.cpp 97][140234567890112]"
              "ClassBoard::onStreamAdded userId=2048 streamId=s_2048_main quality=2 "
              "n=12345\n";
    QFile file(dataHome().path() + "/baseline.txt");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        state.SkipWithError("cannot open the baseline file");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kThreads * kLinesPerThread; ++i)
            file.write(line);
        file.flush();
    }
    state.SetItemsProcessed(state.iterations() * kThreads * kLinesPerThread);
}
BENCHMARK(BM_BufferedFileWriteBaseline)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
