#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class BrokerProcess;
class ServerRelay;

/*
 * A real Mosquitto broker on 127.0.0.1 as the message server of the
 * in-class channel: a plain listener and a TLS listener (certificate from
 * HttpServer::makeSelfSignedIdentity) on free ports, a password file of the
 * users added (user id and token), and an access list that lets each user
 * into its own rooms only, lets it read its own directed topic only, and
 * lets only the server's identity publish on a room's "push" topic. The
 * media kit's records under a room's "media/" are readable by its users and
 * writable by each under its own id only.
 *
 * It also plays the server's part: rewards sent as "award_new" by a user
 * added as the teacher or an assistant come back to the room as "award"
 * pushes (each user publishes under its own id only, so the server knows
 * the sender; any other sender's are refused), a class start or end that
 * the teacher sent gives a class-operation notice, and a test may push
 * anything with push().
 *
 * The broker is a child process of the test's user, stopped by its process
 * id, and restarted by itself when it dies. Files, process and the server's
 * client are the local class server's own (BrokerSetup, BrokerProcess,
 * ServerRelay).
 */
class MosquittoBroker : public QObject
{
    Q_OBJECT

public:
    explicit MosquittoBroker(QObject *parent = nullptr);
    ~MosquittoBroker() override;

    // Before start: a user, its token (the password), its rooms and its
    // role in them ("teacher", "assistant" or "student").
    void addUser(const QString &userId,
                 const QString &token,
                 const QStringList &rooms,
                 const QString &role = QStringLiteral("student"));

    // Starts the broker (again after stop, on the same ports) and the
    // server's client; false when either fails.
    bool start();
    void stop();
    bool isRunning() const;
    qint64 processId() const;

    quint16 port() const { return m_port; }
    quint16 tlsPort() const { return m_tlsPort; }
    // "http://127.0.0.1:<port>/" and "https://127.0.0.1:<tls port>/".
    QString httpAddress() const;
    QString httpsAddress() const;
    // The TLS listener's certificate, for clients to trust (SSL_CERT_FILE).
    QString certificateFile() const;

    // A push of the server to a room: kind "push" (type and content),
    // "unusual", "classoperate" or "qrcode". True once the broker has it.
    bool
    push(const QString &roomId, const QString &kind, const QString &type, const QString &content);
    // A push of the server to one member's sessions in a room, as the class
    // server tells a session that its account signed in elsewhere.
    void pushToMember(const QString &roomId,
                      const QString &userId,
                      const QString &type,
                      const QString &content);
    // Publishes as a user at QoS 1; the reason code of the broker's
    // acknowledgement (0 accepted), or -1 when the user cannot connect.
    int publishAs(const QString &userId, const QString &topic, const QByteArray &payload);
    // A channel message of that user to the whole room, as the channel
    // library sends it; the reason code as publishAs gives it.
    int sendStreamAs(const QString &userId,
                     const QString &roomId,
                     const QString &type,
                     const QString &content);

    // An enter text for the channel library, as the client builds it.
    static QString enterText(const QString &address,
                             const QString &userId,
                             const QString &token,
                             const QString &roomId,
                             const QString &role = QStringLiteral("2"));

Q_SIGNALS:
    // The server did not push a reward of that user to the room.
    void rewardRefused(const QString &roomId, const QString &userId);

private:
    struct User
    {
        QString token;
        QStringList rooms;
        QString role;
    };

    bool writeFiles();
    bool launch();
    // Whether that user has one of the roles in the room.
    bool hasRole(const QString &roomId, const QString &userId, const QStringList &roles) const;

    QString m_folder;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    QString m_serverToken;
    QHash<QString, User> m_users;
    std::unique_ptr<BrokerProcess> m_process;
    std::unique_ptr<ServerRelay> m_server;
};
