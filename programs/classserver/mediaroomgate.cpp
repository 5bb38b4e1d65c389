#include "mediaroomgate.h"

#include "boundedlog.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <utility>

Q_LOGGING_CATEGORY(lcMediaGate, "classserver.mediagate")

namespace {

// Far above any offer or answer a client sends; a longer message is cut
// off by the socket before it is held whole.
const int kMostMessageBytes = 1 << 20;
// Messages a client may send before the room server's side is open.
const int kMostWaitingMessages = 64;
// The room server's own codes: the VideoRoom's "unauthorized", the core's
// "invalid JSON".
const int kUnauthorized = 433;
const int kInvalidJson = 454;
const char kVideoRoom[] = "janus.plugin.videoroom";
// The room server's subprotocol, which its clients ask for.
const char kRoomProtocol[] = "janus-protocol";

// The room server reads the names of requests in any case.
bool isNamed(const QJsonValue &value, const char *name)
{
    return value.toString().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Whether a stream id is one the user's client makes in the room: the
// user's id and a number, alone or after the application's and the room's
// ids (the engines' two forms).
bool isStreamOf(const QString &streamId, const QString &room, const QString &userId)
{
    static const QRegularExpression numbered(QStringLiteral("^(.*)_[0-9]+$"));
    const QRegularExpressionMatch match = numbered.match(streamId);
    if (userId.isEmpty() || !match.hasMatch())
        return false;
    const QString owner = match.captured(1);
    return owner == userId || owner.endsWith(QLatin1Char('_') + room + QLatin1Char('_') + userId);
}

QByteArray compact(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// A value a client sent, for a log line: as JSON (so no line break of its
// own gets in), cut short.
QString forLog(const QJsonValue &value)
{
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2).left(80));
}

/*
 * Qt's WebSocket server answers no subprotocol, and a browser that asked
 * for the room server's refuses an answer without it. So the door's socket
 * reads which ones the upgrade request asks for and, when it is the room
 * server's, names it in the answer Qt writes; the rest of the handshake
 * stays Qt's. Closed when no answer went out by the deadline, as Qt's own
 * server does.
 */
class SubprotocolSocket : public QTcpSocket
{
public:
    SubprotocolSocket(int handshakeMs, QObject *parent)
        : QTcpSocket(parent)
    {
        // Connected before the server's own reading of the request, which
        // is queued.
        connect(this, &QIODevice::readyRead, this, &SubprotocolSocket::readRequest);
        QTimer::singleShot(handshakeMs, this, [this] {
            if (!m_answered)
                close();
        });
    }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        if (std::exchange(m_answered, true) || !m_asked)
            return QTcpSocket::writeData(data, size);
        QByteArray answer(data, int(size));
        const int headersEnd = answer.indexOf("\r\n\r\n");
        if (!answer.startsWith("HTTP/1.1 101") || headersEnd < 0)
            return QTcpSocket::writeData(data, size);
        answer.insert(headersEnd + 2,
                      QByteArray("Sec-WebSocket-Protocol: ") + kRoomProtocol + "\r\n");
        return QTcpSocket::writeData(answer.constData(), answer.size()) == answer.size() ? size
                                                                                         : -1;
    }

private:
    void readRequest()
    {
        const QByteArray request = peek(bytesAvailable());
        const int headersEnd = request.indexOf("\r\n\r\n");
        if (headersEnd < 0)
            return;
        disconnect(this, &QIODevice::readyRead, this, &SubprotocolSocket::readRequest);
        for (const QByteArray &line : request.left(headersEnd).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon < 0
                || line.left(colon).trimmed().compare("Sec-WebSocket-Protocol", Qt::CaseInsensitive)
                           != 0)
                continue;
            for (const QByteArray &protocol : line.mid(colon + 1).split(','))
                m_asked = m_asked || protocol.trimmed() == kRoomProtocol;
        }
    }

    bool m_asked = false;
    bool m_answered = false;
};

// Makes its connections the door's sockets.
class SubprotocolListener : public QTcpServer
{
public:
    SubprotocolListener(int handshakeMs, QObject *parent)
        : QTcpServer(parent)
        , m_handshakeMs(handshakeMs)
    {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new SubprotocolSocket(m_handshakeMs, this);
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }

private:
    const int m_handshakeMs;
};

struct Refusal
{
    QString reason; // empty: relayed
    // Answered at once ("success") rather than acknowledged and answered
    // by an event, as the room server answers that request.
    bool atOnce = false;
};

/*
 * One client's connection and its own to the room server, closed together.
 * Remembers the rooms the client showed a pin or a member's token for.
 */
class GateLink : public QObject
{
public:
    GateLink(QWebSocket *client,
             const QUrl &roomServer,
             const MediaRoomGate::Rooms &rooms,
             BoundedLog &refusals,
             QObject *parent)
        : QObject(parent)
        , m_client(client)
        , m_rooms(rooms)
        , m_refusals(refusals)
        , m_roomServerToken(rooms.roomServerToken ? rooms.roomServerToken() : QString())
    {
        m_client->setParent(this);
        m_client->setMaxAllowedIncomingFrameSize(kMostMessageBytes);
        m_client->setMaxAllowedIncomingMessageSize(kMostMessageBytes);
        connect(m_client, &QWebSocket::textMessageReceived, this, &GateLink::fromClient);
        connect(m_client, &QWebSocket::binaryMessageReceived, this, [this] {
            m_refusals.note(QStringLiteral("a binary message"));
        });
        connect(m_client, &QWebSocket::disconnected, this, &GateLink::end);
        connect(&m_roomServer, &QWebSocket::connected, this, [this] {
            for (const QString &waiting : std::exchange(m_waiting, {}))
                m_roomServer.sendTextMessage(waiting);
        });
        connect(&m_roomServer,
                &QWebSocket::textMessageReceived,
                m_client,
                [this](const QString &text) { m_client->sendTextMessage(text); });
        connect(&m_roomServer, &QWebSocket::disconnected, this, &GateLink::end);
        QNetworkRequest request(roomServer);
        request.setRawHeader("Sec-WebSocket-Protocol", "janus-protocol");
        m_roomServer.open(request);
    }

private:
    void fromClient(const QString &text)
    {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (!document.isObject()) {
            m_client->sendTextMessage(QString::fromUtf8(compact(
                    {{"janus", "error"},
                     {"error",
                      QJsonObject{{"code", kInvalidJson},
                                  {"reason",
                                   QStringLiteral("JSON error: %1").arg(error.errorString())}}}})));
            return;
        }
        QJsonObject message = document.object();
        const Refusal refusal = check(message);
        if (!refusal.reason.isEmpty()) {
            refuse(message, refusal);
            return;
        }
        if (!m_roomServerToken.isEmpty())
            message.insert(QLatin1String("token"), m_roomServerToken);
        // As read: a second key of the same name cannot reach the room
        // server unchecked.
        toRoomServer(QString::fromUtf8(compact(message)));
    }

    void toRoomServer(const QString &text)
    {
        if (m_roomServer.state() == QAbstractSocket::ConnectedState) {
            m_roomServer.sendTextMessage(text);
        } else if (m_waiting.size() < kMostWaitingMessages) {
            m_waiting.append(text);
        } else {
            m_refusals.note(QStringLiteral("too many messages before the room server answered"));
            m_client->close(QWebSocketProtocol::CloseCodePolicyViolated);
        }
    }

    Refusal check(const QJsonObject &message)
    {
        if (!isNamed(message.value("janus"), "message"))
            return {};
        const QJsonObject body = message.value("body").toObject();
        const QJsonValue request = body.value("request");
        const QString room = body.value("room").toString();
        if (asksToRecord(body))
            return {QStringLiteral("Unauthorized (recording is not a member's to set)")};
        if (isNamed(request, "join") || isNamed(request, "joinandconfigure"))
            return isNamed(body.value("ptype"), "publisher") ? checkPublisher(body, room)
                                                             : checkPlayer(body, room);
        if (isNamed(request, "exists") || isNamed(request, "listparticipants")) {
            if (showsCredential(body, room))
                return {};
            return {QStringLiteral("Unauthorized (no pin or member's token for this room)"), true};
        }
        if (isNamed(request, "list") && m_shown.isEmpty())
            return {QStringLiteral("Unauthorized (no pin or member's token for any room)"), true};
        return {};
    }

    // The room server writes a recording where its filename says, on the
    // server's disk: a member's request names neither.
    static bool asksToRecord(const QJsonObject &body)
    {
        return body.contains(QLatin1String("record")) || body.contains(QLatin1String("filename"))
               || isNamed(body.value("request"), "enable_recording");
    }

    Refusal checkPublisher(const QJsonObject &body, const QString &room)
    {
        const QString member = m_rooms.memberOf(room, body.value("token").toString());
        if (member.isEmpty())
            return {QStringLiteral("Unauthorized (no member's token for this room)")};
        m_shown.insert(room, member);
        if (!isStreamOf(body.value("id").toString(), room, member))
            return {QStringLiteral("Unauthorized (the stream id is not this member's)")};
        return {};
    }

    Refusal checkPlayer(const QJsonObject &body, const QString &room)
    {
        showsCredential(body, room);
        if (m_shown.value(room).isEmpty())
            return {QStringLiteral("Unauthorized (no member's token for this room)")};
        return {};
    }

    // Whether the request, or an earlier one on this connection, showed the
    // room's pin or a member's token; the member a token names is kept.
    bool showsCredential(const QJsonObject &body, const QString &room)
    {
        const QString member = m_rooms.memberOf(room, body.value("token").toString());
        if (!member.isEmpty())
            m_shown.insert(room, member);
        else if (!room.isEmpty() && !m_shown.contains(room)
                 && body.value("pin").toString() == m_rooms.pin(room))
            m_shown.insert(room, QString());
        return m_shown.contains(room);
    }

    // Answered as the room server answers a request the room refuses.
    void refuse(const QJsonObject &message, const Refusal &refusal)
    {
        const QJsonValue session = message.value("session_id");
        const QJsonValue transaction = message.value("transaction");
        const QJsonObject pluginData{{"plugin", kVideoRoom},
                                     {"data",
                                      QJsonObject{{"videoroom", "event"},
                                                  {"error_code", kUnauthorized},
                                                  {"error", refusal.reason}}}};
        QJsonObject answer{{"janus", refusal.atOnce ? "success" : "event"},
                           {"session_id", session},
                           {"sender", message.value("handle_id")},
                           {"transaction", transaction},
                           {"plugindata", pluginData}};
        if (!refusal.atOnce) {
            m_client->sendTextMessage(QString::fromUtf8(compact(
                    {{"janus", "ack"}, {"session_id", session}, {"transaction", transaction}})));
        }
        m_client->sendTextMessage(QString::fromUtf8(compact(answer)));
        const QJsonObject body = message.value("body").toObject();
        m_refusals.note(QStringLiteral("%1 in room %2: %3")
                                .arg(forLog(body.value("request")),
                                     forLog(body.value("room")),
                                     refusal.reason));
    }

    void end()
    {
        m_client->close();
        m_roomServer.close();
        if (!std::exchange(m_ending, true))
            deleteLater();
    }

    QWebSocket *m_client;
    QWebSocket m_roomServer;
    const MediaRoomGate::Rooms &m_rooms;
    BoundedLog &m_refusals;
    const QString m_roomServerToken;
    QStringList m_waiting;
    // Rooms a pin or token was shown for, with the member a token named
    // (empty for a pin).
    QHash<QString, QString> m_shown;
    bool m_ending = false;
};

} // namespace

MediaRoomGate::MediaRoomGate(Rooms rooms, const QUrl &roomServer, QObject *parent)
    : QObject(parent)
    , m_rooms(std::move(rooms))
    , m_roomServer(roomServer)
    , m_server(new QWebSocketServer(
              QStringLiteral("classserver"), QWebSocketServer::NonSecureMode, this))
    , m_listener(new SubprotocolListener(m_server->handshakeTimeoutMS(), this))
    , m_refusals(std::make_unique<BoundedLog>(lcMediaGate(), "media room requests refused"))
{
    connect(m_listener, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_listener->nextPendingConnection())
            m_server->handleConnection(socket);
    });
    connect(m_server, &QWebSocketServer::newConnection, this, &MediaRoomGate::accept);
}

MediaRoomGate::~MediaRoomGate() = default;

quint16 MediaRoomGate::listen(quint16 port)
{
    if (!m_listener->listen(QHostAddress::LocalHost, port)) {
        qCWarning(lcMediaGate).noquote()
                << "the media room door cannot listen:" << m_listener->errorString();
        return 0;
    }
    return m_listener->serverPort();
}

void MediaRoomGate::accept()
{
    while (QWebSocket *client = m_server->nextPendingConnection())
        new GateLink(client, m_roomServer, m_rooms, *m_refusals, this);
}
