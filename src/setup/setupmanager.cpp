#include "setupmanager.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "utils/booltext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimerEvent>

Q_LOGGING_CATEGORY(lcSetup, "classdesk.setup")

namespace {

const QString kMirrorKey = QStringLiteral("setup_mirror_on");
const QString kMirrorStudentKey = QStringLiteral("setup_mirror_student_on");
const QString kBeautyKey = QStringLiteral("setup_beauty_on");
const QString kAutoRewardKey = QStringLiteral("setup_autoreward_on");
const QString kRenderModeKey = QStringLiteral("setup_local_render_mode");
const QString kSetupManagerTrue = QStringLiteral("true");
const QString kSetupManagerFalse = QStringLiteral("false");
// The user's values load from the store in the background; a reply that
// comes first is tried again after this long.
const int kUserDataWaitMs = 1000;

QString rotationKey(const QString &cameraId)
{
    return QStringLiteral("setup_camera_rotation_") + cameraId;
}

QString stored(const QString &key)
{
    return StateLocalSaver::getDataBindUser(key);
}

bool setupManagerCurrentUserIsStudent()
{
    const User *user = appcontext::currentUser();
    return user && user->isStudent();
}

DefaultBusinessService *setupManagerBusinessService()
{
    return ClientContext::clientContext ? ClientContext::clientContext->businessService : nullptr;
}

ClassController *setupManagerClassController()
{
    return ClientContext::clientContext ? ClientContext::clientContext->classController : nullptr;
}

int mirrorStatus()
{
    return getMirrorStatusFromCloudControl().toInt();
}

} // namespace

SetupManager::SetupManager()
    : SafeSingleton(true)
{}

void SetupManager::initdata()
{
    unInitdata();
    if (DefaultBusinessService *service = setupManagerBusinessService()) {
        connect(service,
                &BusinessService::signal_sendTeacherSetting,
                this,
                &SetupManager::slot_sendTeacherSetting,
                Qt::UniqueConnection);
        connect(service,
                &BusinessService::signal_getTeacherSetting,
                this,
                &SetupManager::slot_getTeacherSetting,
                Qt::UniqueConnection);
    }
    if (ChannelSignals *notifier = MsgChannelManager::instance()->getSignalNotifier())
        m_loginConnection = connect(notifier,
                                    &ChannelSignals::streamLogInSuccess,
                                    this,
                                    &SetupManager::slot_streamConnected);
    qCInfo(lcSetup) << "initdata";
}

void SetupManager::unInitdata()
{
    qCInfo(lcSetup) << "unInitdata";
    if (DefaultBusinessService *service = setupManagerBusinessService())
        disconnect(service, nullptr, this, nullptr);
    disconnect(m_loginConnection);
    if (setupManagerCurrentUserIsStudent() && StreamContext::streamSession)
        disconnect(StreamContext::streamSession,
                   &StreamSession::signal_mirrorCommand,
                   this,
                   &SetupManager::slot_studentMirrorCommand);
    killTimers();
    m_fetchInFlight = false;
    m_loginDuringFetch = false;
    mirrorRequestPending = false;
    studentMirrorRequestPending = false;
    autoRewardRequestPending = false;
}

void SetupManager::GetTeacherSetting()
{
    qCInfo(lcSetup) << "GetTeacherSetting";
    m_fetchInFlight = true;
    if (setupManagerCurrentUserIsStudent() && StreamContext::streamSession)
        connect(StreamContext::streamSession,
                &StreamSession::signal_mirrorCommand,
                this,
                &SetupManager::slot_studentMirrorCommand,
                Qt::UniqueConnection);
    const ClassEntry *entry
            = ClientContext::clientContext ? ClientContext::clientContext->currentClass : nullptr;
    // The flag stays set: later logins wait for a reply that will not come
    // until the next class wires the store again.
    if (!entry) {
        qCInfo(lcSetup) << "currentClass is Null, drop";
        return;
    }
    if (DefaultBusinessService *service = setupManagerBusinessService())
        service->getTeacherSetting(QString::number(entry->institutionId), entry->teacherId);
}

bool SetupManager::getMirror() const
{
    return stored(kMirrorKey) == kSetupManagerTrue;
}

bool SetupManager::getMirrorStudent() const
{
    return stored(kMirrorStudentKey) == kSetupManagerTrue;
}

bool SetupManager::getBeauty() const
{
    return stored(kBeautyKey) == kSetupManagerTrue;
}

bool SetupManager::getAutoReward() const
{
    if (ClassController *controller = setupManagerClassController())
        return controller->isAutoReward();
    // Outside a class the page shows what the next class will take.
    return stored(kAutoRewardKey) != kSetupManagerFalse;
}

int SetupManager::getVideoRotation(const QString &cameraId) const
{
    return stored(rotationKey(cameraId)).toInt();
}

int SetupManager::getLocalVideoRenderMode() const
{
    return stored(kRenderModeKey).toInt();
}

void SetupManager::SyncMirror(bool on)
{
    sendChange(QStringLiteral("mirror"), on, mirrorRequestPending);
}

void SetupManager::SyncMirrorStudent(bool on)
{
    sendChange(QStringLiteral("studentmirror"), on, studentMirrorRequestPending);
}

void SetupManager::SyncAutoReward(bool on)
{
    sendChange(QStringLiteral("autoreward"), on, autoRewardRequestPending);
}

void SetupManager::sendChange(const QString &key, bool on, bool &pending)
{
    pending = true;
    // Without a business client the answer still comes, refused, so the
    // switch returns and the flag clears.
    DefaultBusinessService *service = setupManagerBusinessService();
    if (!service) {
        slot_sendTeacherSetting(false, key, boolText(on));
        return;
    }
    service->sendTeacherSetting(key, boolText(on));
}

void SetupManager::SyncBeauty(bool on)
{
    StreamContext::setBeauty(on);
    StateLocalSaver::saveDataBindUser(kBeautyKey, boolText(on), false);
}

void SetupManager::SetVideoRotation(const QString &cameraId)
{
    int rotation = (getVideoRotation(cameraId) + 2) % 4;
    if (rotation != StreamContext::VideoRotation_None
        && rotation != StreamContext::VideoRotation_Half)
        rotation = StreamContext::VideoRotation_None;
    StreamContext::setVideoRotation(StreamContext::VideoRotation(rotation));
    StateLocalSaver::saveDataBindUser(rotationKey(cameraId), QString::number(rotation), true);
}

void SetupManager::setLocalVideoRenderMode(int mode)
{
    StreamContext::setLocalVideoRenderMode(StreamContext::VideoRenderMode(mode));
    StateLocalSaver::saveDataBindUser(kRenderModeKey, QString::number(mode), true);
    Q_EMIT signals_updateRenderMode();
}

void SetupManager::slot_sendTeacherSetting(bool ok, const QString &key, const QString &value)
{
    if (key == QLatin1String("mirror"))
        do_sendMirrorrequest(ok, value);
    else if (key == QLatin1String("studentmirror"))
        do_sendMirrorStudentRequest(ok, value);
    else if (key == QLatin1String("autoreward"))
        do_sendAutoRewardRequest(ok, value);
}

// A refused change stores and applies nothing; the signal then carries the
// state from before the click, so the switch returns.
void SetupManager::do_sendMirrorrequest(bool ok, const QString &value)
{
    mirrorRequestPending = false;
    if (!ok) {
        Q_EMIT signals_updateMirrorUI(value != kSetupManagerTrue);
        return;
    }
    StateLocalSaver::saveDataBindUser(kMirrorKey, value, true);
    StreamContext::enableMirror(value == kSetupManagerTrue, mirrorStatus());
    Q_EMIT signals_updateMirrorUI(value == kSetupManagerTrue);
}

void SetupManager::do_sendMirrorStudentRequest(bool ok, const QString &value)
{
    studentMirrorRequestPending = false;
    if (!ok) {
        Q_EMIT signals_updateMirrorStudentUI(value != kSetupManagerTrue);
        return;
    }
    if (StreamContext::streamSession)
        StreamContext::streamSession->bVideoMirror(value == kSetupManagerTrue);
    StateLocalSaver::saveDataBindUser(kMirrorStudentKey, value, true);
    Q_EMIT signals_updateMirrorStudentUI(value == kSetupManagerTrue);
}

void SetupManager::do_sendAutoRewardRequest(bool ok, const QString &value)
{
    autoRewardRequestPending = false;
    if (!ok) {
        Q_EMIT signals_updateAutoRewardUI(value != kSetupManagerTrue);
        return;
    }
    if (ClassController *controller = setupManagerClassController())
        controller->setAutoReward(value == kSetupManagerTrue);
    StateLocalSaver::saveDataBindUser(kAutoRewardKey, value, true);
    Q_EMIT signals_updateAutoRewardUI(value == kSetupManagerTrue);
}

void SetupManager::slot_studentMirrorCommand(bool on)
{
    StreamContext::enableMirror(on, mirrorStatus());
    StateLocalSaver::saveDataBindUser(kMirrorStudentKey, boolText(on), true);
    if (ClientContext::clientContext)
        ClientContext::clientContext->setParameter(QStringLiteral("videomirrormode"),
                                                   on ? QStringLiteral("1") : QStringLiteral("0"));
}

void SetupManager::slot_streamConnected()
{
    if (!m_fetchInFlight) {
        GetTeacherSetting();
        return;
    }
    m_loginDuringFetch = true;
    qCInfo(lcSetup) << "slot_streamConnected wait to get next";
}

void SetupManager::slot_getTeacherSetting(const QString &reply)
{
    if (!StateLocalSaver::isUserDataInit()) {
        m_waitingReply = reply;
        if (m_userDataWaitTimerId == 0)
            m_userDataWaitTimerId = startTimer(kUserDataWaitMs);
        qCInfo(lcSetup) << "wait userDatainit 1s";
        return;
    }
    m_fetchInFlight = false;
    if (!appcontext::currentUser())
        return;
    const QJsonValue data
            = QJsonDocument::fromJson(reply.toUtf8()).object().value(QLatin1String("data"));
    // A failed fetch, or an answer without the configuration, says nothing
    // about the teacher's choices: the stored ones stay.
    if (!data.isObject())
        qCWarning(lcSetup) << "teacher setting without data, kept the stored settings";
    else
        applyServerSettings(data.toObject());
    if (setupManagerCurrentUserIsStudent()) {
        qCInfo(lcSetup) << " start time to get teacher setting";
        m_recheckTimerId = startTimer(1);
    }
}

void SetupManager::applyServerSettings(const QJsonObject &settings)
{
    // A member the server does not give (never set, or no text) says nothing
    // of the choice: the stored one stays, rather than being read as "off".
    const auto differs = [&settings](const char *name, const QString &key) {
        const QJsonValue value = settings.value(QLatin1String(name));
        return value.isString() && stored(key) != value.toString();
    };
    const auto member = [&settings](const char *name) {
        return settings.value(QLatin1String(name)).toString();
    };
    if (setupManagerCurrentUserIsStudent()) {
        if (differs("studentmirror", kMirrorStudentKey))
            slot_studentMirrorCommand(member("studentmirror") == kSetupManagerTrue);
        return;
    }
    if (differs("mirror", kMirrorKey))
        do_sendMirrorrequest(true, member("mirror"));
    if (differs("studentmirror", kMirrorStudentKey))
        do_sendMirrorStudentRequest(true, member("studentmirror"));
    // Beauty is the machine's own choice: the server's is only compared.
    if (differs("autoreward", kAutoRewardKey))
        do_sendAutoRewardRequest(true, member("autoreward"));
}

void SetupManager::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    killTimer(id);
    if (id == m_recheckTimerId) {
        m_recheckTimerId = 0;
        if (!appcontext::currentUser())
            return;
        if (m_loginDuringFetch) {
            m_loginDuringFetch = false;
            GetTeacherSetting();
        } else {
            qCInfo(lcSetup) << "getsetting_streamConnected is false";
        }
    } else if (id == m_userDataWaitTimerId) {
        m_userDataWaitTimerId = 0;
        DefaultBusinessService *service = setupManagerBusinessService();
        if (appcontext::currentUser() && service && !m_waitingReply.isEmpty())
            Q_EMIT service->signal_getTeacherSetting(m_waitingReply);
    }
}

void SetupManager::killTimers()
{
    for (int *id : {&m_recheckTimerId, &m_userDataWaitTimerId}) {
        if (*id != 0)
            killTimer(*id);
        *id = 0;
    }
}
