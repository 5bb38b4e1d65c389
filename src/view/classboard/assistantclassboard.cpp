#include "view/classboard/assistantclassboard.h"
#include "adapter/streamcontext.h"

#include "adapter/imsession/streamsession.h"
#include "controller/assistantclasscontroller.h"
#include "model/classentry.h"
#include "view/classboard/classboard_p.h"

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
}

AssistantClassBoard::~AssistantClassBoard() = default;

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
