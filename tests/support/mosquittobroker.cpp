#include "mosquittobroker.h"

#include "httpserver.h"
#include "roomwire.h"
#include "testenvironment.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int waitMs = 10000;
const char serverIdentity[] = "classdesk-server";

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// As root the broker runs as "mosquitto": it must reach and read its files.
void handToBrokerUser(const QString &folder, const QStringList &files)
{
    const passwd *account = geteuid() == 0 ? getpwnam("mosquitto") : nullptr;
    if (!account)
        return;
    for (const QString &file : files) {
        const QByteArray path = QFile::encodeName(folder + '/' + file);
        if (chown(path.constData(), account->pw_uid, account->pw_gid) != 0
            || chmod(path.constData(), 0600) != 0)
            qWarning("cannot hand %s to the broker's user", path.constData());
    }
    // Every folder above must be searchable (a private temporary root is not).
    for (QDir dir(folder); !dir.isRoot(); dir.cdUp()) {
        struct stat info;
        const QByteArray path = QFile::encodeName(dir.absolutePath());
        if (stat(path.constData(), &info) == 0 && !(info.st_mode & S_IXOTH))
            chmod(path.constData(), info.st_mode | S_IXOTH);
    }
}

} // namespace

// A libmosquitto client whose calls wait for the broker's answers.
class MosquittoBroker::Client
{
public:
    using MessageHandler = std::function<void(const QString &topic, const QByteArray &payload)>;

    explicit Client(MessageHandler onMessage = {})
        : m_onMessage(std::move(onMessage))
    {
        mosquitto_lib_init();
        m_client = mosquitto_new(nullptr, true, this);
        mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
        mosquitto_int_option(m_client, MOSQ_OPT_TCP_NODELAY, 1);
        mosquitto_connect_v5_callback_set(
                m_client, [](mosquitto *, void *self, int rc, int, const mosquitto_property *) {
                    static_cast<Client *>(self)->answer(0, rc);
                });
        mosquitto_subscribe_v5_callback_set(m_client,
                                            [](mosquitto *,
                                               void *self,
                                               int mid,
                                               int count,
                                               const int *grants,
                                               const mosquitto_property *) {
                                                static_cast<Client *>(self)->answer(
                                                        mid, count > 0 ? grants[0] : -1);
                                            });
        mosquitto_publish_v5_callback_set(
                m_client, [](mosquitto *, void *self, int mid, int rc, const mosquitto_property *) {
                    static_cast<Client *>(self)->answer(mid, rc);
                });
        mosquitto_message_v5_callback_set(
                m_client,
                [](mosquitto *,
                   void *self,
                   const mosquitto_message *message,
                   const mosquitto_property *) {
                    auto *client = static_cast<Client *>(self);
                    if (client->m_onMessage)
                        client->m_onMessage(QString::fromUtf8(message->topic),
                                            QByteArray(static_cast<const char *>(message->payload),
                                                       message->payloadlen));
                });
    }

    ~Client()
    {
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
        mosquitto_destroy(m_client);
        mosquitto_lib_cleanup();
    }

    // The broker's connect reason code, or -1 when it did not answer.
    int connect(quint16 port, const QString &user, const QString &password)
    {
        mosquitto_username_pw_set(
                m_client, user.toUtf8().constData(), password.toUtf8().constData());
        mosquitto_loop_start(m_client);
        if (mosquitto_connect_async(m_client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
            return -1;
        return awaitAnswer(0);
    }

    bool subscribe(const QString &topic)
    {
        int mid = 0;
        if (mosquitto_subscribe_v5(m_client, &mid, topic.toUtf8().constData(), 1, 0, nullptr)
            != MOSQ_ERR_SUCCESS)
            return false;
        const int grant = awaitAnswer(mid);
        return grant >= 0 && grant < 0x80;
    }

    // The acknowledgement's reason code, or -1 without one.
    int publish(const QString &topic, const QByteArray &payload)
    {
        int mid = 0;
        std::unique_lock<std::mutex> lock(m_mutex); // the answer must find the mid waited for
        if (mosquitto_publish_v5(m_client,
                                 &mid,
                                 topic.toUtf8().constData(),
                                 payload.size(),
                                 payload.constData(),
                                 1,
                                 false,
                                 nullptr)
            != MOSQ_ERR_SUCCESS)
            return -1;
        return awaitAnswer(mid, lock);
    }

    // For the network thread itself, which cannot wait for the answer.
    void publishWithoutWaiting(const QString &topic, const QByteArray &payload)
    {
        mosquitto_publish_v5(m_client,
                             nullptr,
                             topic.toUtf8().constData(),
                             payload.size(),
                             payload.constData(),
                             1,
                             false,
                             nullptr);
    }

private:
    void answer(int mid, int code)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_answers[mid] = code;
        }
        m_answered.notify_all();
    }

    int awaitAnswer(int mid)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return awaitAnswer(mid, lock);
    }

    int awaitAnswer(int mid, std::unique_lock<std::mutex> &lock)
    {
        if (!m_answered.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
                return m_answers.count(mid) > 0;
            }))
            return -1;
        const int code = m_answers[mid];
        m_answers.erase(mid);
        return code;
    }

    MessageHandler m_onMessage;
    mosquitto *m_client = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::map<int, int> m_answers;
};

MosquittoBroker::MosquittoBroker(QObject *parent)
    : QObject(parent)
    , m_serverToken(QString::number(QRandomGenerator::global()->generate64(), 36))
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardError);
    // Once it runs, the broker's log would only pile up here.
    connect(&m_process, &QProcess::readyReadStandardError, this, [this] {
        if (m_running)
            m_process.readAllStandardError();
    });
}

MosquittoBroker::~MosquittoBroker()
{
    stop();
}

void MosquittoBroker::addUser(const QString &userId,
                              const QString &token,
                              const QStringList &rooms,
                              const QString &role)
{
    m_users.insert(userId, {token, rooms, role});
}

QString MosquittoBroker::httpAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QString MosquittoBroker::httpsAddress() const
{
    return QStringLiteral("https://127.0.0.1:%1/").arg(m_tlsPort);
}

QString MosquittoBroker::certificateFile() const
{
    return m_folder + "/cert.pem";
}

qint64 MosquittoBroker::processId() const
{
    return m_process.processId();
}

bool MosquittoBroker::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

bool MosquittoBroker::start()
{
    if (isRunning())
        return true;
    const bool portsChosen = m_port != 0;
    if (!portsChosen && !writeFiles())
        return false;
    // A port found free may be taken before the broker binds it: try anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!portsChosen) {
            m_port = freeLoopbackPort();
            m_tlsPort = freeLoopbackPort();
        }
        if (launch())
            break;
        if (portsChosen)
            return false;
    }
    if (!isRunning())
        return false;
    m_server = std::make_unique<Client>(
            [this](const QString &topic, const QByteArray &payload) { relay(topic, payload); });
    return m_server->connect(m_port, serverIdentity, m_serverToken) == 0
           && m_server->subscribe("classdesk/+/reward/+") && m_server->subscribe("classdesk/+/all");
}

bool MosquittoBroker::writeFiles()
{
    m_folder = TestEnvironment::freshDir(
            QStringLiteral("mosquitto-%1").arg(QRandomGenerator::global()->generate(), 0, 16));
    const HttpServer::TlsIdentity identity = HttpServer::makeSelfSignedIdentity(m_folder);
    if (identity.certificate.isNull())
        return false;

    QByteArray passwords = QByteArray(serverIdentity) + ':' + m_serverToken.toUtf8() + '\n';
    QByteArray acl = QByteArray("user ") + serverIdentity + "\ntopic readwrite classdesk/#\n";
    for (auto user = m_users.cbegin(); user != m_users.cend(); ++user) {
        passwords += user.key().toUtf8() + ':' + user->token.toUtf8() + '\n';
        acl += "\nuser " + user.key().toUtf8() + '\n';
        for (const QString &room : user->rooms) {
            const QByteArray base = "classdesk/" + room.toUtf8() + '/';
            const QByteArray self = user.key().toUtf8();
            acl += "topic readwrite " + base + "all\n"  //
                   + "topic write " + base + "user/#\n" //
                   + "topic read " + base + "user/" + self + '\n' + "topic read " + base
                   + "presence/#\n" //
                   + "topic write " + base + "presence/" + self + '\n' + "topic read " + base
                   + "push\n" //
                   + "topic write " + base + "ping/" + self
                   + '\n'
                   // Rewards under one's own id, so the server knows the sender.
                   + "topic write " + base + "reward/" + self
                   + '\n'
                   // The media kit's records: everyone's read, one's own written.
                   + "topic read " + base + "media/#\n" //
                   + "topic write " + base + "media/" + self + "/#\n";
        }
    }
    TestEnvironment::writeFile(m_folder + "/passwd", passwords);
    TestEnvironment::writeFile(m_folder + "/acl", acl);
    // The broker keeps only hashes of the passwords.
    if (QProcess::execute("mosquitto_passwd", {"-U", m_folder + "/passwd"}) != 0)
        return false;
    handToBrokerUser(m_folder, {"passwd", "acl", "cert.pem", "key.pem"});
    return true;
}

bool MosquittoBroker::launch()
{
    const QString config
            = QStringLiteral(
                      "per_listener_settings false\n"
                      "allow_anonymous false\n"
                      "password_file %1/passwd\n"
                      "acl_file %1/acl\n"
                      "set_tcp_nodelay true\n"
                      "persistence false\n"
                      "log_dest stderr\n"
                      "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n"
                      "listener %2 127.0.0.1\n"
                      "listener %3 127.0.0.1\n"
                      "certfile %1/cert.pem\n"
                      "keyfile %1/key.pem\n")
                      .arg(m_folder)
                      .arg(m_port)
                      .arg(m_tlsPort);
    TestEnvironment::writeFile(m_folder + "/mosquitto.conf", config.toUtf8());
    m_process.start("mosquitto", {"-c", m_folder + "/mosquitto.conf"});
    if (!m_process.waitForStarted(waitMs))
        return false;
    // The broker says so once both listeners are open.
    QByteArray log;
    const QDeadlineTimer deadline(waitMs);
    while (!log.contains(" running") && m_process.state() == QProcess::Running
           && !deadline.hasExpired()) {
        m_process.waitForReadyRead(int(deadline.remainingTime()));
        log += m_process.readAllStandardError();
    }
    m_running = log.contains(" running");
    if (m_running)
        return true;
    qWarning("mosquitto did not start: %s", log.constData());
    stop();
    return false;
}

void MosquittoBroker::stop()
{
    m_server.reset();
    m_running = false;
    if (m_process.state() == QProcess::NotRunning)
        return;
    const pid_t pid = pid_t(m_process.processId());
    ::kill(pid, SIGTERM);
    if (!m_process.waitForFinished(waitMs)) {
        ::kill(pid, SIGKILL);
        m_process.waitForFinished(waitMs);
    }
}

bool MosquittoBroker::push(const QString &roomId,
                           const QString &kind,
                           const QString &type,
                           const QString &content)
{
    if (!m_server)
        return false;
    const RoomWire::Envelope envelope{
            kind, type, content, QString::fromLatin1(serverIdentity), QString()};
    return m_server->publish(RoomWire::roomTopic(roomId, "push"), RoomWire::encode(envelope)) == 0;
}

int MosquittoBroker::publishAs(const QString &userId,
                               const QString &topic,
                               const QByteArray &payload)
{
    Client client;
    if (client.connect(m_port, userId, m_users.value(userId).token) != 0)
        return -1;
    return client.publish(topic, payload);
}

// On the server client's network thread: what the message server does with
// rewards and class starts and ends. The user table is read only: it is
// written before the server's client starts.
void MosquittoBroker::relay(const QString &topic, const QByteArray &payload)
{
    QString roomId;
    QString leaf;
    RoomWire::Envelope envelope;
    if (!RoomWire::splitTopic(topic, &roomId, &leaf) || !RoomWire::decode(payload, &envelope))
        return;
    RoomWire::Envelope pushed{RoomWire::KindPush,
                              QString(),
                              envelope.content,
                              QString::fromLatin1(serverIdentity),
                              QString()};
    static const QString rewardLeaf = QStringLiteral("reward/");
    if (leaf.startsWith(rewardLeaf) && envelope.type == "award_new") {
        // The sender is the login that wrote the topic, not the envelope's word.
        const QString sender = leaf.mid(rewardLeaf.size());
        if (!mayReward(roomId, sender)) {
            QMetaObject::invokeMethod(
                    this,
                    [this, roomId, sender] { emit rewardRefused(roomId, sender); },
                    Qt::QueuedConnection);
            return;
        }
        pushed.type = QStringLiteral("award");
    } else if (leaf == "all" && envelope.type == "class") {
        const QString command = QJsonDocument::fromJson(envelope.content.toUtf8())
                                        .object()
                                        .value("cmdtype")
                                        .toString();
        if (command != "start" && command != "end")
            return;
        const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
        pushed = {RoomWire::KindClassOperate,
                  command,
                  QStringLiteral("%1.%2")
                          .arg(nowMs / 1000)
                          .arg(nowMs % 1000, 3, 10, QLatin1Char('0')),
                  QString::fromLatin1(serverIdentity),
                  QString()};
    } else {
        return;
    }
    m_server->publishWithoutWaiting(RoomWire::roomTopic(roomId, "push"), RoomWire::encode(pushed));
}

bool MosquittoBroker::mayReward(const QString &roomId, const QString &userId) const
{
    const auto user = m_users.constFind(userId);
    return user != m_users.cend() && user->rooms.contains(roomId)
           && (user->role == "teacher" || user->role == "assistant");
}

QString MosquittoBroker::enterText(const QString &address,
                                   const QString &userId,
                                   const QString &token,
                                   const QString &roomId,
                                   const QString &role)
{
    const QJsonObject user{{"userid", userId},
                           {"username", "name of " + userId},
                           {"token", "Bearer " + token},
                           {"role", role},
                           {"avatar", QString()}};
    const QJsonObject room{
            {"roomid", roomId}, {"classmode", 1}, {"playmode", 1}, {"institutionid", "0"}};
    const QJsonObject enter{{"address", address},
                            {"channeltype", "1"},
                            {"clientType", "win"},
                            {"language", 0},
                            {"room", room},
                            {"user", user}};
    return QString::fromUtf8(QJsonDocument(enter).toJson(QJsonDocument::Compact));
}
