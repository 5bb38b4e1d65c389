#pragma once

#include "model/classtypes.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class AssistantDeviceCheckController;
class RemoteDeviceController;
class StreamSession;

/*
 * Negotiates device checks between two participants over the stream
 * session's "checkDevices" messages: one user (an assistant) looks at and
 * drives another user's (a student's) camera, microphone and speaker.
 *
 * On the checking client it owns a RemoteDeviceController for the checked
 * user; on the checked client an AssistantDeviceCheckController for the
 * checking user; both can exist at once. Every further command is routed to
 * the controller of its sender. The class's teacher carries out the
 * checking side's "unmute" requests.
 *
 * Commands are taken only between startSession() and endSession(), queued,
 * and handled from an event posted to the session itself, in arrival order,
 * outside the stream session's call stack.
 *
 * One session per process (soleInstance, made by initialize() and kept until
 * exit); tests may make their own. GUI thread only.
 */
class RemoteDeviceCheckSession : public QObject
{
    Q_OBJECT

public:
    // Posted to the session once for every queued command.
    class CommandArrivedEvent : public QEvent
    {
    public:
        static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 256);
        CommandArrivedEvent()
            : QEvent(kType)
        {}
    };

    static inline RemoteDeviceCheckSession *soleInstance = nullptr;

    // Makes the sole session, once, and lets it follow every engine start.
    static void initialize();
    // Tests shorten the 20 s an unanswered request waits.
    static void setRequestTimeoutScale(double scale);
    // Hands a command to the user through the current stream session; lost
    // while there is none.
    static void sendCommand(const QString &command, const QString &receiverId);

    RemoteDeviceCheckSession();
    ~RemoteDeviceCheckSession() override;

    // The stream room was entered: commands are taken from now on.
    void startSession();
    // The class is left: ends a running check with notice and drops
    // whatever is still queued.
    void endSession();
    bool isStarted() const { return m_started; }

    // Asks the user for a check; false, and nothing sent, while this client
    // already checks someone.
    bool requestRemoteCheckDevice(const QString &userId);
    // Withdraws the unanswered request, telling the user unless silent.
    void stopRequestRemoteCheckDevice(bool silent);
    void acceptRemoteCheckDevice(const QString &actorId, const QString &actorType);
    void rejectRemoteCheckDevice(const QString &actorId);
    // Ends the check this client takes part in, checking first, and tells
    // the other side; no signal.
    void closeCurrentRemoteCheckDevice();
    // The local unmute an "unmute" command performs on the teacher's client.
    void unmuteDevice(const QString &userId, StreamDeviceType type);
    void stopRequestTimer();

    // Read by the views: the controller of the user this client checks, and
    // the one of the user checking this client; null when none.
    RemoteDeviceController *checkingController() const { return m_checkingController.get(); }
    AssistantDeviceCheckController *checkedController() const { return m_checkedController.get(); }
    QString requestedUser() const { return m_requestedUser; }

public Q_SLOTS:
    // Listens to the stream session of the engine that just started.
    void onStreamContextInitialized();
    void onDeviceCheckCommand(QString command, QString actorId, QString actorType);

Q_SIGNALS:
    void signal_deviceCheckRejected(QString actorId);
    void signal_deviceCheckAccept(QString actorId);
    // Emitted while the closed check's controller still exists, so that
    // listeners can tell a closed check from a withdrawn request.
    void signal_deviceCheckClosed(QString actorId);
    void signal_deviceCheckRequest(QString actorId, QString actorType);
    void signal_deviceCheckRequestTimeout();

protected:
    bool event(QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

private:
    struct PendingCommand
    {
        QString command;
        QString sender;
        QString senderType;
    };

    void listenTo(StreamSession *session);
    void processCommand(const QString &command, const QString &sender, const QString &senderType);
    void onCheckDevices(const QString &sender, const QString &senderType);
    void onUnmute(const QString &command, const QString &sender, const QString &senderType);
    void onCheckDevicesAck(const QString &command, const QString &sender);
    void onCloseCheckDevices(const QString &sender);
    void
    routeToController(const QString &command, const QString &sender, const QString &senderType);
    // Whether the local user is the class's teacher and the unmute request
    // comes from a known assistant about a student of the class.
    static bool mayUnmuteFor(const QString &sender, const QString &studentId);
    // Whether the registry knows the user as the class's teacher or an
    // assistant: only they may check another user's devices.
    static bool mayCheckDevices(const QString &userId);

    std::unique_ptr<RemoteDeviceController> m_checkingController;
    std::unique_ptr<AssistantDeviceCheckController> m_checkedController;
    int m_requestTimerId = 0;
    QString m_requestedUser;
    QList<PendingCommand> m_pendingCommands;
    bool m_started = false;
};
