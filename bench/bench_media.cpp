// Pictures from one client to another through the media room server on
// loopback: how long from capture to the picture handed to the other
// client's canvas (each picture carries its capture time), and what a
// published and a played 640x360 stream at 15 frames a second cost in CPU.
// The publisher is the tests' media peer program in a process of its own;
// this program plays.
//
// classdesk_bench_media [seconds]   (default 15)

#include "mediaroom.h"

#include <mediacore.h>

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const int kWarmUpMs = 3000;
const char kRoom[] = "bench";
const char kStream[] = "bench-camera";

// CPU seconds a process has used so far.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's closing parenthesis: utime and stime
    // are the 12th and 13th of them.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / sysconf(_SC_CLK_TCK);
}

double percentile(std::vector<int> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(size_t(fraction * (values.size() - 1)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("CLASSDESK_MEDIAPEER"))
        qputenv("CLASSDESK_MEDIAPEER", CLASSDESK_MEDIAPEER_PATH);
    const int seconds = argc > 1 ? qMax(3, atoi(argv[1])) : 15;
    MediaRoomServer server;
    if (!server.start() || !server.makeRoom(kRoom, {"publisher", "player"})) {
        std::fprintf(stderr, "no media room server\n");
        return 1;
    }
    MediaPeer publisher;
    if (!publisher.start(server.address(), kRoom, "publisher", kStream, "#000000", 440, true)
        || !publisher.waitForLine("published 0")) {
        std::fprintf(stderr, "the publisher did not publish (CLASSDESK_MEDIAPEER)\n");
        return 1;
    }

    QMutex mutex;
    std::vector<int> latencies;
    bool measuring = false;
    MediaCore::Events events;
    events.playing = [](const QString &, MediaCore::Code code, const QString &reason) {
        if (code != MediaCore::Ok)
            std::fprintf(stderr, "not playing: %s\n", qPrintable(reason));
    };
    MediaCore::Session player(events);
    player.open(server.address(), kRoom, MediaRoomServer::pin(kRoom), "player");
    player.play(kStream, {}, [&](const QImage &picture) {
        quint32 captured = 0;
        if (!MediaCore::stampedTime(picture, &captured))
            return;
        const int latency = int(MediaCore::monotonicMilliseconds() - captured);
        QMutexLocker locker(&mutex);
        if (measuring && latency >= 0 && latency < 10000)
            latencies.push_back(latency);
    });

    double publisherStart = 0;
    double playerStart = 0;
    QTimer::singleShot(kWarmUpMs, &app, [&] {
        publisherStart = cpuSeconds(publisher.processId());
        playerStart = cpuSeconds(getpid());
        QMutexLocker locker(&mutex);
        measuring = true;
    });
    QTimer::singleShot(kWarmUpMs + seconds * 1000, &app, [&] {
        const double publisherCpu = (cpuSeconds(publisher.processId()) - publisherStart) / seconds;
        const double playerCpu = (cpuSeconds(getpid()) - playerStart) / seconds;
        QMutexLocker locker(&mutex);
        measuring = false;
        std::printf("capture to picture, 640x360 at 15 fps, %zu pictures in %d s:\n",
                    latencies.size(),
                    seconds);
        std::printf("  p50 %.0f ms, p95 %.0f ms\n",
                    percentile(latencies, 0.5),
                    percentile(latencies, 0.95));
        std::printf(
                "CPU of one core: published stream %.1f %%, played stream %.1f %%, pair %.1f %%\n",
                publisherCpu * 100,
                playerCpu * 100,
                (publisherCpu + playerCpu) * 100);
        app.quit();
    });
    return app.exec();
}
