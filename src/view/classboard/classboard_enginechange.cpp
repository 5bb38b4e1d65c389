#include "view/classboard/classboard.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "report/modules/reportavkeyevent.h"
#include "view/classboard/classboard_p.h"

namespace {

const int kChangeFailedToastMs = 3000;

QString runningStreamService()
{
    return ClientContext::clientContext ? ClientContext::clientContext->streamService : QString();
}

} // namespace

void ClassBoard::doChangeStreamSdk(const QString &from, const QString &to, bool force)
{
    if (to.isEmpty() || to == runningStreamService()) {
        qCInfo(lcClassBoard).noquote() << "-- stream service not changed" << to;
        return;
    }
    if (m_leaveFrom != eLeaveFromNone) {
        qCInfo(lcClassBoard) << "-- is leaving classroom, cannot change sdk";
        return;
    }
    if (!m_currentClass || !m_classController) {
        qCInfo(lcClassBoard) << "ClassBoard::doChangeStreamSdk: no current class";
        return;
    }
    if (force) {
        if (m_classController->isChangingStreamSdk()) {
            qCInfo(lcClassBoard) << "ClassBoard::doChangeStreamSdk:is changing now,ignore";
            return;
        }
        m_classController->setChangingStreamSdk(true);
    }
    qCInfo(lcClassBoard).noquote()
            << "ClassBoard::doChangeStreamSdk:" << from << "->" << to << "force" << force;
    prepareChangeStreamSdk(to, force);
}

void ClassBoard::onChangeStreamSdk(const QString &foreServiceName, const QString &streamServiceName)
{
    doChangeStreamSdk(foreServiceName, streamServiceName, false);
}

void ClassBoard::prepareChangeStreamSdk(const QString &serviceName, bool force)
{
    const ClientContext *context = ClientContext::clientContext;
    DefaultBusinessService *service = context ? context->businessService : nullptr;
    const User *self = classboard::currentUser();
    if (!service || !self) {
        onChangeStreamSdkAPIFailed(-1, QStringLiteral("no business service"));
        return;
    }
    connect(service,
            &BusinessService::signal_changeStreamServiceSuccessed,
            this,
            &ClassBoard::onChangeStreamSdkAPISuccessed,
            Qt::UniqueConnection);
    connect(service,
            &BusinessService::signal_changeStreamServiceFailed,
            this,
            &ClassBoard::onChangeStreamSdkAPIFailed,
            Qt::UniqueConnection);
    maskContentFrame(QStringLiteral("chaningStreamServiceHint"));
    service->changeStreamService(context->appId,
                                 m_currentClass->teacherId,
                                 m_currentClass->getClassId(),
                                 QString::number(m_currentClass->getClassMode()),
                                 serviceName,
                                 force,
                                 self->token);
}

void ClassBoard::onChangeStreamSdkAPISuccessed(const QString &serviceName)
{
    if (m_classController)
        m_classController->setChangingStreamSdk(false);
    const QString running = runningStreamService();
    if (serviceName.isEmpty() || serviceName == running || m_leaveFrom != eLeaveFromNone) {
        unmaskContentFrame();
        return;
    }
    ReportAVKeyEvent::reportChangeLiveLine(running, serviceName);
    changeStreamSdk(serviceName);
}

void ClassBoard::onChangeStreamSdkAPIFailed(int code, const QString &message)
{
    qCWarning(lcClassBoard).noquote()
            << "ClassBoard::onChangeStreamSdkAPIFailed:" << code << message;
    unmaskContentFrame();
    if (m_classController)
        m_classController->setChangingStreamSdk(false);
    if (m_leaveFrom != eLeaveFromNone)
        return;
    toastTip(code == 0 ? QStringLiteral("streamServiceNotAssigned")
                       : QStringLiteral("streamServiceAPICallFailed"),
             kChangeFailedToastMs);
}

void ClassBoard::changeStreamSdk(const QString &serviceName)
{
    qCInfo(lcClassBoard).noquote() << "ClassBoard::changeStreamSdk:" << serviceName;
    // The re-join starts the engine the class is configured for.
    if (ClientContext::clientContext)
        ClientContext::clientContext->setParameter(QStringLiteral("streamService"), serviceName);
    exitClassRoom(eLeaveFromStreamSdkChanged);
}

void ClassBoard::onStreamServiceChanged(const QString &actorId, const QString &streamService)
{
    // Only the class's teacher moves the class to another engine.
    if (!m_currentClass || actorId.isEmpty() || actorId != m_currentClass->teacherId) {
        qCWarning(lcClassBoard).noquote()
                << "ClassBoard::onStreamServiceChanged: not from the teacher, ignored:" << actorId;
        return;
    }
    if (streamService.isEmpty() || streamService == runningStreamService()
        || m_leaveFrom != eLeaveFromNone)
        return;
    qCInfo(lcClassBoard).noquote() << "ClassBoard::onStreamServiceChanged:" << streamService;
    maskContentFrame(QStringLiteral("chaningStreamServiceHint"));
    changeStreamSdk(streamService);
}
