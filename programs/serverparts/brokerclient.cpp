#include "brokerclient.h"

#include "brokersetup.h"
#include "roomwire.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <chrono>

namespace {

const int kWaitMs = 10000;

} // namespace

BrokerClient::BrokerClient(MessageHandler onMessage)
    : m_onMessage(std::move(onMessage))
{
    mosquitto_lib_init();
    m_client = mosquitto_new(nullptr, true, this);
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(m_client, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_v5_callback_set(
            m_client, [](mosquitto *, void *self, int rc, int, const mosquitto_property *) {
                static_cast<BrokerClient *>(self)->onConnected(rc);
            });
    mosquitto_subscribe_v5_callback_set(m_client,
                                        [](mosquitto *,
                                           void *self,
                                           int mid,
                                           int count,
                                           const int *grants,
                                           const mosquitto_property *) {
                                            static_cast<BrokerClient *>(self)->answer(
                                                    mid, count > 0 ? grants[0] : -1);
                                        });
    mosquitto_publish_v5_callback_set(
            m_client, [](mosquitto *, void *self, int mid, int rc, const mosquitto_property *) {
                static_cast<BrokerClient *>(self)->answer(mid, rc);
            });
    mosquitto_message_v5_callback_set(
            m_client,
            [](mosquitto *,
               void *self,
               const mosquitto_message *message,
               const mosquitto_property *) {
                auto *client = static_cast<BrokerClient *>(self);
                if (client->m_onMessage)
                    client->m_onMessage(QString::fromUtf8(message->topic),
                                        QByteArray(static_cast<const char *>(message->payload),
                                                   message->payloadlen));
            });
}

BrokerClient::~BrokerClient()
{
    mosquitto_disconnect(m_client);
    mosquitto_loop_stop(m_client, false);
    mosquitto_destroy(m_client);
    mosquitto_lib_cleanup();
}

int BrokerClient::connect(quint16 port, const QString &user, const QString &password)
{
    mosquitto_username_pw_set(m_client, user.toUtf8().constData(), password.toUtf8().constData());
    mosquitto_loop_start(m_client);
    if (mosquitto_connect_async(m_client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
        return -1;
    const int code = awaitAnswer(0);
    // A refused login would be retried every second.
    if (code != 0)
        mosquitto_disconnect(m_client);
    return code;
}

bool BrokerClient::subscribe(const QString &topic)
{
    int mid = 0;
    if (mosquitto_subscribe_v5(m_client, &mid, topic.toUtf8().constData(), 1, 0, nullptr)
        != MOSQ_ERR_SUCCESS)
        return false;
    const int grant = awaitAnswer(mid);
    if (grant < 0 || grant >= 0x80)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_topics.append(topic);
    return true;
}

int BrokerClient::publish(const QString &topic, const QByteArray &payload)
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

void BrokerClient::publishWithoutWaiting(const QString &topic, const QByteArray &payload, int qos)
{
    mosquitto_publish_v5(m_client,
                         nullptr,
                         topic.toUtf8().constData(),
                         payload.size(),
                         payload.constData(),
                         qos,
                         false,
                         nullptr);
}

// On the network thread. A new connection starts a new session: what was
// subscribed is subscribed again.
void BrokerClient::onConnected(int code)
{
    QStringList topics;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connectedOnce && code == 0)
            topics = m_topics;
        m_connectedOnce = m_connectedOnce || code == 0;
    }
    for (const QString &topic : qAsConst(topics))
        mosquitto_subscribe_v5(m_client, nullptr, topic.toUtf8().constData(), 1, 0, nullptr);
    answer(0, code);
}

void BrokerClient::answer(int mid, int code)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[mid] = code;
    }
    m_answered.notify_all();
}

int BrokerClient::awaitAnswer(int mid)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return awaitAnswer(mid, lock);
}

int BrokerClient::awaitAnswer(int mid, std::unique_lock<std::mutex> &lock)
{
    if (!m_answered.wait_for(
                lock, std::chrono::milliseconds(kWaitMs), [&] { return m_answers.count(mid) > 0; }))
        return -1;
    const int code = m_answers[mid];
    m_answers.erase(mid);
    return code;
}

ServerRelay::ServerRelay(MayReward mayReward, IsTeacher isTeacher, Refused refused)
    : m_mayReward(std::move(mayReward))
    , m_isTeacher(std::move(isTeacher))
    , m_refused(std::move(refused))
    , m_client([this](const QString &topic, const QByteArray &payload) { relay(topic, payload); })
{}

bool ServerRelay::connect(quint16 port, const QString &serverToken)
{
    return m_client.connect(port, BrokerSetup::ServerIdentity, serverToken) == 0
           && m_client.subscribe("classdesk/+/reward/+") && m_client.subscribe("classdesk/+/all/+");
}

bool ServerRelay::push(const QString &roomId,
                       const QString &kind,
                       const QString &type,
                       const QString &content)
{
    const RoomWire::Envelope envelope{
            kind, type, content, QString::fromLatin1(BrokerSetup::ServerIdentity), QString()};
    const int code
            = m_client.publish(RoomWire::roomTopic(roomId, "push"), RoomWire::encode(envelope));
    // The broker has it either way: that no member is online to hear it now
    // is no failure of the push.
    return code == 0 || code == MQTT_RC_NO_MATCHING_SUBSCRIBERS;
}

void ServerRelay::pushToMember(const QString &roomId,
                               const QString &userId,
                               const QString &type,
                               const QString &content)
{
    const RoomWire::Envelope envelope{RoomWire::KindPush,
                                      type,
                                      content,
                                      QString::fromLatin1(BrokerSetup::ServerIdentity),
                                      QString()};
    m_client.publishWithoutWaiting(
            RoomWire::roomTopic(roomId, "push/" + userId), RoomWire::encode(envelope), 0);
}

// On the network thread.
void ServerRelay::relay(const QString &topic, const QByteArray &payload)
{
    QString roomId;
    QString leaf;
    if (!RoomWire::splitTopic(topic, &roomId, &leaf))
        return;
    // The login that wrote the topic, not the envelope's word.
    const QString sender = RoomWire::senderOfLeaf(leaf);
    if (payload.size() > RoomWire::MaxEnvelopeBytes) {
        qWarning("a message of %d bytes from %s in room %s skipped: too large",
                 int(payload.size()),
                 qPrintable(sender),
                 qPrintable(roomId));
        return;
    }
    RoomWire::Envelope envelope;
    if (sender.isEmpty() || !RoomWire::decode(payload, &envelope))
        return;
    const QString server = QString::fromLatin1(BrokerSetup::ServerIdentity);
    RoomWire::Envelope pushed{RoomWire::KindPush, QString(), envelope.content, server, QString()};
    if (leaf.startsWith(QLatin1String("reward/")) && envelope.type == "award_new") {
        if (!m_mayReward(roomId, sender)) {
            m_refused(roomId, sender);
            return;
        }
        pushed.type = QStringLiteral("award");
    } else if (leaf.startsWith(QLatin1String("all/")) && envelope.type == "class") {
        const QString command = QJsonDocument::fromJson(envelope.content.toUtf8())
                                        .object()
                                        .value("cmdtype")
                                        .toString();
        if (command != "start" && command != "end")
            return;
        if (!m_isTeacher(roomId, sender)) {
            qWarning("class %s from %s in room %s, not the class's teacher: not pushed",
                     qPrintable(command),
                     qPrintable(sender),
                     qPrintable(roomId));
            return;
        }
        const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
        pushed = {RoomWire::KindClassOperate,
                  command,
                  QStringLiteral("%1.%2")
                          .arg(nowMs / 1000)
                          .arg(nowMs % 1000, 3, 10, QLatin1Char('0')),
                  server,
                  QString()};
    } else {
        return;
    }
    m_client.publishWithoutWaiting(RoomWire::roomTopic(roomId, "push"), RoomWire::encode(pushed));
}
