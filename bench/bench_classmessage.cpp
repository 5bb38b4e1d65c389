// An in-class message between two processes on a real broker: a class-tool
// command of about 300 bytes from the teacher's send call (this process, a
// whole logged-in client) to the student's dispatch signal (the class peer
// program, a whole client of its own), beside the floors: a bare libmosquitto
// publish and subscribe of a message of the same size on the same broker,
// with TCP_NODELAY as the channel sets it, in one process and in two (this
// program again, as "--bare-subscriber PORT", prints what it hears).
// One-way times read CLOCK_MONOTONIC, which all processes share. Prints p50,
// p99 and messages per second of each; run by hand (see README.md). Every
// message carries a sequence number: any message lost on any path is named
// and the program fails.

#include "channelpeer.h"
#include "classclient.h"
#include "loadaverage.h"
#include "mosquittobroker.h"
#include "userstatestore.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <mosquitto.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSemaphore>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include <time.h>

namespace {

constexpr int kLatencySamples = 2000;
constexpr int kBurst = 5000;
// The burst's first sequence number; paced ones start at 0.
constexpr int kBurstFirst = 100000;
constexpr int kWaitMs = 60000;
constexpr int kMessageBytes = 300;
const QString kApp = QStringLiteral("A");
const QString kRoom = QStringLiteral("900");

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A timer command stamped with its send time and sequence number, padded so
// that the message the session wraps it in is kMessageBytes long.
QString stampedCommand(qint64 sentNs, int seq)
{
    QString command = QStringLiteral(R"({"cmd": "sync","index": "1","seconds": 60,)"
                                     R"("state": "start","userid": "T1","roomid": "900",)"
                                     R"("sentNs": "%1","seq": "%2","pad": "")")
                              .arg(sentNs)
                              .arg(seq);
    const int envelope = int(qstrlen(R"({"api":"timer", "command": , "version": "1.0"})"));
    command.insert(command.size() - 1,
                   QString(std::max(0, kMessageBytes - envelope - int(command.size())), 'x'));
    return command + '}';
}

// The sequence numbers from first up to first + count that were not heard.
QVector<int> missing(const QSet<int> &heard, int first, int count)
{
    QVector<int> lost;
    for (int seq = first; seq < first + count; ++seq) {
        if (!heard.contains(seq))
            lost << seq;
    }
    return lost;
}

struct Result
{
    std::vector<qint64> oneWayNs;
    double messagesPerSecond = 0;
    // Sequence numbers never heard, paced and in the burst.
    QVector<int> lost;
};

// Loudly: a lost message is a fault, not a slow sample.
void reportLost(const char *path, const QVector<int> &lost)
{
    if (lost.isEmpty())
        return;
    QStringList numbers;
    for (int seq : lost)
        numbers << QString::number(seq);
    std::fprintf(stderr,
                 "LOST on the %s: %d message(s), sequence numbers %s\n",
                 path,
                 int(lost.size()),
                 qPrintable(numbers.join(' ')));
}

void print(const char *name, Result &result, const Result *floor)
{
    std::sort(result.oneWayNs.begin(), result.oneWayNs.end());
    const auto at = [&result](double q) {
        return double(result.oneWayNs[size_t(q * double(result.oneWayNs.size() - 1))]) / 1000.0;
    };
    std::printf("%-14s p50 %8.1f us  p99 %8.1f us  %9.0f msgs/s",
                name,
                at(0.5),
                at(0.99),
                result.messagesPerSecond);
    if (floor) {
        Result copy = *floor;
        std::sort(copy.oneWayNs.begin(), copy.oneWayNs.end());
        const auto floorAt = [&copy](double q) {
            return double(copy.oneWayNs[size_t(q * double(copy.oneWayNs.size() - 1))]) / 1000.0;
        };
        std::printf("  (x%.2f p50, x%.2f p99, x%.2f rate of the floor)",
                    at(0.5) / floorAt(0.5),
                    at(0.99) / floorAt(0.99),
                    result.messagesPerSecond / floor->messagesPerSecond);
    }
    std::printf("\n");
}

// The class path: the teacher's session to the student's timer signal.
Result measureClassPath(ClassClient &teacher, ChannelPeer &student)
{
    Result result;
    QSet<int> heard;
    int late = 0;
    student.command({{"op", "timing"}});
    // One at a time: the next goes once the student told of the last. The
    // loop is the connection's context: the pacing ends with it.
    {
        QEventLoop loop;
        // A message not told of within the watchdog's time counts as lost;
        // told of later, it counts as late.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        watchdog.setInterval(5000);
        int next = 0;
        const auto sendNext = [&] {
            if (next == kLatencySamples) {
                loop.quit();
                return;
            }
            watchdog.start();
            teacher.session().sendTimerCmd(stampedCommand(monotonicNs(), next++), QString());
        };
        QObject::connect(&watchdog, &QTimer::timeout, &loop, sendNext);
        QObject::connect(&student, &ChannelPeer::eventReceived, &loop, [&](const QString &name) {
            if (name != QLatin1String("heard"))
                return;
            const QStringList args = student.events().constLast().args;
            const int seq = args.value(2).toInt();
            heard.insert(seq);
            if (seq != next - 1) {
                ++late;
                return;
            }
            result.oneWayNs.push_back(args.at(0).toLongLong());
            sendNext();
        });
        sendNext();
        loop.exec();
    }
    result.lost = missing(heard, 0, kLatencySamples);
    if (late > 0)
        std::fprintf(stderr, "class path: %d paced messages came after 5 s\n", late);

    // A burst: the rate from the first send to the last arrival.
    const int before = student.count("heard");
    const qint64 start = monotonicNs();
    for (int i = 0; i < kBurst; ++i)
        teacher.session().sendTimerCmd(stampedCommand(monotonicNs(), kBurstFirst + i), QString());
    // What did not come within the time is named as lost below.
    [[maybe_unused]] const bool all
            = QTest::qWaitFor([&] { return student.count("heard") >= before + kBurst; }, kWaitMs);
    const QList<QStringList> told = student.argsOf("heard");
    for (int i = before; i < told.size(); ++i)
        heard.insert(told.at(i).value(2).toInt());
    result.lost += missing(heard, kBurstFirst, kBurst);
    const qint64 lastArrival = told.constLast().at(1).toLongLong();
    result.messagesPerSecond = kBurst / (double(lastArrival - start) / 1e9);
    return result;
}

// The floors: bare libmosquitto clients on the room's topic at the channel's
// QoS 1 and protocol (MQTT 5), with TCP_NODELAY as the channel sets it. A
// payload is "<sent ns> <sequence number> " padded to kMessageBytes.
// A member publishes under its own id; the room reads every member's.
const QByteArray kTopic = QStringLiteral("classdesk/%1/all/B1").arg(kRoom).toUtf8();
const QByteArray kRoomTopic = QStringLiteral("classdesk/%1/all/+").arg(kRoom).toUtf8();

mosquitto *bareClient(const char *user, const char *token, int port, void *data)
{
    mosquitto *client = mosquitto_new(user, true, data);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(client, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_username_pw_set(client, user, token);
    if (mosquitto_connect(client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "bare client %s cannot connect\n", user);
        std::exit(1);
    }
    return client;
}

void endClient(mosquitto *client)
{
    mosquitto_disconnect(client);
    mosquitto_loop_stop(client, false);
    mosquitto_destroy(client);
}

// One heard message: "<one-way ns> <arrival ns> <sequence number>".
QByteArray heardLine(const mosquitto_message *message)
{
    const qint64 arrival = monotonicNs();
    const QList<QByteArray> fields
            = QByteArray(static_cast<const char *>(message->payload), message->payloadlen)
                      .split(' ');
    return QByteArray::number(arrival - fields.value(0).toLongLong()) + ' '
           + QByteArray::number(arrival) + ' ' + fields.value(1) + '\n';
}

// What a subscriber heard, in this process or from the other one.
class Heard
{
public:
    virtual ~Heard() = default;
    // Waits until that many messages were heard in all; false when they were
    // not within the time.
    virtual bool waitForTotal(int total, int ms) = 0;

    std::vector<qint64> oneWayNs;
    QSet<int> seqs;
    qint64 lastArrival = 0;
    int total = 0;

protected:
    void take(const QByteArray &line)
    {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        oneWayNs.push_back(fields.value(0).toLongLong());
        lastArrival = fields.value(1).toLongLong();
        seqs.insert(fields.value(2).toInt());
        ++total;
    }
};

// A subscriber on its own thread of this process.
class HeardHere : public Heard
{
public:
    explicit HeardHere(int port)
        : m_client(bareClient("B2", "token-b2", port, this))
    {
        mosquitto_message_callback_set(
                m_client, [](mosquitto *, void *data, const mosquitto_message *message) {
                    auto *self = static_cast<HeardHere *>(data);
                    const QByteArray line = heardLine(message);
                    {
                        const std::lock_guard<std::mutex> locker(self->m_lock);
                        self->m_lines << line;
                    }
                    self->m_arrived.release();
                });
        mosquitto_subscribe(m_client, nullptr, kRoomTopic.constData(), 1);
        mosquitto_loop_start(m_client);
    }
    ~HeardHere() override { endClient(m_client); }

    bool waitForTotal(int wanted, int ms) override
    {
        const bool all = m_arrived.tryAcquire(std::max(0, wanted - total), ms);
        const std::lock_guard<std::mutex> locker(m_lock);
        for (const QByteArray &line : qAsConst(m_lines))
            take(line);
        m_lines.clear();
        return all;
    }

private:
    mosquitto *m_client;
    QSemaphore m_arrived;
    std::mutex m_lock;
    QList<QByteArray> m_lines;
};

// A subscriber in a process of its own: this program as "--bare-subscriber".
class HeardThere : public Heard
{
public:
    explicit HeardThere(int port)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {"--bare-subscriber", QString::number(port)});
        // It says "subscribed" once the broker granted the subscription.
        while (!m_buffer.contains("subscribed\n") && m_process.waitForReadyRead(kWaitMs))
            m_buffer += m_process.readAll();
        m_buffer.remove(0, m_buffer.indexOf("subscribed\n") + 11);
    }
    ~HeardThere() override
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kWaitMs))
            m_process.kill();
    }

    bool waitForTotal(int wanted, int ms) override
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            int end;
            while ((end = m_buffer.indexOf('\n')) >= 0) {
                take(m_buffer.left(end));
                m_buffer.remove(0, end + 1);
            }
            if (total >= wanted)
                return true;
            const qint64 left = ms - clock.elapsed();
            if (left <= 0 || !m_process.waitForReadyRead(int(left)))
                return false;
            m_buffer += m_process.readAll();
        }
    }

private:
    QProcess m_process;
    QByteArray m_buffer;
};

// The subscriber side of the two-process floor, until its input ends.
int runBareSubscriber(int port)
{
    mosquitto_lib_init();
    mosquitto *client = bareClient("B2", "token-b2", port, nullptr);
    mosquitto_subscribe_callback_set(client, [](mosquitto *, void *, int, int, const int *) {
        std::fputs("subscribed\n", stdout);
        std::fflush(stdout);
    });
    mosquitto_message_callback_set(
            client, [](mosquitto *, void *, const mosquitto_message *message) {
                const QByteArray line = heardLine(message);
                std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
                std::fflush(stdout);
            });
    mosquitto_subscribe(client, nullptr, kRoomTopic.constData(), 1);
    mosquitto_loop_start(client);
    char byte;
    while (std::fread(&byte, 1, 1, stdin) == 1) {
    }
    endClient(client);
    mosquitto_lib_cleanup();
    return 0;
}

Result measureFloor(int port, Heard &heard)
{
    mosquitto *sender = bareClient("B1", "token-b1", port, nullptr);
    mosquitto_loop_start(sender);
    const auto publish = [&](int seq) {
        QByteArray payload
                = QByteArray::number(monotonicNs()) + ' ' + QByteArray::number(seq) + ' ';
        payload.append(kMessageBytes - payload.size(), 'x');
        mosquitto_publish(
                sender, nullptr, kTopic.constData(), payload.size(), payload.constData(), 1, false);
    };
    // A first message must arrive before the timing starts.
    int warmUp = -1;
    while (!heard.waitForTotal(1, 100))
        publish(warmUp--);
    heard.oneWayNs.clear();
    int expected = heard.total;

    Result result;
    for (int seq = 0; seq < kLatencySamples; ++seq) {
        publish(seq);
        // Warm-up messages may still come: wait for this one.
        while (heard.waitForTotal(++expected, 5000) && !heard.seqs.contains(seq)) {
        }
        expected = heard.total;
    }
    result.oneWayNs = heard.oneWayNs;
    result.lost = missing(heard.seqs, 0, kLatencySamples);
    const qint64 start = monotonicNs();
    for (int i = 0; i < kBurst; ++i)
        publish(kBurstFirst + i);
    heard.waitForTotal(expected + kBurst, kWaitMs);
    result.lost += missing(heard.seqs, kBurstFirst, kBurst);
    result.messagesPerSecond = kBurst / (double(heard.lastArrival - start) / 1e9);
    endClient(sender);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--bare-subscriber") == 0)
        return runBareSubscriber(std::atoi(argv[2]));
    QCoreApplication app(argc, argv);
    qputenv("CLASSDESK_CLASSPEER", CLASSDESK_CLASSPEER_PATH);
    // The clients' own lines (the student's too) would drown the figures.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    mosquitto_lib_init();
    const QString loadBefore = loadAverage();

    MosquittoBroker broker;
    broker.addUser("T1", "token-t1", {kRoom});
    broker.addUser("S1", "token-s1", {kRoom});
    broker.addUser("B1", "token-b1", {kRoom});
    broker.addUser("B2", "token-b2", {kRoom});
    if (!broker.start() || !UserStateStore::start()) {
        std::fprintf(stderr, "the broker or the class-state store did not start\n");
        return 1;
    }
    Result floor;
    {
        HeardHere heard(broker.port());
        floor = measureFloor(broker.port(), heard);
    }
    Result floorApart;
    {
        HeardThere heard(broker.port());
        floorApart = measureFloor(broker.port(), heard);
    }

    Result classPath;
    {
        ClassClient teacher({"T1", "Tess", "teacher", "token-t1", kApp, kRoom, "T1"},
                            broker.httpAddress());
        ChannelPeer student("CLASSDESK_CLASSPEER");
        const QString home = QDir::temp().filePath("classdesk-bench-student");
        if (!teacher.enter(kWaitMs)
            || !student.start({"CLASSDESK_TEST_ROOT=" + home, "HOME=" + home})) {
            std::fprintf(stderr, "the teacher or the student did not start\n");
            return 1;
        }
        student.command({{"op", "enter"},
                         {"address", broker.httpAddress()},
                         {"userId", "S1"},
                         {"token", "token-s1"},
                         {"appId", kApp},
                         {"roomId", kRoom},
                         {"teacherId", "T1"}});
        if (!QTest::qWaitFor([&] { return student.count("entered") > 0; }, kWaitMs)
            || student.argsOf("entered").constFirst() != QStringList{"true"}) {
            std::fprintf(stderr, "the student did not log in\n");
            return 1;
        }
        classPath = measureClassPath(teacher, student);
    }
    UserStateStore::stop();
    broker.stop();
    mosquitto_lib_cleanup();

    std::printf("%d paced samples, then a burst of %d; %d-byte messages; load %s, then %s\n",
                kLatencySamples,
                kBurst,
                kMessageBytes,
                qPrintable(loadBefore),
                qPrintable(loadAverage()));
    print("bare MQTT, 1 process", floor, nullptr);
    print("bare MQTT, 2 processes", floorApart, nullptr);
    print("class message", classPath, &floorApart);
    reportLost("one-process floor", floor.lost);
    reportLost("two-process floor", floorApart.lost);
    reportLost("class path", classPath.lost);
    return floor.lost.isEmpty() && floorApart.lost.isEmpty() && classPath.lost.isEmpty() ? 0 : 1;
}
