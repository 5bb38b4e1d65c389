// A picture's whole way from capture to screen: the teacher and the student,
// two whole clients on the X display, enter the demonstration class on the
// local class server from launch links and see each other through its media
// room server. Each generated picture carries the time it left its source
// (CLASSDESK_STAMP_PICTURES), and each client's seats note the time of each
// picture they paint (CLASSDESK_PAINTED_TIMES): p50 and p95 from capture to
// paint, and the share of the pictures sent that a seat painted. Beside it
// the floor: the same source, rate and encoder settings straight into a
// decoder and a sink, in this process.
//
// classdesk_bench_capturescreen [seconds]   (default 20; needs DISPLAY and a
// D-Bus session for the accessibility bus that presses the class's start)

#include "classserverrun.h"
#include "loadaverage.h"
#include "programrun.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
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
constexpr int kBoundMs = ProgramRun::kRunBoundMs;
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

// One painted surface's pictures: capture time to paint time, per picture
// (the first paint of each).
struct Painted
{
    std::map<quint32, quint32> firstPaint;
    QString sizes; // the picture's and the seat's, as last painted
};

// The lines of a painted-times file written after since (monotonic ms),
// by the surface's content.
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
        const quint32 painted = fields.at(2).toUInt();
        if (captured < since || captured > until)
            continue;
        Painted &surface = surfaces[QString::fromUtf8(fields.at(0))];
        surface.firstPaint.emplace(captured, painted);
        surface.sizes = QString::fromUtf8(fields.at(3) + " in " + fields.at(4));
    }
    return surfaces;
}

void printSurface(const char *client,
                  const QString &content,
                  const Painted &surface,
                  double sentFps,
                  int seconds)
{
    std::vector<double> latencies;
    for (const auto &[captured, painted] : surface.firstPaint)
        latencies.push_back(double(painted - captured));
    const double shownFps = double(surface.firstPaint.size()) / seconds;
    std::printf("  %-8s %-34s %-20s p50 %4.0f ms  p95 %4.0f ms  shown %4.1f/s of %4.1f/s sent "
                "(%.2f)\n",
                client,
                qPrintable(content),
                qPrintable(surface.sizes),
                percentile(latencies, 0.5),
                percentile(latencies, 0.95),
                shownFps,
                sentFps,
                sentFps > 0 ? shownFps / sentFps : 0.0);
}

// The pictures a stream sends a second: one over the typical gap between
// consecutive capture times, whichever pictures were lost on the way.
double sentRate(const Painted &surface)
{
    std::vector<double> gaps;
    quint32 previous = 0;
    for (const auto &entry : surface.firstPaint) {
        if (previous)
            gaps.push_back(double(entry.first - previous));
        previous = entry.first;
    }
    const double gap = percentile(gaps, 0.5);
    return gap > 0 ? 1000.0 / gap : 0;
}

// Presses the button of that text in the client's windows through the
// accessibility bus (the tests' UI driver).
bool press(const QProcess *client, const QString &text)
{
    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedChannels);
    driver.start("/usr/bin/python3",
                 {QStringLiteral(CLASSDESK_UIDRIVER_PATH),
                  "press",
                  QString::number(client->processId()),
                  text,
                  "--timeout",
                  QString::number(kBoundMs / 1000)});
    return ProgramRun::finished(&driver, 2 * kBoundMs) && driver.exitCode() == 0;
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
    // Laid out as a test's output folder: the program is copied beside this
    // one, and reads its "app.ini" from the Resources folder next to it.
    qputenv("CLASSDESK_TEST_ROOT",
            QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + "/..")
                    .toLocal8Bit());
    qputenv("CLASSDESK_PROGRAM", CLASSDESK_PROGRAM_PATH);
    qputenv("CLASSDESK_CRASHREPORTER", CLASSDESK_CRASHREPORTER_PATH);
    if (qEnvironmentVariableIsEmpty("CLASSDESK_CLASSSERVER"))
        qputenv("CLASSDESK_CLASSSERVER", CLASSDESK_CLASSSERVER_PATH);
    QCoreApplication application(argc, argv);
    qRegisterMetaType<QProcess::ExitStatus>();
    const int seconds = argc > 1 ? qMax(5, atoi(argv[1])) : 20;
    std::printf("load %s\n", qPrintable(loadAverage()));
    runFloor(seconds);

    const QString program = ProgramRun::installBesideTest();
    ClassServerRun server;
    if (!server.start(ClassServerRun::demonstrationSeed())) {
        std::fprintf(stderr, "the class server did not start\n");
        return 1;
    }
    QJsonObject base = ProgramRun::installation("web", server.baseUrl(), false);
    base.insert("streamService", "zego");
    base.insert("language", "en");
    ProgramRun::writeAppIni(server.clientAppIni(base));

    const auto teacherRun = ProgramRun::inFreshHome(program);
    const auto studentRun = ProgramRun::inFreshHome(program);
    const QMap<const char *, ProgramRun *> runs{{"teacher", teacherRun.get()},
                                                {"student", studentRun.get()}};
    for (auto it = runs.cbegin(); it != runs.cend(); ++it) {
        it.value()->setEnvironment("QT_QPA_PLATFORM", "xcb");
        it.value()->setEnvironment("QT_SCALE_FACTOR", QString());
        it.value()->setEnvironment("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        it.value()->setEnvironment("CLASSDESK_STAMP_PICTURES", "1");
        it.value()->setEnvironment("CLASSDESK_PAINTED_TIMES", it.value()->home() + "/painted.txt");
    }
    QProcess *teacher = teacherRun->start(
            {server.launchLink(server.logIn("teacher", "pw-t"), ClassServerRun::kDemoClass)});
    if (!QTest::qWaitFor([&] { return teacherRun->clientLog().contains("ClassRoomPage::parts"); },
                         kBoundMs)) {
        std::fprintf(stderr, "the teacher did not enter the class\n");
        return 1;
    }
    QProcess *student = studentRun->start(
            {server.launchLink(server.logIn("student", "pw-s"), ClassServerRun::kDemoClass)});
    const QString joined = QStringLiteral("ClassBoard::userJoined: %1 student")
                                   .arg(ClassServerRun::kDemoStudent);
    if (!QTest::qWaitFor([&] { return teacherRun->clientLog().contains(joined); }, kBoundMs)) {
        std::fprintf(stderr, "the student did not join\n");
        return 1;
    }
    if (!press(teacher, "Start") || !press(teacher, "Start class")) {
        std::fprintf(stderr, "the class could not be started\n");
        return 1;
    }
    QTest::qWait(kWarmUpMs);
    const quint32 since = quint32(g_get_monotonic_time() / 1000);
    QTest::qWait(seconds * 1000);
    const quint32 until = quint32(g_get_monotonic_time() / 1000);
    QTest::qWait(1000); // the last pictures' paints
    std::printf("capture to paint, two clients in a class, %d s:\n", seconds);
    for (auto it = runs.cbegin(); it != runs.cend(); ++it) {
        const auto surfaces = readPainted(it.value()->home() + "/painted.txt", since, until);
        if (surfaces.isEmpty())
            std::printf("  %-8s painted no stamped picture\n", it.key());
        for (auto surface = surfaces.cbegin(); surface != surfaces.cend(); ++surface)
            printSurface(
                    it.key(), surface.key(), surface.value(), sentRate(surface.value()), seconds);
    }
    std::printf("load %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);
    for (QProcess *client : {teacher, student}) {
        client->terminate();
        ProgramRun::finished(client);
    }
    ProgramRun::removeAppIni();
    return 0;
}
