// The local class server under a whole class on one machine, on loopback:
// 200 students of one class, each with its own password, log in at once,
// and each new token is tried on the broker at once; then the students make
// the calls a client makes in class (class information, the class page,
// the class configuration, the award count), round and round over
// keep-alive connections, 50 and then 200 at a time; then eight uploads of
// 250 MiB come at once. Before that the
// teacher gives 1,000 rewards, so that counting them has something to do,
// and the whiteboard takes a flood: 80 students enter the class's room of
// 2,000 long strokes while the teacher enters another, empty class again
// and again.
// Prints the log-ins' time and errors, the tokens the broker refused, for
// each load the requests per second, p50, p99 and errors, and the
// whiteboard entries' times and links cut off, with the server's resident
// memory throughout (and its peak). Runs the classserver
// program named by CLASSDESK_CLASSSERVER, else the one built beside it; a
// load lasts CLASSDESK_BENCH_SECONDS (30 by default).

#include "brokerclient.h"
#include "strokewire.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace {

const int kStudents = 200;
const int kRewards = 1000;
const int kRewardClients = 8;
const char kClassId[] = "4001";
// A class of the same teacher with no one in it.
const char kEmptyClassId[] = "4002";
// The flooded whiteboard room: its history, and the students who enter it
// at once (the count an audit saw hold up every other class's entries).
const int kFloodStrokes = 2000;
const int kFloodStrokePoints = 600;
const int kFloodEntrants = 80;
// How often the teacher enters the empty class meanwhile, and the entry's
// goal.
const int kEmptyEntryEveryMs = 50;
const int kEmptyEntryGoalMs = 50;
const int kWaitMs = 120000;
const int kCheckMs = 5;
// The load's connections are spread over this many threads, so that the
// client reads its answers as fast as the server gives them: a client that
// lags counts its own waiting as the server's.
const int kClientThreads = 4;

QString studentLogin(int i)
{
    return QStringLiteral("student%1").arg(i, 3, 10, QLatin1Char('0'));
}

QString studentId(int i)
{
    return QString::number(20000 + i);
}

QJsonObject classSeed()
{
    QJsonArray users{QJsonObject{{"id", "10000"},
                                 {"login", "teacher"},
                                 {"password", "pw-teacher"},
                                 {"name", "Teacher"},
                                 {"role", "teacher"}}};
    QJsonArray students;
    QJsonArray groups;
    for (int i = 0; i < kStudents; ++i) {
        users.append(QJsonObject{{"id", studentId(i)},
                                 {"login", studentLogin(i)},
                                 {"password", "pw-" + studentLogin(i)},
                                 {"name", QStringLiteral("Student %1").arg(i)},
                                 {"role", "student"}});
        students.append(studentId(i));
        if (i % 20 == 0)
            groups.append(QJsonObject{{"id", QString::number(i / 20)},
                                      {"name", QStringLiteral("Group %1").arg(i / 20)},
                                      {"students", QJsonArray()}});
        QJsonObject group = groups.last().toObject();
        QJsonArray members = group.value("students").toArray();
        members.append(studentId(i));
        group.insert("students", members);
        groups.replace(groups.size() - 1, group);
    }
    return {{"users", users},
            {"classes",
             QJsonArray{QJsonObject{{"id", kClassId},
                                    {"title", "Assembly"},
                                    {"teacher", "10000"},
                                    {"students", students},
                                    {"groups", groups}},
                        QJsonObject{{"id", kEmptyClassId},
                                    {"title", "Quiet"},
                                    {"teacher", "10000"},
                                    {"students", QJsonArray()}}}}};
}

QByteArray request(const QByteArray &method,
                   const QByteArray &target,
                   const QByteArray &token,
                   const QByteArray &body = QByteArray(),
                   const QByteArray &type = "application/x-www-form-urlencoded")
{
    QByteArray bytes = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isEmpty())
        bytes += "Authorization: Bearer " + token + "\r\n";
    if (!body.isEmpty())
        bytes += "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\n";
    return bytes + "\r\n" + body;
}

QByteArray logInRequest(int student)
{
    const QByteArray body = QJsonDocument(QJsonObject{{"login", studentLogin(student)},
                                                      {"password", "pw-" + studentLogin(student)}})
                                    .toJson(QJsonDocument::Compact);
    return request("POST", "/page/login", QByteArray(), body, "application/json");
}

// The calls of a student in class, in turn.
QList<QByteArray> classCalls(const QByteArray &token)
{
    const QByteArray room = QByteArray("room_id=") + kClassId + "&app_id=app";
    return {request("POST", "/quillmoor/class/info", token, room),
            request("GET", QByteArray("/page/class?lessonId=") + kClassId, token),
            request("POST", "/service/ini/class", token, room),
            request("GET", QByteArray("/quon/lesson/") + kClassId + "/award?target_id=all", token)};
}

// Each answer in the form its endpoint uses: "status" "ok", 1 or "1".
bool answeredOk(int status, const QByteArray &body)
{
    if (status != 200)
        return false;
    const QJsonValue value = QJsonDocument::fromJson(body).object().value("status");
    return value == QJsonValue("ok") || value == QJsonValue(1) || value == QJsonValue("1");
}

// The Content-Length of a response's header; 0 when it names none.
qint64 contentLength(const QByteArray &header)
{
    static const QByteArray field = "\r\ncontent-length:";
    const QByteArray lower = header.toLower();
    const int at = lower.indexOf(field);
    if (at < 0)
        return 0;
    const int end = lower.indexOf("\r\n", at + field.size());
    return lower.mid(at + field.size(), end < 0 ? -1 : end - at - field.size())
            .trimmed()
            .toLongLong();
}

// The token of a log-in's answer.
QByteArray tokenOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body)
            .object()
            .value("data")
            .toObject()
            .value("token")
            .toString()
            .toUtf8();
}

qint64 residentKiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

struct Tally
{
    std::vector<qint64> latencyNs;
    int errors = 0;
};

/*
 * One client's connection making its requests one after another (a new
 * connection after the server closed one), each timed from its first byte
 * sent to its last byte read.
 */
class Connection : public QObject
{
public:
    Connection(quint16 port, QList<QByteArray> requests, Tally &tally)
        : m_port(port)
        , m_requests(std::move(requests))
        , m_tally(tally)
    {
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(&m_socket, &QTcpSocket::connected, this, [this] { send(); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] { reconnect(); });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_socket.state() == QAbstractSocket::UnconnectedState)
                reconnect();
        });
    }

    // Makes requests until stopped, or this many of them (0: no end).
    void start(int count, std::function<void(const QByteArray &body)> answered = {})
    {
        m_left = count;
        m_answered = std::move(answered);
        m_running = true;
        m_socket.connectToHost(QHostAddress::LocalHost, m_port);
    }
    void stop() { m_running = false; }
    bool idle() const { return !m_running && !m_waiting; }

private:
    void send()
    {
        if (!m_running || m_waiting)
            return;
        m_waiting = true;
        m_received.clear();
        m_timer.start();
        m_socket.write(m_requests.at(m_next++ % m_requests.size()));
    }

    void read()
    {
        m_received += m_socket.readAll();
        const int headerEnd = m_received.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const qint64 length = contentLength(m_received.left(headerEnd));
        if (m_received.size() < headerEnd + 4 + length)
            return;
        const qint64 elapsed = m_timer.nsecsElapsed();
        const int status = m_received.mid(9, 3).toInt();
        const QByteArray body = m_received.mid(headerEnd + 4, int(length));
        m_waiting = false;
        m_tally.latencyNs.push_back(elapsed);
        if (!answeredOk(status, body))
            ++m_tally.errors;
        if (m_answered)
            m_answered(body);
        if (m_left > 0 && --m_left == 0)
            m_running = false;
        send();
    }

    void reconnect()
    {
        if (m_waiting) {
            m_waiting = false;
            ++m_tally.errors;
        }
        if (m_running)
            QTimer::singleShot(0, this, [this] {
                m_socket.abort();
                m_socket.connectToHost(QHostAddress::LocalHost, m_port);
            });
    }

    quint16 m_port;
    QList<QByteArray> m_requests;
    Tally &m_tally;
    QTcpSocket m_socket;
    QByteArray m_received;
    QElapsedTimer m_timer;
    std::function<void(const QByteArray &)> m_answered;
    int m_next = 0;
    int m_left = 0;
    bool m_running = false;
    bool m_waiting = false;
};

// Runs the event loop until the condition holds, or the time is out. The
// condition is looked at every few milliseconds, the thread sleeping in
// between: a client spinning on its loop would take the cores the server
// needs.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer check;
    check.setInterval(kCheckMs);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start();
    loop.exec();
    return done();
}

// Runs the event loop for that long.
void runFor(int ms)
{
    runUntil([] { return false; }, ms);
}

struct ThreadTimes
{
    qint64 runningNs = 0;
    qint64 waitingNs = 0;
    int threads = 0;
};

// Each thread's time on a core and time ready but waiting for one (the
// kernel's schedstat, in ns) of a process, summed by thread name.
QMap<QByteArray, ThreadTimes> threadTimesOf(qint64 pid)
{
    QMap<QByteArray, ThreadTimes> times;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks + '/' + task + "/comm");
        QFile stat(tasks + '/' + task + "/schedstat");
        if (!name.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        ThreadTimes &sum = times[name.readAll().trimmed()];
        sum.runningNs += fields.value(0).toLongLong();
        sum.waitingNs += fields.value(1).toLongLong();
        ++sum.threads;
    }
    return times;
}

class ServerUnderLoad
{
public:
    bool start(const QString &program)
    {
        const QString seedFile = m_folder.filePath("seed.json");
        QFile seed(seedFile);
        if (!seed.open(QIODevice::WriteOnly) || seed.write(QJsonDocument(classSeed()).toJson()) < 0)
            return false;
        seed.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        // Every port a free one: another server on the machine may hold the
        // defaults.
        m_process.start(program,
                        {"--port",
                         "0",
                         "--scribble-port",
                         "0",
                         "--data",
                         m_folder.filePath("data"),
                         "--seed",
                         seedFile});
        static const QRegularExpression ready(
                QStringLiteral("listening on http://127.0.0.1:(\\d+) broker \\S+:(\\d+) pid \\d+ "
                               "scribble (\\d+)"));
        QByteArray output;
        while (m_process.waitForReadyRead(kWaitMs)) {
            output += m_process.readAll();
            const QRegularExpressionMatch match = ready.match(QString::fromUtf8(output));
            if (match.hasMatch()) {
                port = quint16(match.captured(1).toUInt());
                brokerPort = quint16(match.captured(2).toUInt());
                scribblePort = quint16(match.captured(3).toUInt());
                std::printf("server started and seeded in %.1f s\n", timer.elapsed() / 1000.0);
                // Its log would fill the pipe: only what it says of the
                // connections it cuts off is kept.
                QObject::connect(&m_process, &QProcess::readyRead, &m_process, [this] {
                    while (m_process.canReadLine()) {
                        const QByteArray line = m_process.readLine().trimmed();
                        if (line.contains("cut off"))
                            m_cutOffLines.append(line);
                    }
                });
                return true;
            }
        }
        std::fprintf(stderr, "the server did not start: %s\n", output.constData());
        return false;
    }

    ~ServerUnderLoad()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(kWaitMs))
            m_process.kill();
    }

    // Resident memory now and at most so far, in MiB.
    void sampleMemory()
    {
        m_peakSampledKiB = qMax(m_peakSampledKiB, residentKiB(m_process.processId(), "VmRSS:"));
    }
    double peakMiB() const
    {
        return qMax(m_peakSampledKiB, residentKiB(m_process.processId(), "VmHWM:")) / 1024.0;
    }
    double residentMiB() const { return residentKiB(m_process.processId(), "VmRSS:") / 1024.0; }
    // The processor time it used so far: on a busy machine, what a load
    // cost stands apart from how long it waited for a core.
    double cpuSeconds() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // The fields after the command's closing parenthesis, from the state on.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return double(fields.value(11).toLongLong() + fields.value(12).toLongLong())
               / double(sysconf(_SC_CLK_TCK));
    }

    QMap<QByteArray, ThreadTimes> threadTimes() const
    {
        return threadTimesOf(m_process.processId());
    }

    // What the server said of the connections it cut off, since the last
    // call.
    QList<QByteArray> takeCutOffLines() { return std::exchange(m_cutOffLines, {}); }

    quint16 port = 0;
    quint16 brokerPort = 0;
    quint16 scribblePort = 0;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    qint64 m_peakSampledKiB = 0;
    QList<QByteArray> m_cutOffLines;
};

void printLoad(const char *name,
               Tally &tally,
               double seconds,
               double cpuSeconds,
               const ServerUnderLoad &server)
{
    std::sort(tally.latencyNs.begin(), tally.latencyNs.end());
    const auto at = [&tally](double q) {
        return tally.latencyNs.empty()
                       ? 0.0
                       : double(tally.latencyNs[size_t(q * double(tally.latencyNs.size() - 1))])
                                 / 1e6;
    };
    std::printf("%-22s %8.0f requests/s  p50 %7.1f ms  p99 %7.1f ms  errors %d  "
                "server CPU %.2f ms a request  memory %.1f MiB (peak %.1f MiB)\n",
                name,
                double(tally.latencyNs.size()) / seconds,
                at(0.5),
                at(0.99),
                tally.errors,
                tally.latencyNs.empty() ? 0.0 : cpuSeconds * 1000 / double(tally.latencyNs.size()),
                server.residentMiB(),
                server.peakMiB());
}

// What each kind of the server's threads did during a load: the share of
// the load's time it ran, and the share it was ready to run but waited for a
// core (per thread of the kind). A thread that every request passes through
// and that waits for a core holds up every connection meanwhile.
void printThreadTimes(const QMap<QByteArray, ThreadTimes> &before,
                      const QMap<QByteArray, ThreadTimes> &after,
                      double seconds)
{
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const ThreadTimes earlier = before.value(it.key());
        const double running = double(it->runningNs - earlier.runningNs) / 1e9;
        const double waiting = double(it->waitingNs - earlier.waitingNs) / 1e9;
        if (running < 0.01 * seconds)
            continue;
        std::printf("    threads %-20s x%-3d ran %5.1f %% of the time, waited for a core "
                    "%5.1f %% (each)\n",
                    it.key().constData(),
                    it->threads,
                    100 * running / seconds / it->threads,
                    100 * waiting / seconds / it->threads);
    }
}

// Every student logs in at once; each token is tried on the broker the
// moment its log-in answers. The students' tokens, in order.
QList<QByteArray> logInAll(ServerUnderLoad &server)
{
    Tally tally;
    QList<QByteArray> tokens;
    for (int i = 0; i < kStudents; ++i)
        tokens.append(QByteArray());
    std::atomic<int> refused{0};
    std::atomic<int> tried{0};
    QThreadPool brokerClients;
    brokerClients.setMaxThreadCount(kStudents);
    std::vector<std::unique_ptr<Connection>> connections;
    const double cpuBefore = server.cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kStudents; ++i) {
        connections.push_back(std::make_unique<Connection>(
                server.port, QList<QByteArray>{logInRequest(i)}, tally));
        connections.back()->start(1, [&, i](const QByteArray &body) {
            const QByteArray token = tokenOf(body);
            tokens[i] = token;
            brokerClients.start([&, i, token] {
                BrokerClient client;
                if (client.connect(server.brokerPort, studentId(i), QString::fromUtf8(token)) != 0)
                    ++refused;
                ++tried;
            });
        });
    }
    runUntil(
            [&] {
                server.sampleMemory();
                return int(tally.latencyNs.size()) + tally.errors >= kStudents;
            },
            kWaitMs);
    const double seconds = timer.nsecsElapsed() / 1e9;
    brokerClients.waitForDone();
    std::sort(tally.latencyNs.begin(), tally.latencyNs.end());
    std::printf("%d log-ins at once: all answered in %.2f s, median %.2f s, errors %d, "
                "server CPU %.2f s; first broker connections refused: %d of %d\n",
                kStudents,
                seconds,
                tally.latencyNs.empty() ? 0.0 : tally.latencyNs[tally.latencyNs.size() / 2] / 1e9,
                tally.errors,
                server.cpuSeconds() - cpuBefore,
                refused.load(),
                tried.load());
    return tokens;
}

QByteArray teacherToken(ServerUnderLoad &server)
{
    Tally tally;
    QByteArray found;
    Connection logIn(server.port,
                     {request("POST",
                              "/page/login",
                              QByteArray(),
                              R"({"login":"teacher","password":"pw-teacher"})",
                              "application/json")},
                     tally);
    logIn.start(1, [&found](const QByteArray &body) { found = tokenOf(body); });
    runUntil([&] { return !found.isEmpty() || tally.errors > 0; }, kWaitMs);
    return found;
}

void giveRewards(ServerUnderLoad &server, const QByteArray &token)
{
    Tally tally;
    std::vector<std::unique_ptr<Connection>> connections;
    QElapsedTimer timer;
    timer.start();
    for (int c = 0; c < kRewardClients; ++c) {
        QList<QByteArray> rewards;
        for (int i = c; i < kStudents; i += kRewardClients)
            rewards.append(request("POST",
                                   QByteArray("/quon/lesson/") + kClassId + "/new/award",
                                   token,
                                   "target_id=" + studentId(i).toUtf8() + "&award_num=1"));
        connections.push_back(std::make_unique<Connection>(server.port, rewards, tally));
        connections.back()->start(kRewards / kRewardClients);
    }
    runUntil([&] { return int(tally.latencyNs.size()) >= kRewards; }, 10 * kWaitMs);
    std::printf("%d rewards given in %.1f s, errors %d\n",
                kRewards,
                timer.elapsed() / 1000.0,
                tally.errors);
}

void classLoad(ServerUnderLoad &server, const QList<QByteArray> &tokens, int clients, int seconds)
{
    std::vector<Tally> tallies(kClientThreads);
    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<QThread>> threads;
    const double cpuBefore = server.cpuSeconds();
    const QMap<QByteArray, ThreadTimes> threadsBefore = server.threadTimes();
    const QMap<QByteArray, ThreadTimes> clientThreadsBefore = threadTimesOf(getpid());
    QElapsedTimer timer;
    timer.start();
    for (int t = 0; t < kClientThreads; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            std::vector<std::unique_ptr<Connection>> connections;
            for (int c = t; c < clients; c += kClientThreads) {
                QList<QByteArray> calls = classCalls(tokens.at(c % tokens.size()));
                // Not all in step: each starts at another call.
                std::rotate(calls.begin(), calls.begin() + c % calls.size(), calls.end());
                connections.push_back(std::make_unique<Connection>(server.port, calls, tallies[t]));
                connections.back()->start(0);
            }
            runUntil([&] { return stopping.load(); }, seconds * 1000 + kWaitMs);
            for (auto &connection : connections)
                connection->stop();
            runUntil(
                    [&] {
                        return std::all_of(connections.begin(),
                                           connections.end(),
                                           [](const auto &c) { return c->idle(); });
                    },
                    kWaitMs);
        }));
        threads.back()->start();
    }
    runUntil(
            [&] {
                server.sampleMemory();
                return timer.elapsed() >= seconds * 1000;
            },
            seconds * 1000 + kWaitMs);
    const double elapsed = timer.nsecsElapsed() / 1e9;
    // While the clients' threads still run.
    const QMap<QByteArray, ThreadTimes> threadsAfter = server.threadTimes();
    const QMap<QByteArray, ThreadTimes> clientThreadsAfter = threadTimesOf(getpid());
    stopping = true;
    Tally tally;
    for (int t = 0; t < kClientThreads; ++t) {
        threads[size_t(t)]->wait();
        tally.latencyNs.insert(tally.latencyNs.end(),
                               tallies[size_t(t)].latencyNs.begin(),
                               tallies[size_t(t)].latencyNs.end());
        tally.errors += tallies[size_t(t)].errors;
    }
    const QByteArray name = QByteArray::number(clients) + " clients, class calls";
    printLoad(name.constData(), tally, elapsed, server.cpuSeconds() - cpuBefore, server);
    std::printf("  the server's\n");
    printThreadTimes(threadsBefore, threadsAfter, elapsed);
    // The clients' own waits count in their figures too.
    std::printf("  the clients'\n");
    printThreadTimes(clientThreadsBefore, clientThreadsAfter, elapsed);
}

/*
 * A member's whiteboard link: enters its room once connected and reads all
 * it is sent, as a member's board does. Its entry is timed from the start
 * of its connection to the end of the room's history.
 */
class BoardLink : public QObject
{
public:
    BoardLink(quint16 port, const QByteArray &token, const char *room)
        : m_port(port)
    {
        StrokeWire::Message enter(QStringLiteral("enter"));
        enter.room = QString::fromLatin1(room);
        enter.token = QString::fromUtf8(token);
        m_enter = StrokeWire::encode(enter);
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(&m_socket, &QTcpSocket::connected, this, [this] { m_socket.write(m_enter); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] { m_closed = true; });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            m_closed = true;
        });
    }

    void start()
    {
        m_timer.start();
        m_socket.connectToHost(QHostAddress::LocalHost, m_port);
    }
    bool entered() const { return m_entryNs >= 0; }
    bool closed() const { return m_closed; }
    bool done() const { return entered() || m_closed; }
    qint64 entryNs() const { return m_entryNs; }
    // The refusals heard: the room's answer to a right given to nobody,
    // which tells that it handled all that was sent before.
    int refusals() const { return m_refusals; }
    void send(const QByteArray &line) { m_socket.write(line); }
    void askRefusal()
    {
        send(R"({"op":"authorize","user":0,"permission":1})"
             "\n");
    }

private:
    void read()
    {
        static const QByteArray pullEnd = R"("op":"pullEnd")";
        static const QByteArray refused = R"("op":"authorizeFailed")";
        // With the end of the last read: a mark the reads cut in two is
        // still seen, and one seen before is not counted again.
        const QByteArray seen = m_tail + m_socket.readAll();
        if (m_entryNs < 0 && seen.contains(pullEnd))
            m_entryNs = m_timer.nsecsElapsed();
        m_refusals += seen.count(refused) - m_tail.count(refused);
        m_tail = seen.right(refused.size());
    }

    quint16 m_port;
    QByteArray m_enter;
    QTcpSocket m_socket;
    QElapsedTimer m_timer;
    QByteArray m_tail;
    qint64 m_entryNs = -1;
    int m_refusals = 0;
    bool m_closed = false;
};

// The teacher draws the flooded room's history, strokes of many points in
// lines of 50, and waits until the room has kept them all.
bool drawFloodHistory(ServerUnderLoad &server, const QByteArray &token)
{
    BoardLink teacher(server.scribblePort, token, kClassId);
    teacher.start();
    if (!runUntil([&] { return teacher.done(); }, kWaitMs) || !teacher.entered())
        return false;
    const int perLine = 50;
    for (int first = 0; first < kFloodStrokes; first += perLine) {
        StrokeWire::Message message(QStringLiteral("stroke"));
        message.doc = QStringLiteral("board");
        message.page = 1;
        for (int i = first; i < first + perLine; ++i) {
            StrokeWire::Stroke stroke;
            stroke.id = QStringLiteral("flood-%1").arg(i);
            stroke.colour = 0xffd20000;
            stroke.width = 8;
            for (int p = 0; p < kFloodStrokePoints; ++p)
                stroke.points << 1000 + p % 8000 << 2000 + (p * 7) % 5000;
            message.strokes.append(stroke);
        }
        teacher.send(StrokeWire::encode(message));
    }
    teacher.askRefusal();
    return runUntil([&] { return teacher.refusals() > 0 || teacher.closed(); }, 10 * kWaitMs)
           && !teacher.closed();
}

double percentileMs(std::vector<qint64> &ns, double q)
{
    if (ns.empty())
        return 0;
    std::sort(ns.begin(), ns.end());
    return double(ns[size_t(q * double(ns.size() - 1))]) / 1e6;
}

// Students enter the flooded room, one every few milliseconds from the
// clients' threads, each taking the whole history; meanwhile the teacher
// enters the empty class again and again, a new link each time. The entries
// of both, and what the server cut off.
void whiteboardFlood(ServerUnderLoad &server,
                     const QByteArray &teacher,
                     const QList<QByteArray> &tokens)
{
    QElapsedTimer drawing;
    drawing.start();
    if (!drawFloodHistory(server, teacher)) {
        std::fprintf(stderr, "whiteboard: the history could not be drawn\n");
        return;
    }
    std::printf("whiteboard: %d strokes of %d points drawn in %.1f s\n",
                kFloodStrokes,
                kFloodStrokePoints,
                drawing.elapsed() / 1000.0);
    server.takeCutOffLines();
    // One arrival every this many ms over all the clients' threads: a class
    // comes in over a few seconds, and the door lets only so many wait.
    const int arrivalMs = 25;
    std::mutex results;
    std::vector<qint64> floodNs;
    int floodCut = 0;
    std::atomic<int> floodDone{0};
    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<QThread>> threads;
    QElapsedTimer timer;
    timer.start();
    for (int t = 0; t < kClientThreads; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            std::vector<std::unique_ptr<BoardLink>> links;
            for (int s = t; s < kFloodEntrants; s += kClientThreads) {
                links.push_back(std::make_unique<BoardLink>(
                        server.scribblePort, tokens.at(s % tokens.size()), kClassId));
                links.back()->start();
                runFor(arrivalMs * kClientThreads);
            }
            const auto allDone = [&links] {
                return std::all_of(
                        links.begin(), links.end(), [](const auto &link) { return link->done(); });
            };
            runUntil(allDone, 10 * kWaitMs);
            {
                const std::lock_guard<std::mutex> lock(results);
                for (const auto &link : links) {
                    if (link->entered())
                        floodNs.push_back(link->entryNs());
                    else
                        ++floodCut;
                }
            }
            ++floodDone;
            // The room keeps its members until the phase ends.
            runUntil([&] { return stopping.load(); }, 10 * kWaitMs);
        }));
        threads.back()->start();
    }
    std::vector<qint64> emptyNs;
    int emptyFailed = 0;
    while (floodDone.load() < kClientThreads) {
        BoardLink entry(server.scribblePort, teacher, kEmptyClassId);
        entry.start();
        runUntil([&] { return entry.done(); }, kWaitMs);
        if (entry.entered())
            emptyNs.push_back(entry.entryNs());
        else
            ++emptyFailed;
        server.sampleMemory();
        runFor(kEmptyEntryEveryMs);
    }
    const double seconds = timer.elapsed() / 1000.0;
    stopping = true;
    for (const auto &thread : threads)
        thread->wait();
    const qint64 overGoal = std::count_if(emptyNs.begin(), emptyNs.end(), [](qint64 ns) {
        return ns > qint64(kEmptyEntryGoalMs) * 1000000;
    });
    std::printf("whiteboard: %d entries into the room of %d strokes in %.1f s: %d took the "
                "whole history (median %.2f s, last %.2f s), %d cut off\n",
                kFloodEntrants,
                kFloodStrokes,
                seconds,
                int(floodNs.size()),
                percentileMs(floodNs, 0.5) / 1000,
                percentileMs(floodNs, 1.0) / 1000,
                floodCut);
    std::printf("whiteboard: meanwhile %d entries into an empty class: p50 %.1f ms, p99 %.1f ms, "
                "max %.1f ms, %lld over %d ms, %d failed; server memory %.1f MiB (peak %.1f MiB)\n",
                int(emptyNs.size()) + emptyFailed,
                percentileMs(emptyNs, 0.5),
                percentileMs(emptyNs, 0.99),
                percentileMs(emptyNs, 1.0),
                static_cast<long long>(overGoal),
                kEmptyEntryGoalMs,
                emptyFailed,
                server.residentMiB(),
                server.peakMiB());
    for (const QByteArray &line : server.takeCutOffLines())
        std::printf("    the server: %s\n", line.constData());
}

// Eight uploads of 250 MiB at once by four students, two each (the most a
// member has under way), their bodies sent a mebibyte at a time each in
// turn: the server's resident memory above what it held before, and how
// long they took.
void uploadLoad(ServerUnderLoad &server, const QList<QByteArray> &tokens)
{
    const int uploads = 8;
    const qint64 fileBytes = 250 * 1024 * 1024;
    const QByteArray boundary = "b0undary";
    const QByteArray head = "--" + boundary
                            + "\r\nContent-Disposition: form-data; name=\"lesson_id\"\r\n\r\n"
                            + kClassId + "\r\n--" + boundary
                            + "\r\nContent-Disposition: form-data; name=\"image\"; "
                              "filename=\"film.mp4\"\r\n\r\n";
    const QByteArray tail = "\r\n--" + boundary + "--\r\n";
    const QByteArray piece(1024 * 1024, 'u');
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < uploads; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket &socket = *sockets.back();
        socket.connectToHost(QHostAddress::LocalHost, server.port);
        if (!socket.waitForConnected(kWaitMs))
            return;
        socket.write(
                "POST /file/upload HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
                + tokens.at(i / 2) + "\r\nContent-Type: multipart/form-data; boundary=" + boundary
                + "\r\nContent-Length: " + QByteArray::number(head.size() + fileBytes + tail.size())
                + "\r\n\r\n" + head);
    }
    const double idleMiB = server.residentMiB();
    double peakMiB = idleMiB;
    QElapsedTimer timer;
    timer.start();
    const auto flush = [&sockets] {
        for (const auto &socket : sockets) {
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(kWaitMs)) {
            }
        }
    };
    for (qint64 sent = 0; sent < fileBytes; sent += piece.size()) {
        for (const auto &socket : sockets)
            socket->write(piece);
        flush();
        peakMiB = qMax(peakMiB, server.residentMiB());
    }
    int kept = 0;
    for (const auto &socket : sockets) {
        socket->write(tail);
        flush();
        QByteArray answer;
        while (!answer.contains("\r\n\r\n") && socket->waitForReadyRead(kWaitMs))
            answer += socket->readAll();
        peakMiB = qMax(peakMiB, server.residentMiB());
        kept += answer.startsWith("HTTP/1.1 200") ? 1 : 0;
    }
    std::printf("%d uploads of 250 MiB at once: %d kept in %.1f s, server memory %.1f MiB "
                "before, %.1f MiB at most (%.1f MiB above)\n",
                uploads,
                kept,
                timer.elapsed() / 1000.0,
                idleMiB,
                peakMiB,
                peakMiB - idleMiB);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString program = qEnvironmentVariableIsSet("CLASSDESK_CLASSSERVER")
                                    ? qEnvironmentVariable("CLASSDESK_CLASSSERVER")
                                    : QStringLiteral(CLASSDESK_CLASSSERVER_PATH);
    const int seconds = qEnvironmentVariableIsSet("CLASSDESK_BENCH_SECONDS")
                                ? qEnvironmentVariableIntValue("CLASSDESK_BENCH_SECONDS")
                                : 30;
    ServerUnderLoad server;
    if (!server.start(program))
        return 1;
    const QByteArray teacher = teacherToken(server);
    giveRewards(server, teacher);
    const QList<QByteArray> tokens = logInAll(server);
    if (std::count(tokens.begin(), tokens.end(), QByteArray()) > 0) {
        std::fprintf(stderr, "not every student logged in\n");
        return 1;
    }
    whiteboardFlood(server, teacher, tokens);
    for (const int clients : {50, 200})
        classLoad(server, tokens, clients, seconds);
    uploadLoad(server, tokens);
    std::printf("server memory: %.1f MiB now, %.1f MiB at most\n",
                server.residentMiB(),
                server.peakMiB());
    return 0;
}
