// What a class costs on an X display: the teacher and the student, two whole
// clients in the one-to-one demonstration class on the local class server
// and its media room server, entered from launch links, each one's
// processor time over the measure (the program, its GUI thread and its web
// engine's processes), with the class's media (a camera and a microphone
// each) and without (no devices); then the teacher's and one student's in a
// small class of eight students, each a whole client with its media. Beside them the floor: a bare
// widgets window showing a 15 fps picture in a 640x360 label. With --busy, as many busy processes
// as this process may use cores run beside each measure. Pin it to cores with taskset; the clients
// draw as the environment says (QT_QUICK_BACKEND, CLASSDESK_RENDERING pass through to them).
//
// classdesk_bench_classdisplay [seconds] [--busy]   (default 30; needs an X
// display without a window manager, and a D-Bus session for the
// accessibility bus that presses the class's start)

#include "classondisplay.h"
#include "loadaverage.h"
#include "processtree.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPair>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWarmUpMs = 5000;
constexpr int kFloorWidth = 640;
constexpr int kFloorHeight = 360;
constexpr int kFloorFps = 15;
constexpr int kSmallClassStudents = 8;

// --- Processor time ---------------------------------------------------------

// A process's ticks so far: all of it, its first (GUI) thread, and the
// processes under it.
struct Ticks
{
    qint64 process = 0;
    qint64 guiThread = 0;
    QHash<QByteArray, qint64> threadsByName; // the GUI thread apart
    QHash<qint64, qint64> children;

    static Ticks of(qint64 pid)
    {
        Ticks ticks;
        const QString proc = QStringLiteral("/proc/%1").arg(pid);
        ticks.process = ticksOf(proc + "/stat");
        ticks.guiThread = ticksOf(proc + QStringLiteral("/task/%1/stat").arg(pid));
        for (const QString &thread :
             QDir(proc + "/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(proc + "/task/" + thread + "/comm");
            if (thread != QString::number(pid) && name.open(QIODevice::ReadOnly))
                ticks.threadsByName[name.readAll().trimmed()]
                        += ticksOf(proc + "/task/" + thread + "/stat");
        }
        for (qint64 child : processTree(pid).mid(1))
            ticks.children.insert(child, ticksOf(QStringLiteral("/proc/%1/stat").arg(child)));
        return ticks;
    }
};

// The threads of the software OpenGL rasterizer the process started: a
// window composed through emulated OpenGL.
int rasterizerThreads(qint64 pid)
{
    int threads = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks + "/" + thread + "/comm");
        threads += name.open(QIODevice::ReadOnly) && name.readAll().startsWith("llvmpipe") ? 1 : 0;
    }
    return threads;
}

// Percent of one core over the measure: the program, its GUI thread, and
// the processes under it (those that ended meanwhile left out).
void printUse(const char *what, qint64 pid, const Ticks &before, const Ticks &after, double seconds)
{
    const double perCent = 100.0 / (double(sysconf(_SC_CLK_TCK)) * seconds);
    qint64 children = 0;
    for (auto it = after.children.cbegin(); it != after.children.cend(); ++it)
        children += it.value() - before.children.value(it.key(), 0);
    std::printf("  %-22s %5.1f %% of a core, GUI thread %5.1f %%; %d processes under it %5.1f "
                "%%; %d software GL threads\n",
                what,
                double(after.process - before.process) * perCent,
                double(after.guiThread - before.guiThread) * perCent,
                int(after.children.size()),
                double(children) * perCent,
                rasterizerThreads(pid));
    // Where the rest went: the busiest kinds of thread (by name; a kind
    // whose thread ended meanwhile counts less).
    QList<QPair<qint64, QByteArray>> kinds;
    for (auto it = after.threadsByName.cbegin(); it != after.threadsByName.cend(); ++it)
        kinds.append({it.value() - before.threadsByName.value(it.key(), 0), it.key()});
    std::sort(kinds.begin(), kinds.end(), std::greater<>());
    std::printf("   ");
    for (const auto &kind : kinds.mid(0, 5))
        std::printf(" %s %.1f %%", kind.second.constData(), double(kind.first) * perCent);
    std::printf("\n");
}

// Measures the processes over the seconds, the test's events running.
void measure(const QList<QPair<const char *, qint64>> &processes, int seconds)
{
    QList<Ticks> before;
    for (const auto &process : processes)
        before.append(Ticks::of(process.second));
    QElapsedTimer measured;
    measured.start();
    QTest::qWait(seconds * 1000);
    const double elapsed = double(measured.elapsed()) / 1000;
    for (int n = 0; n < processes.size(); ++n)
        printUse(processes.at(n).first,
                 processes.at(n).second,
                 before.at(n),
                 Ticks::of(processes.at(n).second),
                 elapsed);
    std::printf("  load %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);
}

// --- The floor and the busy machine -----------------------------------------

// A bare widgets window: a label showing a new 640x360 picture 15 times a
// second, a ball moving over it.
int showFloorWindow()
{
    QLabel label;
    label.setFixedSize(kFloorWidth, kFloorHeight);
    label.show();
    int frame = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &label, [&] {
        QImage picture(kFloorWidth, kFloorHeight, QImage::Format_RGB32);
        picture.fill(QColor(0, 0, 200));
        QPainter painter(&picture);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPoint(++frame * 8 % kFloorWidth, kFloorHeight / 2), 40, 40);
        painter.end();
        label.setPixmap(QPixmap::fromImage(picture));
    });
    timer.start(1000 / kFloorFps);
    return QApplication::exec();
}

// Keeps a core busy until the bound, should this process not end it first.
int spin(int boundMs)
{
    QElapsedTimer spinning;
    spinning.start();
    volatile quint64 turns = 0;
    while (!spinning.hasExpired(boundMs))
        turns = turns + 1;
    return 0;
}

int usableCores()
{
    cpu_set_t cores;
    return sched_getaffinity(0, sizeof(cores), &cores) == 0 ? CPU_COUNT(&cores) : 1;
}

std::unique_ptr<QProcess> startSelf(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationFilePath(), arguments);
    process->waitForStarted();
    return process;
}

void stop(QProcess *process)
{
    process->kill();
    process->waitForFinished();
}

// --- The class ----------------------------------------------------------------

// The teacher's client and the first student's in a class of that many
// students, with their media or none.
bool measureClass(const char *title, int students, bool media, int seconds)
{
    ClassOnDisplay room(students);
    if (!media)
        room.setEnvironment("CLASSDESK_GENERATED_DEVICES", "none");
    if (!room.start())
        return false;
    QTest::qWait(kWarmUpMs);
    std::printf("%s, %d s:\n", title, seconds);
    measure({{"teacher's client", room.teacher().process->processId()},
             {"Tom's client", room.student().process->processId()}},
            seconds);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.value(0) == "--floor")
        return showFloorWindow();
    if (arguments.value(0) == "--spin")
        return spin(arguments.value(1).toInt());
    const int seconds = qMax(5, arguments.value(0, "30").toInt());
    const int cores = usableCores();
    std::printf("%d cores usable; load %s; QT_QUICK_BACKEND=%s CLASSDESK_RENDERING=%s\n",
                cores,
                qPrintable(loadAverage()),
                qgetenv("QT_QUICK_BACKEND").constData(),
                qgetenv("CLASSDESK_RENDERING").constData());
    // Each busy process ends by itself well after the run's last measure.
    std::vector<std::unique_ptr<QProcess>> busy;
    const int busyBoundMs = 3 * (seconds * 1000 + 3 * ProgramRun::kRunBoundMs);
    for (int n = 0; arguments.contains("--busy") && n < cores; ++n)
        busy.push_back(startSelf({"--spin", QString::number(busyBoundMs)}));
    if (!busy.empty())
        std::printf("%zu busy processes beside each measure\n", busy.size());

    const auto floor = startSelf({"--floor"});
    QTest::qWait(kWarmUpMs);
    std::printf("floor: a %dx%d label at %d fps, %d s:\n",
                kFloorWidth,
                kFloorHeight,
                kFloorFps,
                seconds);
    measure({{"bare widgets window", floor->processId()}}, seconds);
    stop(floor.get());

    const bool measured
            = measureClass("one-to-one class, camera and microphone each", 1, true, seconds)
              && measureClass("one-to-one class, no devices", 1, false, seconds)
              && measureClass("small class of eight students, camera and microphone each",
                              kSmallClassStudents,
                              true,
                              seconds);
    for (const auto &process : busy)
        stop(process.get());
    return measured ? 0 : 1;
}
