#include "roomlink.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>

#include <mosquitto.h>
#include <mqtt_protocol.h>

Q_LOGGING_CATEGORY(lcRoom, "kit.room")

namespace {

constexpr int keepAliveSeconds = 5;
constexpr int loginTimeoutMs = 10000;

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QByteArray encodeId(const QString &streamId)
{
    return QUrl::toPercentEncoding(streamId);
}

} // namespace

namespace KitBase {

struct RoomLink::Session : std::enable_shared_from_this<RoomLink::Session>
{
    Session(TaskQueue &kitQueue, const char *name, Events handlers)
        : thread(kitQueue)
        , clientName(QString::fromLatin1(name))
        , events(std::move(handlers))
    {}

    // On the kit's thread.
    void connectTo(const QString &address, const QString &brokerUser, const QString &password);
    void onConnected(int reasonCode);
    void onSubscribed();
    void onDisconnected();
    void onMessage(const QString &topic, const QByteArray &payload);
    void announce();
    void finishLogin(LoginResult result);
    void leave();
    void publish(const QByteArray &leaf, const QByteArray &payload, bool retain);

    // Hands an event of the network thread over to the kit's thread, unless
    // the session has gone meanwhile.
    void handOver(std::function<void(Session &)> event)
    {
        std::weak_ptr<Session> alive = weak_from_this();
        thread.post([alive, event = std::move(event)] {
            if (const std::shared_ptr<Session> session = alive.lock())
                event(*session);
        });
    }

    TaskQueue &thread;
    const QString clientName;
    const Events events;
    mosquitto *client = nullptr;
    QString base; // "classdesk/<room>/media/"
    QString userId;
    QString userName;
    QByteArray syncToken;
    bool loggedIn = false;
    bool loginReported = false;
    bool connectionLost = false;
    QHash<QString, int> ownStreams;

    // Shared with streams(): the others' logins and streams.
    mutable std::mutex mutex;
    QSet<QString> members;
    QHash<QString, QString> streamOwners; // stream id to user id
    QHash<QString, int> streamNumbers;
};

namespace {

RoomLink::Session *sessionOf(void *userData)
{
    return static_cast<RoomLink::Session *>(userData);
}

void connected(mosquitto *, void *userData, int reasonCode, int, const mosquitto_property *)
{
    sessionOf(userData)->handOver(
            [reasonCode](RoomLink::Session &s) { s.onConnected(reasonCode); });
}

void subscribed(mosquitto *, void *userData, int, int, const int *, const mosquitto_property *)
{
    sessionOf(userData)->handOver([](RoomLink::Session &s) { s.onSubscribed(); });
}

void disconnected(mosquitto *, void *userData, int, const mosquitto_property *)
{
    sessionOf(userData)->handOver([](RoomLink::Session &s) { s.onDisconnected(); });
}

void received(mosquitto *,
              void *userData,
              const mosquitto_message *message,
              const mosquitto_property *)
{
    const QString topic = QString::fromUtf8(message->topic);
    const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
    sessionOf(userData)->handOver(
            [topic, payload](RoomLink::Session &s) { s.onMessage(topic, payload); });
}

} // namespace

void RoomLink::Session::connectTo(const QString &address,
                                  const QString &brokerUser,
                                  const QString &password)
{
    const QUrl url(address);
    if (url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        qCWarning(lcRoom) << "room server address unusable (plain http://host:port/ only):"
                          << address;
        finishLogin(Unreachable);
        return;
    }
    initLibrary();
    const QByteArray clientId
            = QStringLiteral("%1-%2-%3")
                      .arg(clientName, userId)
                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                      .toUtf8();
    client = mosquitto_new(clientId.constData(), true, this);
    if (!client) {
        finishLogin(Unreachable);
        return;
    }
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(client, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_username_pw_set(
            client, brokerUser.toUtf8().constData(), password.toUtf8().constData());
    const QByteArray loginTopic = (base + userId + QLatin1String("/login")).toUtf8();
    mosquitto_will_set_v5(client, loginTopic.constData(), 0, nullptr, 1, true, nullptr);
    mosquitto_reconnect_delay_set(client, 1, 4, true);
    mosquitto_connect_v5_callback_set(client, &connected);
    mosquitto_subscribe_v5_callback_set(client, &subscribed);
    mosquitto_disconnect_v5_callback_set(client, &disconnected);
    mosquitto_message_v5_callback_set(client, &received);
    // The network thread must run before the connection starts, or a failed
    // first attempt is never retried.
    mosquitto_loop_start(client);
    const int rc = mosquitto_connect_async(
            client, url.host().toUtf8().constData(), url.port(1883), keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        qCWarning(lcRoom) << "room server connection failed:" << mosquitto_strerror(rc);
        finishLogin(Unreachable);
        return;
    }
    std::weak_ptr<Session> alive = weak_from_this();
    thread.postAfter(loginTimeoutMs, [alive] {
        if (const std::shared_ptr<Session> session = alive.lock())
            session->finishLogin(Unreachable);
    });
}

void RoomLink::Session::onConnected(int reasonCode)
{
    if (reasonCode != 0) {
        qCWarning(lcRoom) << "room server refused the login:"
                          << mosquitto_reason_string(reasonCode);
        finishLogin(Refused);
        return;
    }
    const QByteArray filter = (base + QLatin1Char('#')).toUtf8();
    mosquitto_subscribe_v5(client, nullptr, filter.constData(), 1, 0, nullptr);
}

void RoomLink::Session::onSubscribed()
{
    announce();
    syncToken = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    publish("sync", syncToken, false);
}

void RoomLink::Session::announce()
{
    publish("login",
            QJsonDocument(QJsonObject{{QStringLiteral("userName"), userName}})
                    .toJson(QJsonDocument::Compact),
            true);
    for (auto it = ownStreams.cbegin(); it != ownStreams.cend(); ++it)
        publish("stream/" + encodeId(it.key()),
                QJsonDocument(QJsonObject{{QStringLiteral("channel"), it.value()}})
                        .toJson(QJsonDocument::Compact),
                true);
}

void RoomLink::Session::finishLogin(LoginResult result)
{
    if (loginReported)
        return;
    loginReported = true;
    loggedIn = result == Ok;
    events.loginResult(result);
    if (!loggedIn)
        leave();
}

void RoomLink::Session::onDisconnected()
{
    if (!loggedIn || connectionLost)
        return;
    connectionLost = true;
    events.disconnected();
}

void RoomLink::Session::onMessage(const QString &topic, const QByteArray &payload)
{
    if (!topic.startsWith(base))
        return;
    const QStringList parts = topic.mid(base.size()).split(QLatin1Char('/'));
    if (parts.size() < 2)
        return;
    const QString &user = parts.at(0);
    const QString &kind = parts.at(1);
    const QString streamId
            = parts.size() > 2 ? QUrl::fromPercentEncoding(parts.at(2).toUtf8()) : QString();
    if (user == userId) {
        if (kind == QLatin1String("sync") && payload == syncToken) {
            if (!loginReported) {
                finishLogin(Ok);
            } else if (connectionLost) {
                connectionLost = false;
                events.reconnected();
            }
        } else if (kind == QLatin1String("stream") && !payload.isEmpty()
                   && !ownStreams.contains(streamId)) {
            // Left over from an earlier run that ended without its logout.
            publish("stream/" + encodeId(streamId), QByteArray(), true);
        }
        return;
    }
    if (kind == QLatin1String("side")) {
        events.sideInfo(streamId, payload);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (kind == QLatin1String("login")) {
            if (payload.isEmpty())
                members.remove(user);
            else
                members.insert(user);
        } else if (kind == QLatin1String("stream") && !streamId.isEmpty()) {
            if (payload.isEmpty()) {
                streamOwners.remove(streamId);
                streamNumbers.remove(streamId);
            } else {
                streamOwners.insert(streamId, user);
                streamNumbers.insert(streamId,
                                     QJsonDocument::fromJson(payload)
                                             .object()
                                             .value(QLatin1String("channel"))
                                             .toInt());
            }
        } else {
            return;
        }
    }
    if (events.changed)
        events.changed();
}

void RoomLink::Session::publish(const QByteArray &leaf, const QByteArray &payload, bool retain)
{
    if (!client)
        return;
    const QByteArray topic = (base + userId).toUtf8() + '/' + leaf;
    mosquitto_publish_v5(client,
                         nullptr,
                         topic.constData(),
                         payload.size(),
                         payload.constData(),
                         1,
                         retain,
                         nullptr);
}

void RoomLink::Session::leave()
{
    if (!client)
        return;
    // Others drop this user's streams with its login; the records go too, so
    // that nobody who joins later sees them.
    for (auto it = ownStreams.cbegin(); it != ownStreams.cend(); ++it)
        publish("stream/" + encodeId(it.key()), QByteArray(), true);
    publish("login", QByteArray(), true);
    mosquitto_disconnect_v5(client, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
    mosquitto_loop_stop(client, !loggedIn);
    mosquitto_destroy(std::exchange(client, nullptr));
    loggedIn = false;
}

RoomLink::RoomLink(TaskQueue &queue, const char *clientName, Events events)
    : m_session(std::make_shared<Session>(queue, clientName, std::move(events)))
{}

RoomLink::~RoomLink()
{
    m_session->leave();
}

void RoomLink::login(const QString &address,
                     const QString &brokerUser,
                     const QString &password,
                     const QString &roomId,
                     const QString &userId,
                     const QString &userName)
{
    m_session->base = QStringLiteral("classdesk/%1/media/").arg(roomId);
    m_session->userId = userId;
    m_session->userName = userName;
    m_session->connectTo(address, brokerUser, password);
}

void RoomLink::publishStream(const QString &streamId, int number)
{
    m_session->ownStreams.insert(streamId, number);
    if (m_session->loggedIn)
        m_session->announce();
}

void RoomLink::unpublishStream(const QString &streamId)
{
    if (m_session->ownStreams.remove(streamId))
        m_session->publish("stream/" + encodeId(streamId), QByteArray(), true);
}

void RoomLink::sendSideInfo(const QString &streamId, const QByteArray &packet)
{
    m_session->publish("side/" + encodeId(streamId), packet, false);
}

QStringList RoomLink::streams() const
{
    std::lock_guard<std::mutex> lock(m_session->mutex);
    QStringList found;
    for (auto it = m_session->streamOwners.cbegin(); it != m_session->streamOwners.cend(); ++it) {
        if (m_session->members.contains(it.value()))
            found.append(it.key());
    }
    found.sort();
    return found;
}

bool RoomLink::hasStream(const QString &streamId) const
{
    std::lock_guard<std::mutex> lock(m_session->mutex);
    return m_session->members.contains(m_session->streamOwners.value(streamId));
}

QHash<QString, QHash<QString, int>> RoomLink::members() const
{
    std::lock_guard<std::mutex> lock(m_session->mutex);
    QHash<QString, QHash<QString, int>> found;
    for (const QString &member : qAsConst(m_session->members))
        found.insert(member, {});
    for (auto it = m_session->streamOwners.cbegin(); it != m_session->streamOwners.cend(); ++it) {
        const auto member = found.find(it.value());
        if (member != found.end())
            member->insert(it.key(), m_session->streamNumbers.value(it.key()));
    }
    return found;
}

} // namespace KitBase
