#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

/*
 * The local class server program (CLASSDESK_CLASSSERVER) as a child of the
 * test, on free loopback ports with a fresh data folder and a seed file,
 * and the business calls a client makes to it (multipart POSTs with a
 * bearer token, as the client sends them).
 */
class ClassServerRun
{
public:
    struct Reply
    {
        int httpStatus = 0;
        QJsonObject body;
        // Records' form: "status" "ok"; configuration form: "status" 1.
        bool ok() const;
    };
    using Fields = QList<QPair<QString, QString>>;

    struct Options
    {
        QString dataFolder;     // empty: a fresh one
        quint16 brokerPort = 0; // 0: a free one
        quint16 mediaPort = 0;  // the media room server's; 0: a free one
        QStringList moreArguments;
    };
    // A file part of a form, under the field's name.
    struct FilePart
    {
        QString field;
        QString fileName;
        QByteArray content;
    };

    ClassServerRun();
    ~ClassServerRun();

    // A class like the demonstration's: the teacher "teacher"/"pw-t" (Ms Lin)
    // and the student "student"/"pw-s" (Tom) in "Demonstration".
    static constexpr const char *kDemoTeacher = "1001";
    static constexpr const char *kDemoStudent = "2001";
    static constexpr const char *kDemoClass = "3001";
    static QJsonObject demonstrationSeed();

    // Starts the server seeded with that JSON and waits for its addresses.
    bool start(const QJsonObject &seed) { return start(seed, Options()); }
    bool start(const QJsonObject &seed, const Options &options);
    // Starts it again on the same data folder and options, seeded again when
    // a seed is given.
    bool restart(const QJsonObject &seed = QJsonObject());
    // SIGTERM; the exit code, or -1 when it did not exit normally.
    int stop();
    // SIGKILL, as a crash would end it (and its broker with it).
    void kill();
    qint64 processId() const { return m_process.processId(); }
    QString dataFolder() const { return m_folder; }

    QString baseUrl() const { return m_baseUrl; }
    QString brokerAddress() const { return m_brokerAddress; }
    quint16 brokerPort() const;
    qint64 brokerProcessId() const { return m_brokerPid; }
    // The whiteboard room service's port.
    quint16 scribblePort() const { return m_scribblePort; }
    // The media room server's address and the process it was started as.
    QUrl mediaAddress() const { return m_mediaAddress; }
    qint64 mediaProcessId() const { return m_mediaPid; }
    QString databasePath() const { return m_folder + "/classserver.sqlite"; }
    // Everything the server wrote to its standard output and error.
    QByteArray output();
    // The lines of the output where Qt said an object was used from a thread
    // it does not live on; a start that prints one fails.
    QStringList threadWarnings();

    Reply post(const QString &path, const Fields &fields, const QString &token = {}) const;
    Reply get(const QString &pathAndQuery, const QString &token = {}) const;
    // The same at another of the server's addresses ("http://host:port"),
    // the post with a file part when one is named.
    Reply postTo(const QString &base,
                 const QString &path,
                 const Fields &fields,
                 const QString &token = {},
                 const FilePart &file = {}) const;
    Reply
    getFrom(const QString &base, const QString &pathAndQuery, const QString &token = {}) const;
    // The client's app.ini naming this server: the given one with the
    // server's addresses, as the server itself writes it.
    QJsonObject clientAppIni(const QJsonObject &base) const;
    // The records the server kept for a path: "user_id" and "class_id" each.
    QList<QJsonObject> records(const QString &path) const;
    // The launch link the server gives the user for its first class, or
    // for the class of that id (empty when the user has no such class).
    QString launchLink(const QString &token, const QString &classId = {}) const;
    // The token of a page log-in; empty when it is refused.
    QString logIn(const QString &login, const QString &password) const;
    // A user for the seed, named by its login, with the password "pw-" and
    // its login; and that user's log-in.
    static QJsonObject seedUser(const char *id, const char *login, const char *role);
    QString logIn(const char *login) const;
    // A mosquitto_sub of the user (with its newest token) on those topics of
    // the server's broker, once the broker granted them; each message a line
    // of its topic and payload. Null when it did not subscribe.
    std::unique_ptr<QProcess>
    subscribe(const QString &userId, const QString &token, const QStringList &topics) const;
    // The arguments of mosquitto_pub and mosquitto_sub that log the user in.
    QStringList brokerLogIn(const QString &userId, const QString &token) const;
    // A mosquitto_pub of the user on the server's broker (QoS 1): whether the
    // broker took the message.
    bool publish(const QString &userId,
                 const QString &token,
                 const QString &topic,
                 const QString &message) const;

private:
    bool launch(const QStringList &arguments);

    QProcess m_process;
    Options m_options;
    QString m_folder;
    QString m_baseUrl;
    QString m_brokerAddress;
    qint64 m_brokerPid = 0;
    quint16 m_scribblePort = 0;
    QUrl m_mediaAddress;
    qint64 m_mediaPid = 0;
    QByteArray m_output;
};
