// A picture's whole way from capture to screen: the teacher and the student,
// two whole clients on the X display, enter the demonstration class on the
// local class server from launch links and see each other through its media
// room server. Each generated picture carries the time it left its source
// (CLASSDESK_STAMP_PICTURES); each sender notes the pictures it hands to its
// encoder (CLASSDESK_SENT_TIMES) and each client's seats the pictures they
// paint (CLASSDESK_PAINTED_TIMES): p50 and p95 from capture to paint, and
// the share of the pictures sent that a seat painted while the screen showed
// it (a look at the screen every second). Beside it the floor: the same
// source, rate and encoder settings straight into a decoder and a sink, in
// this process.
//
// classdesk_bench_capturescreen [seconds]   (default 20; needs an X display
// without a window manager, and a D-Bus session for the accessibility bus
// that presses the class's start)

#include "classondisplay.h"
#include "loadaverage.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTest>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr int kWarmUpMs = 5000;
constexpr int kLookEveryMs = 1000;
constexpr int kFloorWidth = 640;
constexpr int kFloorHeight = 360;
constexpr int kFloorFps = 15;

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(size_t(fraction * double(values.size() - 1)));
}

quint32 nowMs()
{
    return quint32(g_get_monotonic_time() / 1000);
}

// One painted surface's pictures: capture time to the first paint of each.
struct Painted
{
    std::map<quint32, quint32> firstPaint;
    QString sizes; // the picture's and the seat's, as last painted
};

// The lines of a painted-times file of pictures captured between since and
// until (monotonic ms), by the surface's content.
QMap<QString, Painted> readPainted(const QString &path, quint32 since, quint32 until)
{
    QMap<QString, Painted> surfaces;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return surfaces;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 5)
            continue;
        const quint32 captured = fields.at(1).toUInt();
        if (captured < since || captured > until)
            continue;
        Painted &surface = surfaces[QString::fromUtf8(fields.at(0))];
        surface.firstPaint.emplace(captured, fields.at(2).toUInt());
        surface.sizes = QString::fromUtf8(fields.at(3) + " in " + fields.at(4));
    }
    return surfaces;
}

// The capture times of the pictures a sender handed to its encoder.
QSet<quint32> readSent(const QString &path, quint32 since, quint32 until)
{
    QSet<quint32> sent;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sent;
    for (const QByteArray &line : file.readAll().split('\n')) {
        bool isNumber = false;
        const quint32 captured = line.toUInt(&isNumber);
        if (isNumber && captured >= since && captured <= until)
            sent.insert(captured);
    }
    return sent;
}

// The seconds of the measure in which a seat showed its picture on the
// screen, by a look at the screen at the end of each.
struct SeatOnScreen
{
    QString name;
    QColor picture;
    QRect area;
    std::vector<quint32> seenAt;

    void look()
    {
        if (!area.isNull() && showsColourNow(area, picture))
            seenAt.push_back(nowMs());
    }
    bool shownAt(quint32 time) const
    {
        return std::any_of(seenAt.begin(), seenAt.end(), [time](quint32 seen) {
            return time <= seen && seen - time < quint32(kLookEveryMs);
        });
    }
};

// A surface's pictures against the pictures its sender sent, counting only
// the seconds in which its seat was on the screen.
void printSurface(const char *client,
                  const QString &content,
                  const Painted &surface,
                  const QSet<quint32> &sent,
                  const SeatOnScreen &seat)
{
    std::vector<double> latencies;
    int shown = 0;
    for (const auto &[captured, painted] : surface.firstPaint) {
        latencies.push_back(double(painted - captured));
        shown += seat.shownAt(captured) ? 1 : 0;
    }
    const auto sentWhileShown = std::count_if(
            sent.begin(), sent.end(), [&](quint32 captured) { return seat.shownAt(captured); });
    std::printf("  %-8s %-30s %-20s p50 %4.0f ms  p95 %4.0f ms  on screen %2zu s: shown %d of "
                "%ld sent (%.2f)\n",
                client,
                qPrintable(seat.name + " (" + content + ")"),
                qPrintable(surface.sizes),
                percentile(latencies, 0.5),
                percentile(latencies, 0.95),
                seat.seenAt.size(),
                shown,
                long(sentWhileShown),
                sentWhileShown > 0 ? double(shown) / double(sentWhileShown) : 0.0);
}

// --- The floor ----------------------------------------------------------------

struct Floor
{
    std::mutex mutex;
    QHash<quint64, quint32> capturedAt; // by presentation time
    std::vector<double> latencies;
    int received = 0;
};

GstPadProbeReturn noteCapture(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *floor = static_cast<Floor *>(data);
    std::lock_guard<std::mutex> lock(floor->mutex);
    floor->capturedAt.insert(GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)),
                             quint32(g_get_monotonic_time() / 1000));
    return GST_PAD_PROBE_OK;
}

GstFlowReturn floorSample(GstAppSink *sink, gpointer data)
{
    auto *floor = static_cast<Floor *>(data);
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    const quint64 pts = GST_BUFFER_PTS(gst_sample_get_buffer(sample));
    gst_sample_unref(sample);
    const quint32 now = quint32(g_get_monotonic_time() / 1000);
    std::lock_guard<std::mutex> lock(floor->mutex);
    ++floor->received;
    if (floor->capturedAt.contains(pts))
        floor->latencies.push_back(double(now - floor->capturedAt.take(pts)));
    return GST_FLOW_OK;
}

// The client's send path without the client: the generated picture, its
// rate element and its encoder's settings, decoded at once into a sink.
void runFloor(int seconds)
{
    gst_init(nullptr, nullptr);
    const QString description
            = QStringLiteral(
                      "videotestsrc name=source is-live=true pattern=ball ! video/x-raw,format=I420"
                      " ! videoconvert ! videoscale ! videorate drop-only=true"
                      " ! video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1"
                      " ! vp8enc deadline=1 cpu-used=16 lag-in-frames=0 keyframe-max-dist=30"
                      " threads=1 end-usage=cbr target-bitrate=600000 ! vp8dec ! videoconvert"
                      " ! video/x-raw,format=BGRx ! appsink name=sink sync=false max-buffers=1"
                      " drop=true")
                      .arg(kFloorWidth)
                      .arg(kFloorHeight)
                      .arg(kFloorFps);
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!pipeline) {
        std::printf("floor: %s\n", error ? error->message : "no pipeline");
        g_clear_error(&error);
        return;
    }
    Floor floor;
    GstElement *source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    GstPad *pad = gst_element_get_static_pad(source, "src");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, noteCapture, &floor, nullptr);
    gst_object_unref(pad);
    gst_object_unref(source);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = floorSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &floor, nullptr);
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    QTest::qWait(1000);
    {
        std::lock_guard<std::mutex> lock(floor.mutex);
        floor.latencies.clear();
        floor.received = 0;
    }
    QTest::qWait(seconds * 1000);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    std::lock_guard<std::mutex> lock(floor.mutex);
    std::printf("floor, %dx%d at %d fps, source to sink: p50 %.0f ms  p95 %.0f ms  "
                "%.1f/s received\n",
                kFloorWidth,
                kFloorHeight,
                kFloorFps,
                percentile(floor.latencies, 0.5),
                percentile(floor.latencies, 0.95),
                double(floor.received) / seconds);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const int seconds = argc > 1 ? qMax(5, atoi(argv[1])) : 20;
    std::printf("load %s\n", qPrintable(loadAverage()));
    runFloor(seconds);

    ClassOnDisplay room;
    room.stampPictures();
    if (!room.start())
        return 1;
    const QList<ClassOnDisplay::Client *> clients{&room.teacher(), &room.student()};
    QTest::qWait(kWarmUpMs);
    // Each client's seats: the other's and its own preview, found once.
    QMap<const ClassOnDisplay::Client *, QList<SeatOnScreen>> seats;
    for (const ClassOnDisplay::Client *client : clients) {
        for (const ClassOnDisplay::Client *of : clients)
            seats[client].append(
                    {of->seatName, of->picture, shownAt(client->process, of->seatName), {}});
    }
    const quint32 since = nowMs();
    while (nowMs() - since < quint32(seconds * 1000)) {
        QTest::qWait(kLookEveryMs);
        for (QList<SeatOnScreen> &clientSeats : seats)
            for (SeatOnScreen &seat : clientSeats)
                seat.look();
    }
    const quint32 until = nowMs();
    QTest::qWait(1000); // the last pictures' paints
    std::printf("capture to paint, two clients in a class, %d s:\n", seconds);
    QMap<const ClassOnDisplay::Client *, QSet<quint32>> sent;
    for (const ClassOnDisplay::Client *client : clients)
        sent[client] = readSent(client->sentTimes(), since, until);
    for (const ClassOnDisplay::Client *client : clients) {
        const auto surfaces = readPainted(client->paintedTimes(), since, until);
        if (surfaces.isEmpty())
            std::printf("  %-8s painted no stamped picture\n", client->role);
        for (auto surface = surfaces.cbegin(); surface != surfaces.cend(); ++surface) {
            // The surface shows the stream whose sender sent what it painted.
            const auto senderOf = [&](const ClassOnDisplay::Client *sender) {
                return std::count_if(
                        surface->firstPaint.begin(),
                        surface->firstPaint.end(),
                        [&](const auto &picture) { return sent[sender].contains(picture.first); });
            };
            const int from = senderOf(clients.at(0)) >= senderOf(clients.at(1)) ? 0 : 1;
            printSurface(client->role,
                         surface.key(),
                         surface.value(),
                         sent[clients.at(from)],
                         seats[client].at(from));
        }
    }
    std::printf("load %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);
    return 0;
}
