#include "teacherclasscontroller.h"

#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/modules/reportcommonlog.h"
#include "utils/booltext.h"
#include "utils/viewutility/viewutility.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTeacherController, "classdesk.teachercontroller")

namespace {

const QString kMuteAllKey = QStringLiteral("key_mute_all_state");
const int kSwitchToastMs = 3000;

void toast(const QString &key)
{
    makeToast(ToastTip_Auto, key, kSwitchToastMs);
}

} // namespace

void TeacherClassController::onEnterRoom()
{
    qCInfo(lcTeacherController) << "TeacherClassController::onEnterRoom";
    ClassController::onEnterRoom();
    m_allAudioMuted = StateLocalSaver::getDataBindCourse(kMuteAllKey) == QLatin1String("true");
    setAutoReward(StateLocalSaver::getDataBindUser(QStringLiteral("setup_autoreward_on"))
                  != QLatin1String("false"));
    getDeviceController()->setAllAudioMuteTag(m_allAudioMuted);
}

void TeacherClassController::onLeaveRoom()
{
    qCInfo(lcTeacherController) << "TeacherClassController::onLeaveRoom";
    ClassController::onLeaveRoom();
}

void TeacherClassController::onUserJoin(QString type,
                                        const QString &userId,
                                        const QString &userName)
{
    syncJoiningStudent("onUserJoin", type, userId, userName);
}

void TeacherClassController::onUserJoinAck(QString type,
                                           const QString &userId,
                                           const QString &userName)
{
    syncJoiningStudent("onUserJoinAck", type, userId, userName);
}

// A student who joins learns whether the teacher muted its microphone.
void TeacherClassController::syncJoiningStudent(const char *event,
                                                const QString &type,
                                                const QString &userId,
                                                const QString &userName)
{
    qCInfo(lcTeacherController).noquote()
            << QStringLiteral("TeacherClassController::%1 userid:").arg(QLatin1String(event))
                       + userId + QStringLiteral(",username:") + userName;
    if (type == QLatin1String("student"))
        getDeviceController()->syncMuteAudioStateToStudent(userId);
}

void TeacherClassController::onSyncState(const QString &userId)
{
    qCInfo(lcTeacherController).noquote() << "TeacherClassController::onSyncState userid:" + userId;
    getDeviceController()->syncMuteAudioStateToStudent(userId);
}

bool TeacherClassController::publicDocumentByVideo()
{
    return appMode() == AppModeLargeClass;
}

bool TeacherClassController::enableServerRecord()
{
    return parameter(QStringLiteral("enableServerRecord")) == QLatin1String("true");
}

bool TeacherClassController::enableClientRecord()
{
    return parameter(QStringLiteral("enableClientRecord")) == QLatin1String("true");
}

ClassController::RecordMode TeacherClassController::getRecordMode()
{
    if (publicDocumentByVideo())
        return RecordServerFullScreen;
    if (!enableRecord())
        return RecordNone;
    if (enableClientRecord())
        return RecordLocal;
    const QString mode = parameter(QStringLiteral("recordMode"));
    if (mode == QLatin1String("document"))
        return RecordServerDocument;
    if (mode == QLatin1String("composite") && appMode() == AppMode1vs1)
        return RecordServerComposite;
    return RecordLocal; // "obs", and anything else
}

void TeacherClassController::bindClassEntry(ClassEntry *entry)
{
    ClassController::bindClassEntry(entry);
    m_allUsersAuthorized = false;
}

void TeacherClassController::reset()
{
    ClassController::reset();
    m_largeClassCameraUrl.clear();
    m_largeClassScreenUrl.clear();
    m_keptLargeClassScreenStreamId.clear();
    m_keptLargeClassCameraStreamId.clear();
    m_allAudioMuted = false;
    getDeviceController()->setAllAudioMuteTag(false);
    m_allUsersAuthorized = false;
}

void TeacherClassController::toggleMuteAllAudio()
{
    qCInfo(lcTeacherController).noquote()
            << "TeacherClassController::toggleMuteAllAudio:" + boolText(m_allAudioMuted);
    m_allAudioMuted = !m_allAudioMuted;
    toast(m_allAudioMuted ? QStringLiteral("muteallaudiotip")
                          : QStringLiteral("cancelmuteallaudiotip"));
    getDeviceController()->muteAllUsers(m_allAudioMuted);
    storeAllAudioMuted();

    const bool gathering = isGatherMode();
    const QString operation = gathering ? QStringLiteral("AggregationMode_Click_NoWheatForAll")
                                        : QStringLiteral("mute_all_audio");
    ReportUserOptWithParas(QStringLiteral("common"),
                           gathering ? QStringLiteral("68") : QStringLiteral("70"),
                           operation,
                           {},
                           operation,
                           0);
    QMap<QString, QString> properties{
            {QStringLiteral("mute_all_audio"),
             m_allAudioMuted ? QStringLiteral("mute") : QStringLiteral("unmute")}};
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Mute_All_Audio_Click, properties);
}

void TeacherClassController::setAllAudioMuted(bool muted)
{
    m_allAudioMuted = muted;
    getDeviceController()->setAllAudioMuteTag(muted);
    storeAllAudioMuted();
}

void TeacherClassController::storeAllAudioMuted() const
{
    StateLocalSaver::saveDataBindCourse(kMuteAllKey, boolText(m_allAudioMuted), false);
}

void TeacherClassController::toggleAuthorizeAllUsers()
{
    qCInfo(lcTeacherController).noquote()
            << "TeacherClassController::toggleAuthorizeAllUsers:" + boolText(m_allUsersAuthorized);
    m_allUsersAuthorized = !m_allUsersAuthorized;
    toast(m_allUsersAuthorized ? QStringLiteral("allUserAuthorizedtip")
                               : QStringLiteral("noneUserAuthorizedtip"));
    authorizeUsersAsSwitch();
    rememberAuthorizeSwitch();
    ReportKeyInfoWithParas(QStringLiteral("common"),
                           QStringLiteral("18"),
                           QStringLiteral("authorize_all"),
                           {{QStringLiteral("authorize_all"), boolText(m_allUsersAuthorized)}},
                           0,
                           QStringLiteral("authorize_all"),
                           QString());
}

void TeacherClassController::authorizeAllUsers(bool authorized)
{
    m_allUsersAuthorized = !authorized;
    toggleAuthorizeAllUsers();
}

void TeacherClassController::revokeAuthorizeAllUsers()
{
    m_allUsersAuthorized = false;
    authorizeUsersAsSwitch();
    rememberAuthorizeSwitch();
}

// The teacher's own state is never touched, nor a user already as the switch.
void TeacherClassController::authorizeUsersAsSwitch() const
{
    UserManager *users = UserManager::soleInstance;
    const ClientContext *context = ClientContext::clientContext;
    if (!users || !context)
        return;
    const QString ownId = context->currentUser ? context->currentUser->id : QString();
    for (const QString &userId : users->getUserIds()) {
        if (userId == ownId)
            continue;
        UserState *state = users->getUserState(userId);
        if (state && state->isAuthorized() != m_allUsersAuthorized)
            state->setAuthorize(m_allUsersAuthorized, true, true);
    }
}

void TeacherClassController::rememberAuthorizeSwitch() const
{
    ClientContext *context = ClientContext::clientContext;
    if (!context)
        return;
    const ClassEntry *entry = getClassEntry();
    context->localData.insert(QStringLiteral("allUserAuthorized"), boolText(m_allUsersAuthorized));
    context->localData.insert(QStringLiteral("stateMemory_ClassId"),
                              entry ? entry->getClassId() : QString());
    context->saveLocalData();
}
