#include "view/classboard/assistantclassboard.h"
#include "adapter/streamcontext.h"

#include "adapter/imsession/streamsession.h"
#include "controller/assistantclasscontroller.h"
#include "controller/remotedevicechecksession.h"
#include "controller/remotedevicecontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/playerentry.h"
#include "view/device/stepdevicetestdialog.h"

#include <QTimer>

namespace {

const char kChangingMaskKey[] = "chaningStreamServiceHint";

} // namespace

AssistantClassBoard::AssistantClassBoard(QWidget *parent)
    : StudentClassBoard(parent)
    , m_changeAckTimer(new QTimer(this))
{
    m_changeAckTimer->setSingleShot(true);
    connect(m_changeAckTimer,
            &QTimer::timeout,
            this,
            &AssistantClassBoard::onChangeStreamServiceAckTimeout);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_remoteCheckDevices,
            this,
            &AssistantClassBoard::requestRemoteDeviceCheck);
    if (RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::soleInstance) {
        connect(checks,
                &RemoteDeviceCheckSession::signal_deviceCheckAccept,
                this,
                &AssistantClassBoard::showRemoteDeviceTest);
        connect(checks,
                &RemoteDeviceCheckSession::signal_deviceCheckRejected,
                this,
                &AssistantClassBoard::onRemoteDeviceCheckRejected);
    }
}

AssistantClassBoard::~AssistantClassBoard() = default;

void AssistantClassBoard::requestRemoteDeviceCheck(const QString &userId)
{
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::soleInstance;
    if (!checks || userId.isEmpty())
        return;
    const bool asked = checks->requestRemoteCheckDevice(userId);
    qCInfo(lcClassBoard).noquote()
            << "AssistantClassBoard::requestRemoteDeviceCheck:" << userId << "asked:" << asked;
}

void AssistantClassBoard::onRemoteDeviceCheckRejected(const QString &actorId)
{
    qCInfo(lcClassBoard).noquote()
            << "AssistantClassBoard: the device check was refused by" << actorId;
    if (RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::soleInstance)
        checks->stopRequestRemoteCheckDevice(true);
}

void AssistantClassBoard::showRemoteDeviceTest(const QString &actorId)
{
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::soleInstance;
    RemoteDeviceController *remote = checks ? checks->checkingController() : nullptr;
    if (!remote || m_remoteDeviceTest) {
        qCWarning(lcClassBoard).noquote()
                << "AssistantClassBoard::showRemoteDeviceTest: no check to show for" << actorId;
        return;
    }
    qCInfo(lcClassBoard).noquote() << "AssistantClassBoard::showRemoteDeviceTest:" << actorId;
    // The camera page shows the checked user's camera through the player of
    // the seat, which it borrows while it is open.
    remote->attachPlayer(cameraPlayerOf(actorId));
    // The board may close the dialog meanwhile, or go with it as its parent:
    // it is deleted either way, once.
    const QPointer<StepDeviceTestDialog> dialog
            = new StepDeviceTestDialog(remote, true, m_slideFrame ? m_slideFrame : this);
    m_remoteDeviceTest = dialog;
    dialog->setup();
    dialog->exec();
    delete dialog.data();
}

PlayerAdapter *AssistantClassBoard::cameraPlayerOf(const QString &userId) const
{
    for (const PlayerEntry *entry : m_playerEntries) {
        if (entry->actorId == userId && (entry->streamType & StreamType_Video)
            && !(entry->streamType & StreamType_Screen))
            return entry->player.get();
    }
    return nullptr;
}

User *AssistantClassBoard::userJoined(const QString &userInfo)
{
    User *user = StudentClassBoard::userJoined(userInfo);
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::soleInstance;
    RemoteDeviceController *remote = checks ? checks->checkingController() : nullptr;
    if (user && m_remoteDeviceTest && remote && remote->checkedUser() == user->id) {
        qCInfo(lcClassBoard).noquote()
                << "AssistantClassBoard::userJoined: the checked user joined again, the check ends:"
                << user->id;
        m_remoteDeviceTest->close();
        checks->closeCurrentRemoteCheckDevice();
    }
    return user;
}

void AssistantClassBoard::prepareChangeStreamSdk(const QString &serviceName, bool force)
{
    Q_UNUSED(force)
    StreamSession *stream = StreamContext::streamSession;
    const QString teacherId = m_currentClass ? m_currentClass->teacherId : QString();
    if (!stream || teacherId.isEmpty()) {
        onChangeStreamSdkAPIFailed(-1, QStringLiteral("no teacher to ask for the change"));
        return;
    }
    connect(stream,
            &StreamSession::signal_notifyChangeStreamServiceAck,
            this,
            &AssistantClassBoard::onChangeStreamServiceAck,
            Qt::UniqueConnection);
    qCInfo(lcClassBoard).noquote()
            << "AssistantClassBoard::prepareChangeStreamSdk: asking the teacher" << teacherId
            << "for" << serviceName;
    setRequestedService(serviceName);
    maskContentFrame(QLatin1String(kChangingMaskKey));
    stream->notifyChangeStreamService(serviceName, teacherId);
    m_changeAckTimer->start(scaledMs(kChangeAckTimeoutMs));
}

void AssistantClassBoard::onChangeStreamServiceAck(const QString &serviceName,
                                                   const QString &fromActorId)
{
    if (!m_changeAckTimer->isActive())
        return;
    // Only the class's teacher moves the class to another engine.
    if (!m_currentClass || fromActorId.isEmpty() || fromActorId != m_currentClass->teacherId) {
        qCWarning(lcClassBoard).noquote()
                << "AssistantClassBoard: an engine change acknowledgement not from the teacher, "
                   "ignored:"
                << fromActorId;
        return;
    }
    if (serviceName != requestedService()) {
        qCInfo(lcClassBoard).noquote()
                << "AssistantClassBoard: acknowledgement for another engine, ignored:"
                << serviceName;
        return;
    }
    qCInfo(lcClassBoard).noquote()
            << "AssistantClassBoard: the teacher changes the engine to" << serviceName;
    // The teacher's change reaches this board as it reaches every other.
    finishChangeRequest();
    unmaskContentFrame();
}

void AssistantClassBoard::onChangeStreamServiceAckTimeout()
{
    finishChangeRequest();
    onChangeStreamSdkAPIFailed(-1, QStringLiteral("the teacher did not acknowledge the change"));
}

void AssistantClassBoard::finishChangeRequest()
{
    m_changeAckTimer->stop();
    setRequestedService(QString());
    if (m_classController)
        m_classController->setChangingStreamSdk(false);
}

QString AssistantClassBoard::requestedService() const
{
    const auto *controller = qobject_cast<const AssistantClassController *>(m_classController);
    return controller ? controller->requestedStreamService : QString();
}

void AssistantClassBoard::setRequestedService(const QString &serviceName)
{
    if (auto *controller = qobject_cast<AssistantClassController *>(m_classController))
        controller->requestedStreamService = serviceName;
}
