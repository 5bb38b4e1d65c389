// An in-class message between two processes on a real broker: a class-tool
// command of about 300 bytes from the teacher's send call (this process, a
// whole logged-in client) to the student's dispatch signal (the class peer
// program, a whole client of its own), beside the floor: a bare libmosquitto
// publish and subscribe of a message of the same size on the same broker.
// One-way times read CLOCK_MONOTONIC, which both processes share. Prints
// p50, p99 and messages per second of each; run by hand (see README.md).

#include "channelpeer.h"
#include "classclient.h"
#include "mosquittobroker.h"
#include "userstatestore.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <mosquitto.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include <time.h>

namespace {

constexpr int kLatencySamples = 2000;
constexpr int kBurst = 5000;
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

// A timer command stamped with its send time, padded so that the message the
// session wraps it in is kMessageBytes long.
QString stampedCommand(qint64 sentNs)
{
    QString command = QStringLiteral(R"({"cmd": "sync","index": "1","seconds": 60,)"
                                     R"("state": "start","userid": "T1","roomid": "900",)"
                                     R"("sentNs": "%1","pad": "")")
                              .arg(sentNs);
    const int envelope = int(qstrlen(R"({"api":"timer", "command": , "version": "1.0"})"));
    command.insert(command.size() - 1,
                   QString(std::max(0, kMessageBytes - envelope - int(command.size())), 'x'));
    return command + '}';
}

struct Result
{
    std::vector<qint64> oneWayNs;
    double messagesPerSecond = 0;
};

void print(const char *name, Result &result, const Result *floor)
{
    std::sort(result.oneWayNs.begin(), result.oneWayNs.end());
    const auto at = [&result](double q) {
        return double(result.oneWayNs[size_t(q * double(result.oneWayNs.size() - 1))]) / 1000.0;
    };
    std::printf("%-14s p50 %8.1f us  p99 %8.1f us  %9.0f msgs/s", name, at(0.5), at(0.99),
                result.messagesPerSecond);
    if (floor) {
        Result copy = *floor;
        std::sort(copy.oneWayNs.begin(), copy.oneWayNs.end());
        const auto floorAt = [&copy](double q) {
            return double(copy.oneWayNs[size_t(q * double(copy.oneWayNs.size() - 1))]) / 1000.0;
        };
        std::printf("  (x%.2f p50, x%.2f p99, x%.2f rate of the floor)", at(0.5) / floorAt(0.5),
                    at(0.99) / floorAt(0.99), result.messagesPerSecond / floor->messagesPerSecond);
    }
    std::printf("\n");
}

// The class path: the teacher's session to the student's timer signal.
Result measureClassPath(ClassClient &teacher, ChannelPeer &student)
{
    Result result;
    student.command({{"op", "timing"}});
    // One at a time: the next goes once the student told of the last. The
    // loop is the connection's context: the pacing ends with it.
    {
        QEventLoop loop;
        // A message not told of within the watchdog's time counts as lost.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        watchdog.setInterval(5000);
        int heard = 0;
        int lost = 0;
        const auto sendNext = [&] {
            if (heard + lost == kLatencySamples) {
                loop.quit();
                return;
            }
            watchdog.start();
            teacher.session().sendTimerCmd(stampedCommand(monotonicNs()), QString());
        };
        QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
            ++lost;
            sendNext();
        });
        QObject::connect(&student, &ChannelPeer::eventReceived, &loop, [&](const QString &name) {
            if (name != QLatin1String("heard"))
                return;
            result.oneWayNs.push_back(student.events().constLast().args.at(0).toLongLong());
            ++heard;
            sendNext();
        });
        sendNext();
        loop.exec();
        if (lost > 0)
            std::fprintf(stderr, "class path: %d paced messages lost\n", lost);
    }

    // A burst: the rate from the first send to the last arrival.
    const qint64 start = monotonicNs();
    for (int i = 0; i < kBurst; ++i)
        teacher.session().sendTimerCmd(stampedCommand(monotonicNs()), QString());
    const int before = student.count("heard");
    if (!QTest::qWaitFor([&] { return student.count("heard") == before + kBurst; },
                         kWaitMs)) {
        std::fprintf(stderr, "class path: %d of the burst arrived\n",
                     student.count("heard") - before);
    }
    const qint64 lastArrival = student.argsOf("heard").constLast().at(1).toLongLong();
    result.messagesPerSecond = kBurst / (double(lastArrival - start) / 1e9);
    return result;
}

// The floor: bare libmosquitto clients on the room's topic at the channel's
// QoS 1 and protocol (MQTT 5).
struct BareSubscriber
{
    QSemaphore arrived;
    std::vector<qint64> oneWayNs;
    std::atomic<qint64> lastArrival{0};
};

mosquitto *bareClient(const char *user, const char *token, MosquittoBroker &broker, void *data)
{
    mosquitto *client = mosquitto_new(user, true, data);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_username_pw_set(client, user, token);
    if (mosquitto_connect(client, "127.0.0.1", broker.port(), 30) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "bare client %s cannot connect\n", user);
        std::exit(1);
    }
    return client;
}

Result measureFloor(MosquittoBroker &broker)
{
    // A member publishes under its own id; the room reads every member's.
    const QByteArray topic = QStringLiteral("classdesk/%1/all/B1").arg(kRoom).toUtf8();
    const QByteArray roomTopic = QStringLiteral("classdesk/%1/all/+").arg(kRoom).toUtf8();
    BareSubscriber subscriber;
    mosquitto *receiver = bareClient("B2", "token-b2", broker, &subscriber);
    mosquitto_message_callback_set(
            receiver, [](mosquitto *, void *data, const mosquitto_message *message) {
                auto *self = static_cast<BareSubscriber *>(data);
                const qint64 arrival = monotonicNs();
                const QByteArray payload(static_cast<const char *>(message->payload),
                                         message->payloadlen);
                self->oneWayNs.push_back(arrival - payload.left(payload.indexOf(' ')).toLongLong());
                self->lastArrival = arrival;
                self->arrived.release();
            });
    mosquitto_subscribe(receiver, nullptr, roomTopic.constData(), 1);
    mosquitto_loop_start(receiver);
    mosquitto *sender = bareClient("B1", "token-b1", broker, nullptr);
    mosquitto_loop_start(sender);
    // Give the subscription time to reach the broker: a first message must arrive.
    const auto publish = [&] {
        QByteArray payload = QByteArray::number(monotonicNs()) + ' ';
        payload.append(kMessageBytes - payload.size(), 'x');
        mosquitto_publish(sender, nullptr, topic.constData(), payload.size(), payload.constData(), 1,
                          false);
    };
    while (!subscriber.arrived.tryAcquire(1, 100))
        publish();
    subscriber.oneWayNs.clear();

    int lost = 0;
    for (int i = 0; i < kLatencySamples; ++i) {
        publish();
        if (!subscriber.arrived.tryAcquire(1, 5000))
            ++lost;
    }
    if (lost > 0)
        std::fprintf(stderr, "floor: %d paced messages lost\n", lost);
    Result result;
    result.oneWayNs = subscriber.oneWayNs;
    const qint64 start = monotonicNs();
    for (int i = 0; i < kBurst; ++i)
        publish();
    if (!subscriber.arrived.tryAcquire(kBurst, kWaitMs))
        std::fprintf(stderr, "floor: not all of the burst arrived\n");
    result.messagesPerSecond = kBurst / (double(subscriber.lastArrival - start) / 1e9);

    for (mosquitto *client : {sender, receiver}) {
        mosquitto_disconnect(client);
        mosquitto_loop_stop(client, false);
        mosquitto_destroy(client);
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("CLASSDESK_CLASSPEER", CLASSDESK_CLASSPEER_PATH);
    // The clients' own lines (the student's too) would drown the figures.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    mosquitto_lib_init();

    MosquittoBroker broker;
    broker.addUser("T1", "token-t1", {kRoom});
    broker.addUser("S1", "token-s1", {kRoom});
    broker.addUser("B1", "token-b1", {kRoom});
    broker.addUser("B2", "token-b2", {kRoom});
    if (!broker.start() || !UserStateStore::start()) {
        std::fprintf(stderr, "the broker or the class-state store did not start\n");
        return 1;
    }
    Result floor = measureFloor(broker);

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

    std::printf("%d paced samples, then a burst of %d; %d-byte messages\n", kLatencySamples,
                kBurst, kMessageBytes);
    print("bare MQTT", floor, nullptr);
    print("class message", classPath, &floor);
    return 0;
}
