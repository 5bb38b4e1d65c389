#include "remotedevicechecksession.h"

#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "assistantdevicecheckcontroller.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "remotedevicecontroller.h"
#include "utils/json.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimerEvent>

#include <atomic>
#include <cmath>

Q_LOGGING_CATEGORY(lcRemoteDeviceCheck, "classdesk.remotedevicecheck")

namespace {

const int kRequestTimeoutMs = 20000;
std::atomic<double> g_requestTimeoutScale{1.0};

const QString kCheckDevices = QStringLiteral(R"({"cmd": "checkDevices"})");
const QString kCloseCheckDevices = QStringLiteral(R"({"cmd": "closeCheckDevices"})");
const QString kRefused = QStringLiteral(R"({"cmd": "checkDevicesAck", "result": 0})");

DeviceController *localDeviceController()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->classController ? context->classController->getDeviceController()
                                               : nullptr;
}

QString classTeacherId()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass ? context->currentClass->teacherId : QString();
}

QString remoteDeviceCheckSessionLocalUserId()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser ? context->currentUser->id : QString();
}

} // namespace

void RemoteDeviceCheckSession::initialize()
{
    if (soleInstance)
        return;
    soleInstance = new RemoteDeviceCheckSession; // kept until exit
    if (StreamContext::initialized && !StreamContext::uninitializing)
        soleInstance->listenTo(StreamContext::streamSession);
    // Every engine start brings a new stream session, also after one that
    // was already up now.
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_initializeSuccessed,
            soleInstance,
            &RemoteDeviceCheckSession::onStreamContextInitialized);
}

void RemoteDeviceCheckSession::setRequestTimeoutScale(double scale)
{
    g_requestTimeoutScale = scale;
}

void RemoteDeviceCheckSession::sendCommand(const QString &command, const QString &receiverId)
{
    if (StreamSession *session = StreamContext::streamSession)
        session->sendDeviceCheckCommand(command, receiverId);
}

RemoteDeviceCheckSession::RemoteDeviceCheckSession() = default;

RemoteDeviceCheckSession::~RemoteDeviceCheckSession() = default;

void RemoteDeviceCheckSession::onStreamContextInitialized()
{
    listenTo(StreamContext::streamSession);
}

void RemoteDeviceCheckSession::listenTo(StreamSession *session)
{
    if (!session)
        return;
    connect(session,
            &StreamSession::signal_deviceCheckCommand,
            this,
            &RemoteDeviceCheckSession::onDeviceCheckCommand,
            Qt::UniqueConnection);
}

void RemoteDeviceCheckSession::startSession()
{
    if (m_started)
        return;
    m_started = true;
    m_pendingCommands.clear();
}

void RemoteDeviceCheckSession::endSession()
{
    if (!m_started)
        return;
    m_started = false;
    closeCurrentRemoteCheckDevice();
    m_pendingCommands.clear();
}

// ---- Receiving ----

void RemoteDeviceCheckSession::onDeviceCheckCommand(QString command,
                                                    QString actorId,
                                                    QString actorType)
{
    if (!m_started)
        return;
    m_pendingCommands.append({command, actorId, actorType});
    QCoreApplication::postEvent(this, new CommandArrivedEvent);
}

bool RemoteDeviceCheckSession::event(QEvent *e)
{
    if (e->type() != CommandArrivedEvent::kType)
        return QObject::event(e);
    // One event may find the whole batch, a later one nothing.
    while (!m_pendingCommands.isEmpty()) {
        const PendingCommand pending = m_pendingCommands.takeFirst();
        processCommand(pending.command, pending.sender, pending.senderType);
    }
    return true;
}

void RemoteDeviceCheckSession::processCommand(const QString &command,
                                              const QString &sender,
                                              const QString &senderType)
{
    const QString cmd = Json(command).getString(QStringLiteral("cmd"));
    if (cmd == QLatin1String("checkDevices"))
        onCheckDevices(sender, senderType);
    else if (cmd == QLatin1String("unmute"))
        onUnmute(command, sender, senderType);
    else if (cmd == QLatin1String("checkDevicesAck"))
        onCheckDevicesAck(command, sender);
    else if (cmd == QLatin1String("closeCheckDevices"))
        onCloseCheckDevices(sender);
    else
        routeToController(command, sender, senderType);
}

void RemoteDeviceCheckSession::onCheckDevices(const QString &sender, const QString &senderType)
{
    if (m_checkedController) {
        sendCommand(kRefused, sender);
        return;
    }
    // Whoever is checking may switch this machine's devices and set its
    // volume: only the class's teacher and assistants may ask.
    if (!mayCheckDevices(sender)) {
        qCWarning(lcRemoteDeviceCheck).noquote()
                << "device check refused: " + sender + " is neither teacher nor assistant";
        sendCommand(kRefused, sender);
        return;
    }
    Q_EMIT signal_deviceCheckRequest(sender, senderType);
}

void RemoteDeviceCheckSession::onUnmute(const QString &command,
                                        const QString &sender,
                                        const QString &senderType)
{
    if (senderType != QLatin1String("assistant"))
        return;
    Json reader(command);
    const int type = reader.getInt(QStringLiteral("type"));
    const QString studentId = reader.getString(QStringLiteral("actorId"));
    if (!mayUnmuteFor(sender, studentId)) {
        qCWarning(lcRemoteDeviceCheck).noquote()
                << "unmute of " + studentId + " from " + sender + " ignored";
        return;
    }
    unmuteDevice(studentId, StreamDeviceType(type));
}

void RemoteDeviceCheckSession::onCheckDevicesAck(const QString &command, const QString &sender)
{
    if (m_requestedUser.isEmpty() || sender != m_requestedUser)
        return;
    stopRequestTimer();
    Json reader(command);
    if (reader.getInt(QStringLiteral("result")) != 1) {
        Q_EMIT signal_deviceCheckRejected(sender);
        return;
    }
    if (m_checkingController)
        return;
    m_checkingController = std::make_unique<RemoteDeviceController>(sender);
    QList<QVariant> devices = reader.getArray(QStringLiteral("devices"));
    m_checkingController->updateDevices(devices);
    Q_EMIT signal_deviceCheckAccept(sender);
}

void RemoteDeviceCheckSession::onCloseCheckDevices(const QString &sender)
{
    Q_EMIT signal_deviceCheckClosed(sender);
    if (m_checkingController && m_checkingController->checkedUser() == sender) {
        m_checkingController.reset();
        m_requestedUser.clear();
    } else if (m_checkedController && m_checkedController->checkingUser() == sender) {
        m_checkedController.reset();
    }
}

void RemoteDeviceCheckSession::routeToController(const QString &command,
                                                 const QString &sender,
                                                 const QString &senderType)
{
    if (m_checkingController && m_checkingController->checkedUser() == sender)
        m_checkingController->onDeviceCheckCommandReceived(command, sender, senderType);
    else if (m_checkedController && m_checkedController->checkingUser() == sender)
        m_checkedController->onDeviceCheckCommandReceived(command, sender, senderType);
}

bool RemoteDeviceCheckSession::mayUnmuteFor(const QString &sender, const QString &studentId)
{
    const QString teacherId = classTeacherId();
    const UserManager *users = UserManager::soleInstance;
    if (teacherId.isEmpty() || remoteDeviceCheckSessionLocalUserId() != teacherId || !users)
        return false;
    if (!users->getAssistants().contains(sender))
        return false;
    if (users->getStudent(studentId))
        return true;
    const User *user = users->getUser(studentId);
    return user && user->isStudent();
}

bool RemoteDeviceCheckSession::mayCheckDevices(const QString &userId)
{
    if (userId.isEmpty())
        return false;
    if (userId == classTeacherId())
        return true;
    return UserManager::soleInstance && UserManager::soleInstance->getAssistants().contains(userId);
}

// ---- Requesting and answering ----

bool RemoteDeviceCheckSession::requestRemoteCheckDevice(const QString &userId)
{
    if (m_checkingController)
        return false;
    // Withdraw before asking: a repeated request to the same user must not
    // reach it before its own withdrawal.
    stopRequestRemoteCheckDevice(false);
    sendCommand(kCheckDevices, userId);
    m_requestedUser = userId;
    const int timeoutMs = int(std::lround(kRequestTimeoutMs * g_requestTimeoutScale.load()));
    m_requestTimerId = startTimer(timeoutMs, Qt::CoarseTimer);
    return true;
}

void RemoteDeviceCheckSession::stopRequestRemoteCheckDevice(bool silent)
{
    stopRequestTimer();
    if (m_requestedUser.isEmpty())
        return;
    if (!silent)
        sendCommand(kCloseCheckDevices, m_requestedUser);
    m_requestedUser.clear();
}

void RemoteDeviceCheckSession::stopRequestTimer()
{
    if (m_requestTimerId == 0)
        return;
    killTimer(m_requestTimerId);
    m_requestTimerId = 0;
}

void RemoteDeviceCheckSession::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != m_requestTimerId || m_requestTimerId == 0)
        return;
    stopRequestRemoteCheckDevice(false);
    Q_EMIT signal_deviceCheckRequestTimeout();
}

void RemoteDeviceCheckSession::acceptRemoteCheckDevice(const QString &actorId,
                                                       const QString &actorType)
{
    if (m_checkedController)
        return;
    m_checkedController = std::make_unique<AssistantDeviceCheckController>(actorId, actorType);
    sendCommand(QStringLiteral(R"({"cmd": "checkDevicesAck", "result": 1, "devices": %1})")
                        .arg(m_checkedController->getDevices()),
                actorId);
}

void RemoteDeviceCheckSession::rejectRemoteCheckDevice(const QString &actorId)
{
    if (m_checkedController)
        return;
    sendCommand(kRefused, actorId);
}

void RemoteDeviceCheckSession::closeCurrentRemoteCheckDevice()
{
    if (m_checkingController) {
        sendCommand(kCloseCheckDevices, m_checkingController->checkedUser());
        m_checkingController.reset();
        m_requestedUser.clear();
    } else if (m_checkedController) {
        sendCommand(kCloseCheckDevices, m_checkedController->checkingUser());
        m_checkedController.reset();
    }
}

void RemoteDeviceCheckSession::unmuteDevice(const QString &userId, StreamDeviceType type)
{
    DeviceController *devices = localDeviceController();
    if (!devices)
        return;
    if (type == StreamDeviceType_Microphone)
        devices->muteAudio(false, userId, true, false, true);
    else if (type == StreamDeviceType_Camera)
        devices->muteVideo(false, userId, true);
}
