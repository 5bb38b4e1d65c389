#include "roomserver.h"

#include "childprocess.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimer>
#include <QWebSocket>

#include <csignal>
#include <ctime>

namespace {

// Where Debian installs the plugins; the folder holds every plugin the
// package has, of which ours loads one of each kind it needs.
const char kJanusLibraries[] = "/usr/lib/x86_64-linux-gnu/janus";
const char kVideoRoomPlugin[] = "libjanus_videoroom.so";
const char kWebSocketTransport[] = "libjanus_websockets.so";
const char kListeningLine[] = "Websockets server started";
const int kRequestWaitMs = 5000;
// Janus's code for a room that exists already.
const int kRoomExists = 427;
const char kVideoRoomName[] = "janus.plugin.videoroom";
const qint64 kTokenSeconds = 7 * 24 * 3600;

bool writeFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
           && file.commit();
}

// A configuration value as a quoted libconfig string.
QByteArray quoted(const QString &value)
{
    QByteArray text = value.toUtf8();
    text.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + text + '"';
}

// Every library of a kind but the one kept, for the "disable" list (Janus
// loads whatever its folders hold unless told not to).
QByteArray othersThan(const QString &kind, const QString &kept)
{
    const QStringList names = QDir(QString::fromLatin1(kJanusLibraries) + '/' + kind)
                                      .entryList({QStringLiteral("libjanus_*.so")}, QDir::Files);
    QStringList others;
    for (const QString &name : names) {
        if (name != kept)
            others.append(name);
    }
    return quoted(others.join(QLatin1Char(',')));
}

// Signed tokens only: the admin API that would list plain ones stays shut.
QByteArray tokenConfiguration(const QString &secret)
{
    if (secret.isEmpty())
        return QByteArray();
    return "  token_auth = true\n"
           "  token_auth_secret = "
           + quoted(secret) + "\n";
}

QByteArray mainConfiguration(const QString &folder, const QString &tokenSecret)
{
    const QByteArray libraries = kJanusLibraries;
    return "general: {\n"
           "  configs_folder = "
           + quoted(folder)
           + "\n"
             "  plugins_folder = \""
           + libraries
           + "/plugins\"\n"
             "  transports_folder = \""
           + libraries
           + "/transports\"\n"
             "  events_folder = \""
           + libraries
           + "/events\"\n"
             "  loggers_folder = \""
           + libraries
           + "/loggers\"\n"
             "  interface = \"127.0.0.1\"\n"
             "  log_to_stdout = true\n"
             "  debug_level = 4\n"
             "  session_timeout = 60\n"
             "  protected_folders = [ \"/etc\", \"/usr\", \"/var\", \"/proc\", \"/sys\", \"/dev\", "
             "\"/root\" ]\n"
           + tokenConfiguration(tokenSecret)
           + "}\n"
             // Only the loopback interface gives candidates (see
             // loopbackice.c), IPv4 only, so 127.0.0.1 is the one address
             // offered; no STUN or TURN server is asked, and no name is
             // resolved on the network.
             "nat: {\n"
             "  ice_enforce_list = \"lo\"\n"
             "  ignore_mdns = true\n"
             "}\n"
             "media: {\n"
             "  ipv6 = false\n"
             "}\n"
             "plugins: { disable = "
           + othersThan("plugins", kVideoRoomPlugin)
           + " }\n"
             "transports: { disable = "
           + othersThan("transports", kWebSocketTransport)
           + " }\n"
             "loggers: { disable = "
           + othersThan("loggers", QString())
           + " }\n"
             "events: { broadcast = false }\n";
}

QByteArray videoRoomConfiguration(const QString &adminKey)
{
    // Room ids are the classes' own ids. Without the admin key no client
    // makes a room or forwards a stream to an address of its choosing.
    return "general: {\n"
           "  admin_key = "
           + quoted(adminKey)
           + "\n"
             "  lock_rtp_forward = true\n"
             "  string_ids = true\n"
             "}\n";
}

QByteArray transportConfiguration(quint16 port)
{
    return "general: {\n"
           "  json = \"compact\"\n"
           "  ws = true\n"
           "  ws_port = "
           + QByteArray::number(port)
           + "\n"
             "  ws_ip = \"127.0.0.1\"\n"
             "  wss = false\n"
             "}\n"
             "admin: {\n"
             "  admin_ws = false\n"
             "  admin_wss = false\n"
             "}\n";
}

QString newTransaction()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

// One request-and-answer conversation with the room server at a time.
class BlockingSession
{
public:
    BlockingSession(const QUrl &server, const QString &token)
        : m_token(token)
    {
        QNetworkRequest request(server);
        request.setRawHeader("Sec-WebSocket-Protocol", "janus-protocol");
        QObject::connect(
                &m_socket, &QWebSocket::textMessageReceived, &m_loop, [this](const QString &text) {
                    const QJsonObject reply = QJsonDocument::fromJson(text.toUtf8()).object();
                    if (reply.value("transaction").toString() == m_waitedTransaction
                        && reply.value("janus").toString() != QLatin1String("ack")) {
                        m_reply = reply;
                        m_loop.quit();
                    }
                });
        QObject::connect(&m_socket, &QWebSocket::connected, &m_loop, &QEventLoop::quit);
        QObject::connect(&m_socket, &QWebSocket::disconnected, &m_loop, &QEventLoop::quit);
        m_socket.open(request);
        wait();
    }
    ~BlockingSession()
    {
        if (m_session != 0)
            request({{"janus", "destroy"}});
        m_socket.close();
    }

    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    QJsonObject request(QJsonObject message)
    {
        m_waitedTransaction = newTransaction();
        m_reply = QJsonObject();
        message.insert("transaction", m_waitedTransaction);
        if (!m_token.isEmpty())
            message.insert("token", m_token);
        if (m_session != 0)
            message.insert("session_id", m_session);
        if (m_handle != 0)
            message.insert("handle_id", m_handle);
        m_socket.sendTextMessage(
                QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        wait();
        return m_reply;
    }

    // A VideoRoom handle in a session of its own; the error text otherwise.
    QString attach()
    {
        const QJsonObject created = request({{"janus", "create"}});
        m_session = created.value("data").toObject().value("id").toVariant().toLongLong();
        if (m_session == 0)
            return QStringLiteral("no session");
        const QJsonObject attached = request({{"janus", "attach"}, {"plugin", kVideoRoomName}});
        m_handle = attached.value("data").toObject().value("id").toVariant().toLongLong();
        return m_handle == 0 ? QStringLiteral("no handle") : QString();
    }

    // The plugin's answer to a request of its own.
    QJsonObject pluginRequest(const QJsonObject &body)
    {
        return request({{"janus", "message"}, {"body", body}})
                .value("plugindata")
                .toObject()
                .value("data")
                .toObject();
    }

private:
    void wait()
    {
        QTimer::singleShot(kRequestWaitMs, &m_loop, &QEventLoop::quit);
        m_loop.exec();
    }

    const QString m_token;
    QWebSocket m_socket;
    QEventLoop m_loop;
    QString m_waitedTransaction;
    QJsonObject m_reply;
    qint64 m_session = 0;
    qint64 m_handle = 0;
};

} // namespace

namespace RoomServerSetup {

bool writeConfiguration(const Options &options)
{
    QDir().mkpath(options.folder);
    const QString folder = QDir(options.folder).absolutePath();
    return writeFile(folder + "/janus.jcfg", mainConfiguration(folder, options.tokenSecret))
           && writeFile(folder + "/janus.plugin.videoroom.jcfg",
                        videoRoomConfiguration(options.adminKey))
           && writeFile(folder + "/janus.transport.websockets.jcfg",
                        transportConfiguration(options.port));
}

QUrl address(quint16 port)
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port));
}

// "<expiry>,janus,<plugin>:<signature>", the signature the HMAC-SHA1 of
// what comes before it, in base64, as the room server checks it.
QString signedToken(const QString &secret)
{
    const QByteArray data = QByteArray::number(qint64(std::time(nullptr)) + kTokenSeconds)
                            + ",janus," + kVideoRoomName;
    const QByteArray signature
            = QMessageAuthenticationCode::hash(data, secret.toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(data + ':' + signature.toBase64());
}

} // namespace RoomServerSetup

RoomServerProcess::RoomServerProcess(const QString &libraryFolder)
    // Janus's own handler of SIGTERM can hang when the signal comes while it
    // logs (as at its start); it keeps nothing that an end by force loses.
    : m_child(QStringLiteral("the media room server"), kListeningLine, SIGKILL)
{
    const QFileInfo library(
            QDir(libraryFolder).filePath(QStringLiteral(CLASSDESK_LOOPBACK_ICE_LIBRARY)));
    if (!library.isFile()) {
        qWarning("the media room server's library %s is missing: its candidates name the "
                 "machine's other addresses",
                 qPrintable(library.filePath()));
        return;
    }
    // In place of any library preloaded into the server itself (the
    // sanitizer runs' own), which Janus, built without them, cannot load.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), library.absoluteFilePath());
    m_child.setEnvironment(environment);
}

RoomServerProcess::~RoomServerProcess()
{
    stop();
}

bool RoomServerProcess::start(const QString &folder)
{
    const QString path = QDir(folder).absolutePath();
    return m_child.start(QStringLiteral("janus"),
                         {QStringLiteral("-F"), path, QStringLiteral("-C"), path + "/janus.jcfg"},
                         kWaitMs);
}

void RoomServerProcess::stop()
{
    m_child.stop(kWaitMs);
}

bool RoomServerProcess::isRunning() const
{
    return m_child.isRunning();
}

qint64 RoomServerProcess::processId() const
{
    return m_child.processId();
}

namespace RoomServerAdmin {

QString ensureRoom(const QUrl &server,
                   const QString &adminKey,
                   const Room &room,
                   const QString &serverToken)
{
    BlockingSession session(server, serverToken);
    if (!session.isOpen())
        return QStringLiteral("the room server does not answer");
    const QString attachError = session.attach();
    if (!attachError.isEmpty())
        return attachError;
    const QJsonArray tokens = QJsonArray::fromStringList(room.tokens);
    QJsonObject answer = session.pluginRequest({{"request", "create"},
                                                {"admin_key", adminKey},
                                                {"room", room.id},
                                                {"secret", room.secret},
                                                {"pin", room.pin},
                                                {"is_private", true},
                                                // Recording only with the room's secret.
                                                {"lock_record", true},
                                                {"publishers", 16},
                                                {"audiocodec", "opus"},
                                                {"videocodec", "vp8"},
                                                {"allowed", tokens}});
    if (answer.value("error_code").toInt() == kRoomExists) {
        answer = session.pluginRequest({{"request", "allowed"},
                                        {"room", room.id},
                                        {"secret", room.secret},
                                        {"action", "add"},
                                        {"allowed", tokens}});
    }
    if (answer.contains("error_code") || answer.isEmpty())
        return answer.value("error").toString(QStringLiteral("no answer"));
    return QString();
}

} // namespace RoomServerAdmin
