#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

/*
 * Drives the channel peer program (tests/programs/channelpeer): a second
 * member of the room in a process of its own, which runs the channel
 * library and reports every notification. The program's path comes from
 * the environment variable CLASSDESK_CHANNELPEER, or from the one named
 * (CLASSDESK_CLASSPEER: a student's whole client, tests/programs/classpeer,
 * which speaks the same lines). The process is ended by its process id.
 */
class ChannelPeer : public QObject
{
    Q_OBJECT

public:
    struct Event
    {
        QString name;
        QStringList args;
    };

    explicit ChannelPeer(QObject *parent = nullptr);
    explicit ChannelPeer(const char *programVariable, QObject *parent = nullptr);
    ~ChannelPeer() override;

    // Starts the program (with extra environment entries "NAME=value") and
    // waits until its channel exists.
    bool start(const QStringList &environment = {});
    qint64 processId() const { return m_process.processId(); }
    // Ends it at once (SIGKILL), as a crash or a power cut would.
    void kill();

    void enterRoom(const QString &enterText);
    // Starts the program and enters the room; true once the library's login
    // answer is in.
    bool startInRoom(const QString &enterText, int timeoutMs);
    // Starts the class peer program with a home of its own and enters the
    // class with the enter command's fields ("address", "userId" ...); true
    // once it has entered.
    bool startInClass(QJsonObject enter, int timeoutMs);
    void leaveRoom();
    void sendStream(const QString &type,
                    const QString &content,
                    const QString &target,
                    bool keyFlag,
                    bool dropIfOffline);
    void sendLowQualityMessage(const QString &type, const QString &content, const QString &target);
    void sendReward(const QString &type, const QString &content, const QString &target);
    void command(const QJsonObject &command);

    QList<Event> events() const { return m_events; }
    // The arguments of every event of that name, in order.
    QList<QStringList> argsOf(const QString &name) const;
    int count(const QString &name) const { return argsOf(name).size(); }

Q_SIGNALS:
    void eventReceived(const QString &name);

private:
    void readEvents();

    const char *m_programVariable = "CLASSDESK_CHANNELPEER";
    QProcess m_process;
    QByteArray m_partial;
    QList<Event> m_events;
};
