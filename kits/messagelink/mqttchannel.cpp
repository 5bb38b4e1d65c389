#include "mqttchannel.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono;

const int keepAliveSeconds = 5;
const int connectTimeoutMs = 10000;
const int pingPeriodMs = 10000;
const int ackAgeLimitMs = 8000;
const int waitingCountLimit = 500;
const std::size_t queueLimit = 5000;
// Of each sender, the marks of that many messages heard last: more than a
// sender has waiting for their acknowledgements, which are all it sends
// again.
const int heardMarksLimit = 2 * waitingCountLimit;
// How long the server keeps the session of a member whose connection was lost.
const int sessionExpirySeconds = 300;
// How long leaving waits for the network thread's DISCONNECT.
const int closeWaitMs = 2000;
const int loopTimeoutMs = 1000;
const char *const recordTag = "messagelink";

// Login failure codes of MsgChannelNotify::loginFailed.
enum LoginFailure { BadEnterText = 1, Refused = 2, Unreachable = 3, ProtocolRefused = 4 };

LoginFailure failureForConnack(int reasonCode)
{
    switch (reasonCode) {
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
    case MQTT_RC_NOT_AUTHORIZED:
    case MQTT_RC_BANNED:
    case MQTT_RC_BAD_AUTHENTICATION_METHOD:
        return Refused;
    case MQTT_RC_MALFORMED_PACKET:
    case MQTT_RC_PROTOCOL_ERROR:
    case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION:
    case MQTT_RC_CLIENTID_NOT_VALID:
        return ProtocolRefused;
    default:
        return Unreachable;
    }
}

double timeScaleFromEnvironment()
{
    const char *text = std::getenv("MESSAGELINK_TIME_SCALE");
    const double scale = text ? std::atof(text) : 0.0;
    return scale > 0.0 ? scale : 1.0;
}

// One id per user, class and device: a reconnecting client takes over its
// own session (and what waits in it) instead of living beside it.
QString clientIdFor(const QString &userId, const QString &roomId)
{
    QFile machineId(QStringLiteral("/etc/machine-id"));
    QByteArray device = machineId.open(QIODevice::ReadOnly) ? machineId.readAll().trimmed()
                                                            : QSysInfo::machineHostName().toUtf8();
    return QStringLiteral("classdesk-%1-%2-%3")
            .arg(userId, roomId, QString::fromUtf8(device.left(12)));
}

// The name a key message is reported under.
QString keyNameFor(const QString &type, const QString &content)
{
    const QString command
            = QJsonDocument::fromJson(content.toUtf8()).object().value("cmdtype").toString();
    if (command == "start")
        return QStringLiteral("startClass");
    if (command == "end")
        return QStringLiteral("endClass");
    return type;
}

// The trusted certificates where OpenSSL's defaults look for them. Named
// explicitly: libmosquitto's own "operating system certificates" option
// fails every reconnection after the first connection.
void trustSystemCertificates(mosquitto *client)
{
    QByteArray caFile = qgetenv("SSL_CERT_FILE");
    if (!caFile.isEmpty() && !QFileInfo(QFile::decodeName(caFile)).isReadable())
        caFile.clear();
    QByteArray caDirectory = qgetenv("SSL_CERT_DIR");
    if (caDirectory.isEmpty())
        caDirectory = "/etc/ssl/certs";
    mosquitto_tls_set(client,
                      caFile.isEmpty() ? nullptr : caFile.constData(),
                      caDirectory.constData(),
                      nullptr,
                      nullptr,
                      nullptr);
}

QString tooLargeNotice(int bytes)
{
    return QStringLiteral("message of %1 bytes too large: dropped").arg(bytes);
}

QString onlineReasonOf(const mosquitto_property *properties)
{
    char *name = nullptr;
    char *value = nullptr;
    QString reason;
    if (mosquitto_property_read_string_pair(
                properties, MQTT_PROP_USER_PROPERTY, &name, &value, false)
        && name && QByteArray(name) == RoomWire::OnlineProperty)
        reason = QString::fromUtf8(value);
    std::free(name);
    std::free(value);
    return reason;
}

} // namespace

// One libmosquitto client and the network thread that runs it: the thread
// connects, again after every loss (waiting 1 s, then up to 4 s), and hands
// each event of the client to the channel. A connection is made anew for
// every connection the caller asks for, so that stale events can be told
// from current ones. libmosquitto sends CONNECT properties (the session
// expiry that keeps a member's session, the largest packet it takes) only
// with mosquitto_connect_bind_v5, which waits for the TCP connection: so
// every connection is made on this thread, never on the library thread.
struct MqttChannel::Connection
{
    Connection(MqttChannel *owner, std::uint64_t connectionNumber)
        : number(connectionNumber)
        , m_channel(owner)
    {}
    ~Connection()
    {
        if (client)
            mosquitto_destroy(client);
        mosquitto_property_free_all(&connectProperties);
    }

    const std::uint64_t number;
    mosquitto *client = nullptr;
    QByteArray host;
    int port = 0;
    mosquitto_property *connectProperties = nullptr;

    static void start(const std::shared_ptr<Connection> &self)
    {
        self->m_thread = std::thread([self] { self->run(); });
    }

    // Lets go of the channel, then ends the connection, with the will or
    // without, keeping the member's session or ending it, and the thread.
    // Waits a moment for the thread; one caught in a slow TCP connect ends
    // by itself later.
    void close(int disconnectReason, ServerSession session)
    {
        {
            std::lock_guard<std::mutex> lock(m_linkMutex);
            m_channel = nullptr;
        }
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            m_stopping = true;
            m_stopAskedAt = LibraryThread::Clock::now();
            m_disconnectReason = disconnectReason;
            m_endSession = session == ServerSession::End;
        }
        m_changed.notify_all();
        sendDisconnect();
        std::unique_lock<std::mutex> lock(m_stateMutex);
        const bool finished = m_changed.wait_for(
                lock, milliseconds(closeWaitMs), [this] { return m_finished; });
        lock.unlock();
        if (finished)
            m_thread.join();
        else
            m_thread.detach();
    }

    static Connection *of(void *userData) { return static_cast<Connection *>(userData); }

    // Hands an event to the channel unless it has let go of this connection.
    template<typename Call>
    void post(Call call)
    {
        std::lock_guard<std::mutex> lock(m_linkMutex);
        if (MqttChannel *channel = m_channel)
            channel->networkEvent(number, [channel, call = std::move(call)] { call(channel); });
    }

    // The server's connect flags: the first says it kept the client's
    // session.
    static void
    connected(mosquitto *, void *userData, int reasonCode, int flags, const mosquitto_property *)
    {
        Connection *self = of(userData);
        if (reasonCode == 0)
            self->m_loggedIn = true;
        const bool sessionKept = (flags & 1) != 0;
        self->post([reasonCode, sessionKept](MqttChannel *channel) {
            channel->onConnected(reasonCode, sessionKept);
        });
    }

    static void subscribed(mosquitto *,
                           void *userData,
                           int,
                           int count,
                           const int *grants,
                           const mosquitto_property *)
    {
        Connection *self = of(userData);
        QVector<int> granted(grants, grants + count);
        self->post([granted](MqttChannel *channel) { channel->onSubscribed(granted); });
    }

    static void disconnected(mosquitto *, void *userData, int, const mosquitto_property *)
    {
        Connection *self = of(userData);
        self->post([](MqttChannel *channel) { channel->onDisconnected(); });
    }

    static void
    published(mosquitto *, void *userData, int mid, int reasonCode, const mosquitto_property *)
    {
        Connection *self = of(userData);
        self->post(
                [mid, reasonCode](MqttChannel *channel) { channel->onPublished(mid, reasonCode); });
    }

    // libmosquitto reports some failures, a refused certificate among them,
    // only in its log.
    static void logged(mosquitto *, void *userData, int level, const char *text)
    {
        if (!(level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)))
            return;
        Connection *self = of(userData);
        const QString line = QString::fromUtf8(text);
        self->post([line, level](MqttChannel *channel) { channel->onLibraryLog(level, line); });
    }

    static void message(mosquitto *,
                        void *userData,
                        const mosquitto_message *message,
                        const mosquitto_property *properties)
    {
        Connection *self = of(userData);
        const QString topic = QString::fromUtf8(message->topic);
        const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
        const QString reason = onlineReasonOf(properties);
        self->post([topic, payload, reason](MqttChannel *channel) {
            channel->onMessage(topic, payload, reason);
        });
    }

private:
    void run()
    {
        int retrySeconds = 1;
        while (!stopAsked()) {
            const int rc = mosquitto_connect_bind_v5(
                    client, host.constData(), port, keepAliveSeconds, nullptr, connectProperties);
            if (rc == MOSQ_ERR_SUCCESS) {
                // Asked to stop while it connected: the DISCONNECT goes out now.
                if (stopAsked())
                    sendDisconnect();
                while (mosquitto_loop(client, loopTimeoutMs, 1) == MOSQ_ERR_SUCCESS
                       && !stopOverdue()) {
                }
            } else {
                const QString reason = QString::fromUtf8(
                        rc == MOSQ_ERR_ERRNO ? strerror(errno) : mosquitto_strerror(rc));
                post([reason](MqttChannel *channel) { channel->onConnectFailed(reason); });
            }
            if (m_loggedIn.exchange(false))
                retrySeconds = 1;
            if (waitForStop(seconds(retrySeconds)))
                break;
            retrySeconds = std::min(retrySeconds * 2, 4);
        }
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            m_finished = true;
        }
        m_changed.notify_all();
    }

    void sendDisconnect()
    {
        int reason = MQTT_RC_NORMAL_DISCONNECTION;
        bool endSession = false;
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            reason = m_disconnectReason;
            endSession = m_endSession;
        }
        mosquitto_property *properties = nullptr;
        if (endSession)
            mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, 0);
        mosquitto_disconnect_v5(client, reason, properties);
        mosquitto_property_free_all(&properties);
    }

    bool stopAsked()
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        return m_stopping;
    }

    // The DISCONNECT could not go out in time (a peer that reads nothing).
    bool stopOverdue()
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        return m_stopping
               && LibraryThread::Clock::now() - m_stopAskedAt > milliseconds(closeWaitMs);
    }

    bool waitForStop(milliseconds delay)
    {
        std::unique_lock<std::mutex> lock(m_stateMutex);
        return m_changed.wait_for(lock, delay, [this] { return m_stopping; });
    }

    std::mutex m_linkMutex;
    MqttChannel *m_channel; // null once the channel let go
    std::atomic<bool> m_loggedIn{false};

    std::mutex m_stateMutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    bool m_finished = false;
    LibraryThread::Clock::time_point m_stopAskedAt;
    int m_disconnectReason = MQTT_RC_NORMAL_DISCONNECTION;
    bool m_endSession = false;

    std::thread m_thread;
};

MqttChannel::MqttChannel()
    : m_timeScale(timeScaleFromEnvironment())
{}

MqttChannel::~MqttChannel()
{
    m_thread.stop();
    // The network thread must not reach a freed channel.
    closeConnection();
}

void MqttChannel::release(MqttChannel *channel)
{
    if (channel->m_thread.isCurrent()) {
        // Asked from inside a notification: silent at once, for the thread
        // cannot wait for itself.
        channel->m_released = true;
        channel->m_thread.post([channel] { channel->leave(); });
        std::thread([channel] { delete channel; }).detach();
        return;
    }
    // While the room is left only the key messages' results are told: each
    // one waiting gets its result before the release returns.
    channel->m_releasing = true;
    channel->m_thread.post([channel] {
        channel->leave();
        channel->m_released = true;
    });
    delete channel;
}

std::chrono::milliseconds MqttChannel::scaled(int milliseconds) const
{
    return std::chrono::milliseconds(std::max<long long>(1, llround(milliseconds * m_timeScale)));
}

template<typename Call>
void MqttChannel::notify(Call call)
{
    MsgChannelNotify *target = m_notify.load();
    if (target && !m_released && !m_releasing)
        call(target);
}

template<typename Call>
void MqttChannel::notifyMembers(Call call)
{
    OnlineMembersNotify *target = m_membersNotify.load();
    if (target && !m_released && !m_releasing)
        call(target);
}

void MqttChannel::record(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    notify([&](MsgChannelNotify *n) { n->onRecordLog(recordTag, bytes.constData()); });
}

void MqttChannel::keyResult(const QString &keyName, bool delivered)
{
    if (keyName.isEmpty())
        return;
    const QByteArray name = keyName.toUtf8();
    MsgChannelNotify *target = m_notify.load();
    if (target && !m_released)
        target->onKeyMessageSent(name.constData(), delivered ? "true" : "false");
}

std::uint64_t MqttChannel::beginWaiting()
{
    std::lock_guard<std::mutex> lock(m_waitingMutex);
    const std::uint64_t ticket = ++m_lastTicket;
    m_waiting.emplace(ticket, LibraryThread::Clock::now());
    return ticket;
}

void MqttChannel::endWaiting(std::uint64_t ticket)
{
    std::lock_guard<std::mutex> lock(m_waitingMutex);
    m_waiting.erase(ticket);
}

// --- Operations: copy the texts, then hand over to the library thread.

void MqttChannel::setNotify(MsgChannelNotify *notify)
{
    m_notify = notify;
}

void MqttChannel::setMembersNotify(OnlineMembersNotify *notify)
{
    m_membersNotify = notify;
}

void MqttChannel::enterRoom(const char *enterJson)
{
    const QByteArray text(enterJson ? enterJson : "");
    m_thread.post([this, text] { startSession(text); });
}

void MqttChannel::reconnectWithAddress(const char *address)
{
    const QString text = QString::fromUtf8(address ? address : "");
    m_thread.post([this, text] { reconnect(text); });
}

void MqttChannel::leaveRoom()
{
    m_thread.post([this] { leave(); });
}

void MqttChannel::sendStream(
        const char *type, const char *content, const char *target, bool keyFlag, bool dropIfOffline)
{
    RoomWire::Envelope envelope{RoomWire::KindStream,
                                QString::fromUtf8(type ? type : ""),
                                QString::fromUtf8(content ? content : ""),
                                QString(),
                                QString::fromUtf8(target ? target : "")};
    Outgoing outgoing;
    if (keyFlag)
        outgoing.keyName = keyNameFor(envelope.type, envelope.content);
    outgoing.ticket = beginWaiting();
    m_thread.post([this, envelope, outgoing, dropIfOffline]() mutable {
        if (m_session) {
            stamp(envelope);
            outgoing.leaf = RoomWire::messageLeaf(envelope.to, envelope.from);
        }
        outgoing.payload = RoomWire::encode(envelope);
        send(outgoing, dropIfOffline);
    });
}

void MqttChannel::sendLowQualityMessage(const char *type, const char *content, const char *target)
{
    const RoomWire::Envelope envelope{RoomWire::KindLowQuality,
                                      QString::fromUtf8(type ? type : ""),
                                      QString::fromUtf8(content ? content : ""),
                                      QString(),
                                      QString::fromUtf8(target ? target : "")};
    m_thread.post([this, envelope] { sendLowQuality(envelope); });
}

void MqttChannel::sendReward(const char *type, const char *content, const char *target)
{
    RoomWire::Envelope envelope{RoomWire::KindReward,
                                QString::fromUtf8(type ? type : ""),
                                QString::fromUtf8(content ? content : ""),
                                QString(),
                                QString::fromUtf8(target ? target : "")};
    Outgoing outgoing;
    outgoing.ticket = beginWaiting();
    m_thread.post([this, envelope, outgoing]() mutable {
        if (m_session)
            stamp(envelope);
        // Under the sender's own id, which only that login may write: the
        // server knows who rewards without trusting the envelope.
        outgoing.leaf = QStringLiteral("reward/") + envelope.from;
        outgoing.payload = RoomWire::encode(envelope);
        send(outgoing, false);
    });
}

void MqttChannel::requestOnlineMemberList(int start, int end)
{
    m_thread.post([this, start, end] { answerMemberList(start, end); });
}

int MqttChannel::checkSendStatus()
{
    std::lock_guard<std::mutex> lock(m_waitingMutex);
    if (m_waiting.size() > std::size_t(waitingCountLimit))
        return 2;
    const auto oldest = m_waiting.empty() ? LibraryThread::Clock::now() : m_waiting.begin()->second;
    return LibraryThread::Clock::now() - oldest > scaled(ackAgeLimitMs) ? 1 : 0;
}

void MqttChannel::searchMembers(const char *keyword)
{
    const QString text = QString::fromUtf8(keyword ? keyword : "");
    m_thread.post([this, text] { answerSearch(text); });
}

void MqttChannel::networkEvent(std::uint64_t number, LibraryThread::Task task)
{
    m_thread.post([this, number, task = std::move(task)] {
        // Events of a connection closed meanwhile are stale.
        if (m_connection && m_connection->number == number)
            task();
    });
}

// --- Library thread: sessions and connections.

void MqttChannel::startSession(const QByteArray &enterJson)
{
    closeConnection(Presence::EmptyByWill, ServerSession::End);
    dropWaiting(true);
    m_beforeLogin.clear();
    m_session.reset();
    const QJsonObject enter = QJsonDocument::fromJson(enterJson).object();
    const QJsonObject user = enter.value("user").toObject();
    auto session = std::make_unique<Session>();
    session->roomId = enter.value("room").toObject().value("roomid").toString();
    session->self.userId = user.value("userid").toString();
    session->self.userName = user.value("username").toString();
    session->self.role = RoomWire::roleName(user.value("role").toString());
    session->self.avatar = user.value("avatar").toString();
    session->password = user.contains("token") ? user.value("token").toString()
                                               : user.value("code").toString();
    if (session->password.startsWith("Bearer "))
        session->password.remove(0, 7);
    const QString address = enter.value("address").toString();
    // Topic levels come from these ids.
    if (!RoomWire::isTopicLevel(session->roomId) || !RoomWire::isTopicLevel(session->self.userId)
        || address.isEmpty()) {
        record(QStringLiteral("enter text unusable (user, room or address missing or invalid)"));
        notify([](MsgChannelNotify *n) { n->loginFailed(BadEnterText); });
        return;
    }
    session->clientId = clientIdFor(session->self.userId, session->roomId);
    // New for every entry, so that no message of this one bears the mark of
    // one the others heard from an earlier entry.
    session->messagePrefix = QString::number(QRandomGenerator::system()->generate64(), 36);
    m_heardMarks.clear();
    m_session = std::move(session);
    record(QStringLiteral("enter room %1 as %2").arg(m_session->roomId, m_session->self.userId));
    connectTo(address);
}

void MqttChannel::reconnect(const QString &address)
{
    if (!m_session) {
        record(QStringLiteral("reconnect without a room entered"));
        notify([](MsgChannelNotify *n) { n->loginFailed(BadEnterText); });
        return;
    }
    closeConnection();
    connectTo(address);
}

void MqttChannel::leave()
{
    bool loggedOut = false;
    if (m_connection && m_phase == Phase::LoggedIn) {
        // An empty retained presence, marked as a logout, before the
        // orderly disconnect that discards the will.
        mosquitto_property *properties = nullptr;
        mosquitto_property_add_string_pair(
                &properties, MQTT_PROP_USER_PROPERTY, RoomWire::OnlineProperty, "logout");
        const QByteArray topic
                = RoomWire::roomTopic(m_session->roomId, "presence/" + m_session->self.userId)
                          .toUtf8();
        mosquitto_publish_v5(
                m_connection->client, nullptr, topic.constData(), 0, nullptr, 1, true, properties);
        mosquitto_property_free_all(&properties);
        loggedOut = true;
    }
    closeConnection(loggedOut ? Presence::AlreadyEmptied : Presence::EmptyByWill,
                    ServerSession::End);
    dropWaiting(true);
    m_beforeLogin.clear();
    m_session.reset();
}

void MqttChannel::connectTo(const QString &address)
{
    const QUrl url(address);
    const bool tls = url.scheme() == "https";
    if ((!tls && url.scheme() != "http") || url.host().isEmpty()) {
        record(QStringLiteral("unusable address: %1").arg(address));
        notify([](MsgChannelNotify *n) { n->loginFailed(BadEnterText); });
        return;
    }
    auto connection = std::make_shared<Connection>(this, ++m_connectionCount);
    // Clean start off: the server keeps the session while the member is away.
    connection->client
            = mosquitto_new(m_session->clientId.toUtf8().constData(), false, connection.get());
    if (!connection->client) {
        record(QStringLiteral("no client: %1").arg(QString::fromUtf8(strerror(errno))));
        notify([](MsgChannelNotify *n) { n->loginFailed(Unreachable); });
        return;
    }
    connection->host = url.host().toUtf8();
    connection->port = url.port(tls ? 8883 : 1883);
    mosquitto_property_add_int32(&connection->connectProperties,
                                 MQTT_PROP_SESSION_EXPIRY_INTERVAL,
                                 sessionExpirySeconds);
    mosquitto_property_add_int32(&connection->connectProperties,
                                 MQTT_PROP_MAXIMUM_PACKET_SIZE,
                                 RoomWire::MaxPacketBytes);
    mosquitto *client = connection->client;
    mosquitto_threaded_set(client, true);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(client, MOSQ_OPT_TCP_NODELAY, 1);
    if (tls)
        trustSystemCertificates(client);
    mosquitto_username_pw_set(client,
                              m_session->self.userId.toUtf8().constData(),
                              m_session->password.toUtf8().constData());
    // A client that vanishes empties its presence through its will.
    mosquitto_property *willProperties = nullptr;
    mosquitto_property_add_string_pair(
            &willProperties, MQTT_PROP_USER_PROPERTY, RoomWire::OnlineProperty, "offline");
    const QByteArray presence
            = RoomWire::roomTopic(m_session->roomId, "presence/" + m_session->self.userId).toUtf8();
    mosquitto_will_set_v5(client, presence.constData(), 0, nullptr, 1, true, willProperties);
    mosquitto_connect_v5_callback_set(client, &Connection::connected);
    mosquitto_subscribe_v5_callback_set(client, &Connection::subscribed);
    mosquitto_disconnect_v5_callback_set(client, &Connection::disconnected);
    mosquitto_publish_v5_callback_set(client, &Connection::published);
    mosquitto_message_v5_callback_set(client, &Connection::message);
    mosquitto_log_callback_set(client, &Connection::logged);

    m_connection = connection;
    m_phase = Phase::Connecting;
    notify([](MsgChannelNotify *n) { n->onStartConnect(); });
    record(QStringLiteral("connect to %1:%2%3")
                   .arg(url.host())
                   .arg(connection->port)
                   .arg(tls ? " over TLS" : ""));
    Connection::start(connection);
    const std::uint64_t number = m_connection->number;
    m_connectTimer = m_thread.postAfter(milliseconds(connectTimeoutMs), [this, number] {
        m_connectTimer = 0;
        if (m_connection && m_connection->number == number
            && (m_phase == Phase::Connecting || m_phase == Phase::Subscribing
                || m_phase == Phase::Announcing)) {
            record(QStringLiteral("no login in time"));
            failAttempt(Unreachable);
        }
    });
}

void MqttChannel::failAttempt(int code)
{
    closeConnection();
    notify([code](MsgChannelNotify *n) { n->loginFailed(code); });
}

void MqttChannel::closeConnection(Presence presence, ServerSession session)
{
    if (m_connectTimer)
        m_thread.cancel(m_connectTimer);
    if (m_pingTimer)
        m_thread.cancel(m_pingTimer);
    m_connectTimer = m_pingTimer = 0;
    m_pingMid = 0;
    m_presenceMid = 0;
    m_phase = Phase::Idle;
    // What the old connection had not seen acknowledged goes out again on
    // the next one, in its order.
    for (auto it = m_inFlight.rbegin(); it != m_inFlight.rend(); ++it)
        m_queue.push_front(it->second);
    m_inFlight.clear();
    if (!m_connection)
        return;
    const std::shared_ptr<Connection> connection = std::move(m_connection);
    // Closed for another connection or room, the member must not seem to
    // stay: the broker publishes the will that empties its presence.
    connection->close(presence == Presence::EmptyByWill ? MQTT_RC_DISCONNECT_WITH_WILL_MSG
                                                        : MQTT_RC_NORMAL_DISCONNECTION,
                      session);
}

void MqttChannel::dropWaiting(bool reportKeys)
{
    for (const Outgoing &outgoing : m_queue) {
        endWaiting(outgoing.ticket);
        if (reportKeys)
            keyResult(outgoing.keyName, false);
    }
    m_queue.clear();
}

// --- Library thread: sending.

void MqttChannel::send(Outgoing outgoing, bool dropIfOffline)
{
    // The server would end the connection of a member sending it.
    if (outgoing.payload.size() > RoomWire::MaxEnvelopeBytes) {
        refuse(outgoing, tooLargeNotice(outgoing.payload.size()));
        return;
    }
    if (m_phase == Phase::LoggedIn && publish(outgoing, 1))
        return;
    if (!m_session || dropIfOffline) {
        refuse(outgoing, QString());
        return;
    }
    if (m_queue.size() >= queueLimit) {
        refuse(m_queue.front(), QStringLiteral("send queue full: oldest message dropped"));
        m_queue.pop_front();
    }
    m_queue.push_back(std::move(outgoing));
}

void MqttChannel::refuse(const Outgoing &outgoing, const QString &reason)
{
    if (!reason.isEmpty())
        record(reason);
    endWaiting(outgoing.ticket);
    keyResult(outgoing.keyName, false);
}

bool MqttChannel::publish(const Outgoing &outgoing, int qos)
{
    const QByteArray topic = RoomWire::roomTopic(m_session->roomId, outgoing.leaf).toUtf8();
    int mid = 0;
    const int rc = mosquitto_publish_v5(m_connection->client,
                                        &mid,
                                        topic.constData(),
                                        outgoing.payload.size(),
                                        outgoing.payload.constData(),
                                        qos,
                                        false,
                                        nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        record(QStringLiteral("publish failed: %1").arg(QString::fromUtf8(mosquitto_strerror(rc))));
        return false;
    }
    if (qos > 0)
        m_inFlight.emplace(mid, outgoing);
    return true;
}

void MqttChannel::flushQueue()
{
    while (!m_queue.empty() && m_phase == Phase::LoggedIn) {
        if (!publish(m_queue.front(), 1))
            return;
        m_queue.pop_front();
    }
}

void MqttChannel::sendLowQuality(RoomWire::Envelope envelope)
{
    if (m_phase != Phase::LoggedIn)
        return;
    stamp(envelope);
    Outgoing outgoing;
    outgoing.leaf = RoomWire::messageLeaf(envelope.to, envelope.from);
    outgoing.payload = RoomWire::encode(envelope);
    if (outgoing.payload.size() > RoomWire::MaxEnvelopeBytes)
        record(tooLargeNotice(outgoing.payload.size()));
    else
        publish(outgoing, 0);
}

void MqttChannel::sendPing()
{
    m_pingTimer = 0;
    if (m_phase != Phase::LoggedIn)
        return;
    const QByteArray topic
            = RoomWire::roomTopic(m_session->roomId, "ping/" + m_session->self.userId).toUtf8();
    // One round trip at a time: a ping still unanswered is not repeated.
    int mid = 0;
    if (!m_pingMid
        && mosquitto_publish_v5(
                   m_connection->client, &mid, topic.constData(), 0, nullptr, 1, false, nullptr)
                   == MOSQ_ERR_SUCCESS) {
        m_pingMid = mid;
        m_pingSentAt = LibraryThread::Clock::now();
    }
    m_pingTimer = m_thread.postAfter(scaled(pingPeriodMs), [this] { sendPing(); });
}

// --- Library thread: members.

void MqttChannel::setMembers(const QVector<RoomWire::Member> &members)
{
    const bool countChanged = members.size() != m_members.size();
    m_members = members;
    const int count = m_members.size();
    if (countChanged && m_phase == Phase::LoggedIn)
        notifyMembers([count](OnlineMembersNotify *n) { n->onMemberChanged(count); });
}

void MqttChannel::memberStateChanged(const RoomWire::Member &member, const QString &online)
{
    if (m_phase != Phase::LoggedIn)
        return;
    const QByteArray notice = RoomWire::memberStateNotice(withHand(member), online).toUtf8();
    notifyMembers([&](OnlineMembersNotify *n) { n->onRecvMemberStateChange(notice.constData()); });
}

RoomWire::Member MqttChannel::withHand(RoomWire::Member member) const
{
    member.handup = m_raisedHands.contains(member.userId);
    return member;
}

// Only the member's own messages move its hand: another member's word
// about it counts for nothing.
void MqttChannel::noteHand(const QString &sender, const QString &content)
{
    bool raised = false;
    if (!RoomWire::handOfSender(content, sender, &raised))
        return;
    if (raised)
        m_raisedHands.insert(sender);
    else
        m_raisedHands.remove(sender);
}

QVector<RoomWire::Member> MqttChannel::students() const
{
    QVector<RoomWire::Member> found;
    for (const RoomWire::Member &member : m_members) {
        if (member.role == "student")
            found.append(withHand(member));
    }
    return found;
}

void MqttChannel::answerMemberList(int start, int end)
{
    const QVector<RoomWire::Member> all = students();
    const int from = std::clamp(start, 0, int(all.size()));
    const int to = std::clamp(end, from, int(all.size()));
    const QByteArray reply
            = RoomWire::memberListReply(all.mid(from, to - from), from, all.size()).toUtf8();
    notifyMembers([&](OnlineMembersNotify *n) { n->onRecvOnlineMemberData(reply.constData()); });
}

void MqttChannel::answerSearch(const QString &keyword)
{
    QVector<RoomWire::Member> found;
    for (const RoomWire::Member &student : students()) {
        if (student.userId.contains(keyword, Qt::CaseInsensitive)
            || student.userName.contains(keyword, Qt::CaseInsensitive))
            found.append(student);
    }
    const QByteArray reply = RoomWire::searchReply(keyword, found).toUtf8();
    notifyMembers([&](OnlineMembersNotify *n) { n->onRecvSearchResult(reply.constData()); });
}

void MqttChannel::onPresence(const QString &userId,
                             const QByteArray &payload,
                             const QString &onlineReason)
{
    if (userId == m_session->self.userId)
        return;
    QVector<RoomWire::Member> members = m_members;
    auto known = std::find_if(members.begin(), members.end(), [&](const RoomWire::Member &member) {
        return member.userId == userId;
    });
    RoomWire::Member member;
    // An empty presence is a member gone, however it was published.
    if (payload.isEmpty()) {
        if (known == members.end())
            return;
        member = *known;
        members.erase(known);
        // A member who comes back comes with its hand down.
        m_raisedHands.remove(userId);
        setMembers(members);
        memberStateChanged(member,
                           onlineReason == "logout" ? onlineReason : QStringLiteral("offline"));
        return;
    }
    if (!RoomWire::parsePresence(payload, &member) || member.userId != userId) {
        record(QStringLiteral("presence of %1 unreadable: dropped").arg(userId));
        return;
    }
    if (known != members.end()) {
        *known = member;
        m_members = members;
        return;
    }
    members.append(member);
    setMembers(members);
    memberStateChanged(member, QStringLiteral("login"));
}

// --- Library thread: network events.

void MqttChannel::onConnected(int reasonCode, bool sessionKept)
{
    if (reasonCode != 0) {
        record(QStringLiteral("login refused: %1")
                       .arg(QString::fromUtf8(mosquitto_reason_string(reasonCode))));
        failAttempt(failureForConnack(reasonCode));
        return;
    }
    m_sessionLost = m_session->entered && !sessionKept;
    notify([](MsgChannelNotify *n) { n->onConnectSucess(); });
    m_phase = Phase::Subscribing;
    const QStringList leaves{
            "all/+", "user/" + m_session->self.userId + "/+", "presence/+", "push", ownPushLeaf()};
    QList<QByteArray> topics;
    std::vector<char *> pointers;
    for (const QString &leaf : leaves)
        topics.append(RoomWire::roomTopic(m_session->roomId, leaf).toUtf8());
    for (QByteArray &topic : topics)
        pointers.push_back(topic.data());
    // No-local: a member's own messages never come back to it.
    const int rc = mosquitto_subscribe_multiple(m_connection->client,
                                                nullptr,
                                                int(pointers.size()),
                                                pointers.data(),
                                                1,
                                                MQTT_SUB_OPT_NO_LOCAL,
                                                nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        record(QStringLiteral("subscribe failed: %1")
                       .arg(QString::fromUtf8(mosquitto_strerror(rc))));
        failAttempt(Unreachable);
    }
}

void MqttChannel::onSubscribed(const QVector<int> &grants)
{
    if (m_phase != Phase::Subscribing)
        return;
    if (std::any_of(grants.begin(), grants.end(), [](int grant) { return grant >= 0x80; })) {
        refuseRoom();
        return;
    }
    // The broker answers a subscription to a room that is not the user's
    // with success and then delivers nothing: the refusal shows when the
    // user announces itself there.
    const QByteArray topic
            = RoomWire::roomTopic(m_session->roomId, "presence/" + m_session->self.userId).toUtf8();
    const QByteArray presence = RoomWire::presencePayload(m_session->self);
    if (mosquitto_publish_v5(m_connection->client,
                             &m_presenceMid,
                             topic.constData(),
                             presence.size(),
                             presence.constData(),
                             1,
                             true,
                             nullptr)
        != MOSQ_ERR_SUCCESS) {
        failAttempt(Unreachable);
        return;
    }
    m_phase = Phase::Announcing;
    // The others' presences arrive anew on every subscription; they are
    // taken in quietly until the login is reported.
    m_members = {m_session->self};
}

void MqttChannel::refuseRoom()
{
    record(QStringLiteral("room %1 refused to %2").arg(m_session->roomId, m_session->self.userId));
    failAttempt(Refused);
}

void MqttChannel::onAnnounced(int reasonCode)
{
    m_presenceMid = 0;
    if (reasonCode >= 0x80) {
        refuseRoom();
        return;
    }
    if (m_connectTimer)
        m_thread.cancel(m_connectTimer);
    m_connectTimer = 0;
    m_phase = Phase::LoggedIn;
    m_session->entered = true;
    flushQueue();
    if (std::exchange(m_sessionLost, false)) {
        record(QStringLiteral("the server kept no session of this member's"));
        notify([](MsgChannelNotify *n) { n->sessionLost(); });
    }
    notify([](MsgChannelNotify *n) { n->loginResponse(); });
    const int count = m_members.size();
    notifyMembers([count](OnlineMembersNotify *n) { n->onMemberChanged(count); });
    while (!m_beforeLogin.empty() && m_phase == Phase::LoggedIn) {
        const Heard heard = std::move(m_beforeLogin.front());
        m_beforeLogin.pop_front();
        deliver(heard.leaf, heard.sender, heard.envelope);
    }
    if (!m_pingTimer)
        m_pingTimer = m_thread.postAfter(scaled(pingPeriodMs), [this] { sendPing(); });
}

void MqttChannel::onDisconnected()
{
    if (m_phase == Phase::LoggedIn) {
        m_phase = Phase::Reconnecting;
        m_pingMid = 0;
        record(QStringLiteral("connection lost; reconnecting"));
        notify([](MsgChannelNotify *n) { n->disconnect(); });
        return;
    }
    // Lost before this attempt's login: the caller decides about retrying.
    if (m_phase == Phase::Connecting || m_phase == Phase::Subscribing
        || m_phase == Phase::Announcing) {
        record(QStringLiteral("connection failed before login"));
        failAttempt(Unreachable);
    }
}

void MqttChannel::onConnectFailed(const QString &reason)
{
    // A reconnection is tried again by the network thread, quietly.
    if (m_phase != Phase::Connecting)
        return;
    record(QStringLiteral("connect failed: %1").arg(reason));
    failAttempt(Unreachable);
}

void MqttChannel::onLibraryLog(int level, const QString &line)
{
    record(line);
    if (level == MOSQ_LOG_ERR && m_phase == Phase::Connecting)
        failAttempt(Unreachable);
}

void MqttChannel::onPublished(int mid, int reasonCode)
{
    if (m_phase == Phase::Announcing && mid == m_presenceMid) {
        onAnnounced(reasonCode);
        return;
    }
    if (mid == m_pingMid && m_pingMid) {
        m_pingMid = 0;
        const int latencyMs = int(
                duration_cast<milliseconds>(LibraryThread::Clock::now() - m_pingSentAt).count());
        notify([latencyMs](MsgChannelNotify *n) { n->onPong(latencyMs); });
        return;
    }
    auto it = m_inFlight.find(mid);
    if (it == m_inFlight.end())
        return;
    const Outgoing outgoing = it->second;
    m_inFlight.erase(it);
    endWaiting(outgoing.ticket);
    // Taken with no session to deliver it to (its receiver's lost with a
    // broker that started again, say) is not sent either.
    const bool delivered = reasonCode < 0x80 && reasonCode != MQTT_RC_NO_MATCHING_SUBSCRIBERS;
    if (!delivered)
        record(QStringLiteral("message not taken for delivery by the server: %1")
                       .arg(QString::fromUtf8(mosquitto_reason_string(reasonCode))));
    keyResult(outgoing.keyName, delivered);
}

// The room's pushes, and those the server says to this member alone (that
// the account signed in elsewhere, say).
QString MqttChannel::ownPushLeaf() const
{
    return QStringLiteral("push/") + m_session->self.userId;
}

bool MqttChannel::isPushLeaf(const QString &leaf) const
{
    return leaf == QLatin1String("push") || leaf == ownPushLeaf();
}

void MqttChannel::onMessage(const QString &topic,
                            const QByteArray &payload,
                            const QString &onlineReason)
{
    QString roomId;
    QString leaf;
    if (!m_session || !RoomWire::splitTopic(topic, &roomId, &leaf) || roomId != m_session->roomId)
        return;
    if (leaf.startsWith("presence/")) {
        onPresence(leaf.mid(9), payload, onlineReason);
        return;
    }
    // The server's pushes come from its own login; every other message's
    // sender is the member whose id its topic carries.
    const bool push = isPushLeaf(leaf);
    const QString sender = push ? QString() : RoomWire::senderOfLeaf(leaf);
    if (!push && (sender.isEmpty() || sender == m_session->self.userId))
        return;
    RoomWire::Envelope envelope;
    if (payload.size() > RoomWire::MaxPacketBytes || !RoomWire::decode(payload, &envelope)) {
        record(QStringLiteral("unreadable message on %1: dropped").arg(leaf));
        return;
    }
    if (!sender.isEmpty() && RoomWire::namesAnotherSender(envelope, sender)) {
        record(QStringLiteral("message of %1 naming another sender: dropped").arg(sender));
        return;
    }
    if (heardBefore(sender, envelope.id)) {
        record(QStringLiteral("message of %1 heard before: dropped").arg(sender));
        return;
    }
    // What the server kept for a returning member waits for its login to be
    // reported. What it kept from an earlier entry (one whose leave did not
    // reach it: a crash, a lost connection) belongs to that entry.
    if (m_phase != Phase::LoggedIn) {
        if (!m_session->entered)
            return;
        if (m_beforeLogin.size() >= queueLimit)
            m_beforeLogin.pop_front();
        m_beforeLogin.push_back({leaf, sender, envelope});
        return;
    }
    deliver(leaf, sender, envelope);
}

void MqttChannel::stamp(RoomWire::Envelope &envelope)
{
    envelope.from = m_session->self.userId;
    envelope.id
            = QStringLiteral("%1-%2").arg(m_session->messagePrefix).arg(++m_session->messagesSent);
}

// Whether a message of that mark came from that sender already (sent again
// after its acknowledgement was lost); notes the mark otherwise. A message
// without one (the server's, an older sender's) is always new.
bool MqttChannel::heardBefore(const QString &sender, const QString &id)
{
    if (id.isEmpty())
        return false;
    HeardMarks &heard = m_heardMarks[sender];
    if (heard.marks.contains(id))
        return true;
    heard.marks.insert(id);
    heard.order.push_back(id);
    if (int(heard.order.size()) > heardMarksLimit) {
        heard.marks.remove(heard.order.front());
        heard.order.pop_front();
    }
    return false;
}

void MqttChannel::deliver(const QString &leaf,
                          const QString &sender,
                          const RoomWire::Envelope &envelope)
{
    const QByteArray type = envelope.type.toUtf8();
    const QByteArray content = envelope.content.toUtf8();
    const char *t = type.constData();
    const char *c = content.constData();
    if (isPushLeaf(leaf)) {
        if (envelope.kind == RoomWire::KindPush)
            notify([&](MsgChannelNotify *n) { n->onServerPushMessage(t, c); });
        else if (envelope.kind == RoomWire::KindUnusual)
            notify([&](MsgChannelNotify *n) { n->onRecvUnusualNOtify(c); });
        else if (envelope.kind == RoomWire::KindClassOperate)
            notify([&](MsgChannelNotify *n) { n->onDisplayClassOperate(t, c); });
        else if (envelope.kind == RoomWire::KindQrCode)
            notify([&](MsgChannelNotify *n) { n->onScanQRCodeUpload(c); });
        return;
    }
    noteHand(sender, envelope.content);
    const QByteArray from = sender.toUtf8();
    const char *f = from.constData();
    if (envelope.kind == RoomWire::KindStream)
        notify([&](MsgChannelNotify *n) { n->onReciveStreamFrom(f, t, c); });
    else if (envelope.kind == RoomWire::KindLowQuality)
        notify([&](MsgChannelNotify *n) { n->onReciveLowQualityMsgFrom(f, t, c); });
}
