// From SIGTERM to the end of the process: the client in three states (its
// start page with no server to load it from, its start page loaded from the
// local class server, and in a class on that server; the last two both at
// once and settled after, the class also once its chat page loaded), beside
// the floors (exitfloor): a bare widgets window, a bare web view with the
// start page loaded, and bare web views holding the pages of the settled
// class as the client holds them, without and with the chat page. Each is
// started afresh for every sample; prints the median, the fastest and the
// slowest of each. "--idle" measures an idle class's processor time,
// "--memory" the memory of each of those processes and the processes under
// them, "--join" the time from a first start to the class room. Run by hand
// (see README.md).

#include "classserverrun.h"
#include "loadaverage.h"
#include "processtree.h"
#include "programrun.h"
#include "testenvironment.h"

#include <mediacore.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

constexpr int kSamples = 7;
constexpr int kBoundMs = ProgramRun::kRunBoundMs;

QJsonObject seed()
{
    return {{"users",
             QJsonArray{QJsonObject{{"id", "1001"},
                                    {"login", "teacher"},
                                    {"password", "pw-t"},
                                    {"name", "Ms Lin"},
                                    {"role", "teacher"}}}},
            {"classes",
             QJsonArray{QJsonObject{{"id", "3001"},
                                    {"title", "Exit"},
                                    {"teacher", "1001"},
                                    {"students", QJsonArray{}}}}}};
}

// Milliseconds from the signal to the end of the process; -1 when it did not
// end normally within the bound.
double terminate(QProcess &process)
{
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!ProgramRun::finished(&process, kBoundMs) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

void print(const char *name, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    if (samples.empty() || samples.front() < 0) {
        std::printf("%-40s failed\n", name);
        return;
    }
    std::printf("%-40s median %7.1f ms  fastest %7.1f ms  slowest %7.1f ms\n",
                name,
                samples[samples.size() / 2],
                samples.front(),
                samples.back());
    std::fflush(stdout);
}

// Whether the process took under a quarter of a core over half a second: done
// with what its last step started (a class room still being built holds the
// GUI thread, and the signal waits for it). A class publishing a camera and a
// microphone keeps taking its media's share: pinned to two cores beside a
// busy machine (load 60-90) it took 11-12 % of a core over 20 s and 8-14 % in
// each half second once in its room, while entering it took 90-120 % for
// about 2.5 s. A tenth of a core was within that steady share, and such a
// class seldom or never counted as settled; a quarter lies well between the
// two.
bool settled(qint64 pid)
{
    constexpr int kWindowMs = 500;
    constexpr int kCoreParts = 4;
    const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
    const qint64 before = ticksOf(stat);
    QTest::qWait(kWindowMs);
    const qint64 ticksInWindow = ::sysconf(_SC_CLK_TCK) * kWindowMs / 1000;
    return (ticksOf(stat) - before) * kCoreParts < ticksInWindow;
}

enum class Moment { AtMarker, Settled };

// A client started with the arguments, once its log shows the marker (and,
// for Moment::Settled, once it is settled after it).
std::vector<double> clientSamples(const QString &program,
                                  const std::function<QStringList()> &arguments,
                                  const QString &marker,
                                  Moment moment = Moment::AtMarker)
{
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
        const auto run = ProgramRun::inFreshHome(program);
        QProcess *client = run->start(arguments());
        if (!QTest::qWaitFor([&] { return run->clientLog().contains(marker); }, kBoundMs)) {
            std::fprintf(stderr, "the client never logged \"%s\"\n", qPrintable(marker));
            return {-1};
        }
        if (moment == Moment::Settled
            && !QTest::qWaitFor([&] { return settled(client->processId()); }, kBoundMs)) {
            std::fprintf(stderr, "the client never settled\n");
            return {-1};
        }
        samples.push_back(terminate(*client));
    }
    return samples;
}

// Processor time of a process and of each of its threads (by name), in clock
// ticks, with each thread's voluntary and forced switches: its wake-ups.
struct Usage
{
    qint64 ticks = 0;
    QMap<QString, qint64> wakeUps;
    QMap<QString, qint64> threadTicks;
};

Usage usageOf(qint64 pid)
{
    Usage usage;
    usage.ticks = ticksOf(QStringLiteral("/proc/%1/stat").arg(pid));
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString status
                = QString::fromLatin1(TestEnvironment::readFile(tasks + '/' + task + "/status"));
        const QString name = status.section('\n', 0, 0).section('\t', 1);
        qint64 switches = 0;
        for (const QString &line : status.split('\n')) {
            if (line.contains(QLatin1String("ctxt_switches:")))
                switches += line.section('\t', 1).toLongLong();
        }
        usage.wakeUps[name] += switches;
        usage.threadTicks[name] += ticksOf(tasks + '/' + task + "/stat");
    }
    return usage;
}

// How long the idle client is watched: CLASSDESK_BENCH_SECONDS, else a minute.
int idleSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("CLASSDESK_BENCH_SECONDS");
    return seconds > 0 ? seconds : 60;
}

// A client in a class with nothing to do: its processor share over the
// watched time and the threads that woke most. Unless it publishes, its
// machine has no camera and no microphone, so that nothing is captured.
void idleInClass(const QString &program,
                 const std::function<QStringList()> &arguments,
                 bool publishing)
{
    const auto run = ProgramRun::inFreshHome(program);
    if (!publishing)
        run->setEnvironment("CLASSDESK_GENERATED_DEVICES", "none");
    QProcess *client = run->start(arguments());
    if (!QTest::qWaitFor(
                [&] { return run->clientLog().contains("channellog:control loginResponse"); },
                kBoundMs)) {
        std::printf("idle in a class: the client did not enter\n");
        return;
    }
    std::fprintf(stderr, "idle client: pid %lld\n", client->processId());
    QTest::qWait(10000); // the entry's own work settles
    const Usage before = usageOf(client->processId());
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(idleSeconds() * 1000);
    const Usage after = usageOf(client->processId());
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("idle in a class, %s, %.0f s: %.2f %% of one core\n",
                publishing ? "publishing camera and microphone" : "nothing published",
                seconds,
                100.0 * double(after.ticks - before.ticks) / double(sysconf(_SC_CLK_TCK))
                        / seconds);
    QList<QPair<qint64, QString>> wakers;
    for (auto it = after.wakeUps.cbegin(); it != after.wakeUps.cend(); ++it)
        wakers.append({it.value() - before.wakeUps.value(it.key()), it.key()});
    std::sort(wakers.begin(), wakers.end(), std::greater<>());
    for (int i = 0; i < std::min(12, int(wakers.size())); ++i) {
        const QString &name = wakers.at(i).second;
        const qint64 ticks = after.threadTicks.value(name) - before.threadTicks.value(name);
        std::printf("  %-20s %6.1f wake-ups/s  %5.2f %%\n",
                    qPrintable(name),
                    double(wakers.at(i).first) / seconds,
                    100.0 * double(ticks) / double(sysconf(_SC_CLK_TCK)) / seconds);
    }
    std::fflush(stdout);
    terminate(*client);
}

// A process's proportional share of memory (PSS) and its anonymous and
// file-backed parts, and the memory no other process maps (what ending the
// process frees), in KiB, as /proc/PID/smaps_rollup gives them. The file
// part depends on how many processes of the machine map the same libraries.
struct Memory
{
    qint64 pss = 0;
    qint64 anonymous = 0;
    qint64 files = 0;
    qint64 own = 0;
};

Memory memoryOf(qint64 pid)
{
    Memory memory;
    const QString rollup = QString::fromLatin1(
            TestEnvironment::readFile(QStringLiteral("/proc/%1/smaps_rollup").arg(pid)));
    for (const QString &line : rollup.split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 2)
            continue;
        const qint64 kib = fields.at(1).toLongLong();
        if (fields.at(0) == QLatin1String("Pss:"))
            memory.pss = kib;
        else if (fields.at(0) == QLatin1String("Pss_Anon:"))
            memory.anonymous = kib;
        else if (fields.at(0) == QLatin1String("Pss_File:"))
            memory.files = kib;
        else if (fields.at(0) == QLatin1String("Private_Clean:")
                 || fields.at(0) == QLatin1String("Private_Dirty:"))
            memory.own += kib;
    }
    return memory;
}

// The role a web engine process was started in ("zygote", "gpu-process",
// "utility"); empty for other processes.
QString webProcessRole(qint64 pid)
{
    const QList<QByteArray> arguments
            = TestEnvironment::readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
    for (const QByteArray &argument : arguments) {
        if (argument.startsWith("--type="))
            return QString::fromLatin1(argument.mid(7));
    }
    return {};
}

// A process's name, with its role after it for a web engine process: a
// renderer is forked from a zygote and keeps the zygote's arguments.
QString processName(qint64 pid)
{
    const QString command = QString::fromLatin1(TestEnvironment::readFile(
                                                        QStringLiteral("/proc/%1/comm").arg(pid)))
                                    .trimmed();
    const QString role = webProcessRole(pid);
    if (role.isEmpty())
        return command;
    const qint64 parent = QString::fromLatin1(TestEnvironment::readFile(
                                                      QStringLiteral("/proc/%1/stat").arg(pid)))
                                  .section(')', 1)
                                  .split(' ', Qt::SkipEmptyParts)
                                  .value(1)
                                  .toLongLong();
    const bool renderer
            = role == QLatin1String("zygote") && webProcessRole(parent) == QLatin1String("zygote");
    return command + ' ' + (renderer ? QStringLiteral("renderer") : role);
}

// Each process of the tree: its name, its PSS and its parts; then the sum.
void printMemory(const char *name, qint64 pid)
{
    Memory total;
    std::printf("%s (PSS, MiB: whole = anonymous + files; its own)\n", name);
    for (const qint64 member : processTree(pid)) {
        const Memory memory = memoryOf(member);
        const QString command = processName(member);
        std::printf("  %-30s %7.1f = %7.1f + %6.1f; %6.1f\n",
                    qPrintable(command),
                    memory.pss / 1024.0,
                    memory.anonymous / 1024.0,
                    memory.files / 1024.0,
                    memory.own / 1024.0);
        total.pss += memory.pss;
        total.anonymous += memory.anonymous;
        total.files += memory.files;
        total.own += memory.own;
    }
    std::printf("  %-30s %7.1f = %7.1f + %6.1f; %6.1f\n",
                "all",
                total.pss / 1024.0,
                total.anonymous / 1024.0,
                total.files / 1024.0,
                total.own / 1024.0);
    std::fflush(stdout);
}

// Whether the user of a fresh home passed today's device test, or joining
// a class offers it (its window and page stay open until the user closes it).
enum class DeviceTest { Offered, PassedToday };

// The client's memory once it has settled after the marker, in a fresh
// home; the camera and microphone are the generated ones.
void clientMemory(const char *name,
                  const QString &program,
                  const QStringList &arguments,
                  const QString &marker,
                  DeviceTest deviceTest = DeviceTest::Offered)
{
    const auto run = ProgramRun::inFreshHome(program);
    if (deviceTest == DeviceTest::PassedToday)
        run->passTodaysDeviceTest();
    QProcess *client = run->start(arguments);
    if (!QTest::qWaitFor([&] { return run->clientLog().contains(marker); }, kBoundMs)) {
        std::printf("%s: the client never logged \"%s\"\n", name, qPrintable(marker));
        return;
    }
    QTest::qWait(10000);
    printMemory(name, client->processId());
    terminate(*client);
}

void floorMemory(const char *name, const QStringList &arguments)
{
    QProcess floor;
    floor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    floor.start(QStringLiteral(CLASSDESK_EXITFLOOR_PATH), arguments);
    if (!QTest::qWaitFor([&] { return floor.readAll().contains("ready"); }, kBoundMs)) {
        std::fprintf(stderr, "the floor program never got ready\n");
        return;
    }
    QTest::qWait(5000);
    printMemory(name, floor.processId());
    terminate(floor);
}

// From the start of the process to the class room's log-in answer, each
// start in a fresh home: a user's first start, which takes GStreamer's
// plug-in registry from the installation.
std::vector<double> joinSamples(const QString &program,
                                const std::function<QStringList()> &arguments)
{
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
        const auto run = ProgramRun::inFreshHome(program);
        QElapsedTimer clock;
        clock.start();
        QProcess *client = run->start(arguments());
        if (!QTest::qWaitFor(
                    [&] { return run->clientLog().contains("channellog:control loginResponse"); },
                    kBoundMs)) {
            std::fprintf(stderr, "the client did not enter the class\n");
            return {-1};
        }
        samples.push_back(clock.nsecsElapsed() / 1e6);
        terminate(*client);
    }
    return samples;
}

std::vector<double> floorSamples(const QStringList &arguments)
{
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
        QProcess floor;
        floor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        floor.start(QStringLiteral(CLASSDESK_EXITFLOOR_PATH), arguments);
        if (!QTest::qWaitFor([&] { return floor.readAll().contains("ready"); }, kBoundMs)) {
            std::fprintf(stderr, "the floor program never got ready\n");
            return {-1};
        }
        samples.push_back(terminate(floor));
    }
    return samples;
}

} // namespace

int main(int argc, char **argv)
{
    // Laid out as a test's output folder: the program is copied beside this
    // one, and reads its "app.ini" from the Resources folder next to it.
    qputenv("CLASSDESK_TEST_ROOT",
            QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + "/..")
                    .toLocal8Bit());
    qputenv("CLASSDESK_PROGRAM", CLASSDESK_PROGRAM_PATH);
    qputenv("CLASSDESK_CRASHREPORTER", CLASSDESK_CRASHREPORTER_PATH);
    // CLASSDESK_CLASSSERVER names another server program to compare.
    if (qEnvironmentVariableIsEmpty("CLASSDESK_CLASSSERVER"))
        qputenv("CLASSDESK_CLASSSERVER", CLASSDESK_CLASSSERVER_PATH);
    QCoreApplication application(argc, argv);
    qRegisterMetaType<QProcess::ExitStatus>();
    const QString program = ProgramRun::installForRun();
    ClassServerRun server;
    if (!server.start(seed())) {
        std::fprintf(stderr, "the class server did not start\n");
        return 1;
    }
    const QString pageLoaded = QStringLiteral("SchedulePage::webViewLoadFinished");
    QJsonObject base = ProgramRun::installation("web", server.baseUrl(), false);
    base.insert("streamService", "zego");
    base.insert("language", "en");
    const auto inClass = [&server] {
        return QStringList{server.launchLink(server.logIn("teacher", "pw-t"))};
    };
    if (application.arguments().contains(QStringLiteral("--idle"))) {
        ProgramRun::writeAppIni(server.clientAppIni(base));
        std::printf("idle in a class, offscreen; load %s\n", qPrintable(loadAverage()));
        // "--idle quiet" or "--idle publishing" measures one of the two.
        const QStringList given = application.arguments();
        if (!given.contains(QStringLiteral("publishing")))
            idleInClass(program, inClass, false);
        if (!given.contains(QStringLiteral("quiet")))
            idleInClass(program, inClass, true);
        ProgramRun::removeAppIni();
        std::printf("load %s\n", qPrintable(loadAverage()));
        return 0;
    }

    if (application.arguments().contains(QStringLiteral("--memory"))) {
        std::printf("memory, offscreen; load %s\n", qPrintable(loadAverage()));
        floorMemory("bare widgets window", {"widgets"});
        floorMemory("bare web view, page loaded", {"webview", server.baseUrl() + "/"});
        ProgramRun::writeAppIni(server.clientAppIni(base));
        clientMemory("client, start page loaded", program, {}, pageLoaded);
        clientMemory("client, in a class, publishing",
                     program,
                     inClass(),
                     QStringLiteral("channellog:control loginResponse"));
        clientMemory("the same, today's device test passed",
                     program,
                     inClass(),
                     QStringLiteral("channellog:control loginResponse"),
                     DeviceTest::PassedToday);
        ProgramRun::removeAppIni();
        std::printf("load %s\n", qPrintable(loadAverage()));
        return 0;
    }
    if (application.arguments().contains(QStringLiteral("--join"))) {
        // As its installation does, once: each first start copies it.
        if (QProcess::execute(program,
                              {"--build-media-registry",
                               TestEnvironment::resourcesDir() + '/' + MediaCore::RegistryFileName})
            != 0) {
            std::fprintf(stderr, "the media plug-in registry was not made\n");
            return 1;
        }
        ProgramRun::writeAppIni(server.clientAppIni(base));
        std::printf("start to the class room, first starts, offscreen; load %s\n",
                    qPrintable(loadAverage()));
        print("client, launch link to the class room", joinSamples(program, inClass));
        ProgramRun::removeAppIni();
        std::printf("load %s\n", qPrintable(loadAverage()));
        return 0;
    }

    std::printf("SIGTERM to exit, %d runs each, offscreen; load %s\n",
                kSamples,
                qPrintable(loadAverage()));
    print("bare widgets window", floorSamples({"widgets"}));
    print("bare web view, the start page", floorSamples({"webview", server.baseUrl() + "/"}));
    // The pages a class holds once settled, each as the client holds it:
    // the start page's bridge under the class room, the cloud box's page
    // let go until the box first shows, and the device test that joining
    // offers; the chat page comes about two seconds after the entry.
    const QStringList classPages{"hidden:" + server.baseUrl() + "/pages/bridge",
                                 "released:" + server.baseUrl() + "/cloudbox",
                                 QUrl::fromLocalFile(CLASSDESK_DEVICETEST_PAGE_PATH).toString()
                                         + "?lang=en"};
    const QString chatPage = "hidden:" + server.baseUrl() + "/pages/chat?pcnewarch=1";
    std::printf("(the class's pages: its start page hidden, the cloud box's released, the "
                "device test's shown; the chat page hidden)\n");
    print("bare web views, the class's pages", floorSamples(QStringList{"webview"} + classPages));
    print("bare web views, the same and the chat",
          floorSamples(QStringList{"webview"} + classPages + QStringList{chatPage}));

    ProgramRun::writeAppIni(ProgramRun::installation("web", "http://127.0.0.1:1", false));
    // No server to name a start page: the page stays empty.
    print("client, start page, no server",
          clientSamples(
                  program,
                  [] { return QStringList(); },
                  QStringLiteral("SchedulePage::makeStartPageUrl:")));

    ProgramRun::writeAppIni(server.clientAppIni(base));
    print("client, start page loaded",
          clientSamples(
                  program, [] { return QStringList(); }, pageLoaded));
    print("client, start page loaded, settled",
          clientSamples(
                  program, [] { return QStringList(); }, pageLoaded, Moment::Settled));
    const QString entered = QStringLiteral("channellog:control loginResponse");
    print("client, in a class, just entered", clientSamples(program, inClass, entered));
    print("client, in a class, settled", clientSamples(program, inClass, entered, Moment::Settled));
    print("client, in a class, chat loaded, settled",
          clientSamples(
                  program, inClass, QStringLiteral("chat:pageLoadFinished ok"), Moment::Settled));
    ProgramRun::removeAppIni();
    std::printf("load %s\n", qPrintable(loadAverage()));
    return 0;
}
