#include "janusclient.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcJanus, "mediacore.janus", QtInfoMsg)

namespace MediaCore {

namespace {

// Janus ends a session it has not heard of for a minute.
const int kKeepAliveMs = 25000;

QString newTransaction()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

qint64 idOf(const QJsonValue &value)
{
    return value.toVariant().toLongLong();
}

} // namespace

JanusClient::JanusClient(QObject *parent)
    : QObject(parent)
{
    m_keepAlive.setInterval(kKeepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] { send({{"janus", "keepalive"}}, {}); });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &JanusClient::received);
    connect(&m_socket, &QWebSocket::connected, this, [this] {
        send({{"janus", "create"}}, [this](const QJsonObject &answer) {
            m_session = idOf(answer.value("data").toObject().value("id"));
            if (m_session != 0)
                m_keepAlive.start();
            if (auto opened = std::exchange(m_opened, {}))
                opened(m_session != 0);
        });
    });
    connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        m_keepAlive.stop();
        const bool wasOpen = m_session != 0;
        m_session = 0;
        if (auto opened = std::exchange(m_opened, {}))
            opened(false);
        if (wasOpen)
            emit lost(m_socket.errorString());
    });
}

JanusClient::~JanusClient()
{
    if (m_session != 0)
        send({{"janus", "destroy"}}, {});
    // Closing it here is no loss of the server.
    m_session = 0;
    m_socket.flush();
    m_socket.close();
}

void JanusClient::open(const QUrl &server, std::function<void(bool)> done)
{
    m_opened = std::move(done);
    QNetworkRequest request(server);
    request.setRawHeader("Sec-WebSocket-Protocol", "janus-protocol");
    m_socket.open(request);
}

void JanusClient::attach(Answer events, std::function<void(qint64)> done)
{
    send({{"janus", "attach"}, {"plugin", "janus.plugin.videoroom"}},
         [this, events = std::move(events), done = std::move(done)](const QJsonObject &answer) {
             const qint64 handle = idOf(answer.value("data").toObject().value("id"));
             if (handle != 0)
                 m_handleEvents.insert(handle, events);
             done(handle);
         });
}

void JanusClient::detach(qint64 handle)
{
    if (!m_handleEvents.remove(handle) || m_session == 0)
        return;
    send({{"janus", "detach"}, {"handle_id", handle}}, {});
}

void JanusClient::message(qint64 handle,
                          const QJsonObject &body,
                          const QJsonObject &jsep,
                          Answer answer)
{
    QJsonObject request{{"janus", "message"}, {"handle_id", handle}, {"body", body}};
    if (!jsep.isEmpty())
        request.insert("jsep", jsep);
    send(request, std::move(answer));
}

void JanusClient::trickle(qint64 handle, int mlineIndex, const QString &candidate)
{
    send({{"janus", "trickle"},
          {"handle_id", handle},
          {"candidate", QJsonObject{{"candidate", candidate}, {"sdpMLineIndex", mlineIndex}}}},
         {});
}

void JanusClient::trickleCompleted(qint64 handle)
{
    send({{"janus", "trickle"},
          {"handle_id", handle},
          {"candidate", QJsonObject{{"completed", true}}}},
         {});
}

void JanusClient::send(QJsonObject message, Answer answer)
{
    const QString transaction = newTransaction();
    message.insert("transaction", transaction);
    if (m_session != 0)
        message.insert("session_id", m_session);
    if (answer)
        m_pending.insert(transaction, std::move(answer));
    m_socket.sendTextMessage(
            QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void JanusClient::received(const QString &text)
{
    QJsonParseError error{};
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcJanus) << "unreadable message from the room server:" << error.errorString();
        return;
    }
    // What the room server sends holds no secret of ours (tokens are only
    // ever sent to it).
    qCDebug(lcJanus).noquote() << "received" << text;
    const QString kind = message.value("janus").toString();
    if (kind == QLatin1String("ack") || kind == QLatin1String("keepalive"))
        return;
    const QString transaction = message.value("transaction").toString();
    // An asynchronous request is answered first by "ack", then by an event
    // with its transaction; everything else answers at once.
    if (!transaction.isEmpty()) {
        if (Answer answer = m_pending.take(transaction)) {
            answer(message);
            return;
        }
    }
    const Answer events = m_handleEvents.value(idOf(message.value("sender")));
    if (events)
        events(message);
}

} // namespace MediaCore
