#include "classreward.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "report/modules/reportcommonlog.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcClassReward, "classdesk.view.classreward")

namespace {

// The first target of the last single-student reward, shared by the rewards
// of every class for the life of the program.
QString &lastRewardTarget()
{
    static QString target;
    return target;
}

constexpr int kMaxRewardsOneToOne = 1000;
constexpr int kAnimationCount = 3;

// The class and user a request needs, or null.
const ClientContext *classContext()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass && context->currentUser ? context : nullptr;
}

} // namespace

ClassReward::ClassReward(int appMode)
    : m_appMode(appMode)
    , m_maxRewardCount(appMode == AppMode1vs1 ? kMaxRewardsOneToOne : 0)
{
    const ClientContext *context = ClientContext::clientContext;
    DefaultBusinessService *service = context ? context->businessService : nullptr;
    if (!service) {
        qCCritical(lcClassReward) << "ClassReward: no business client, rewards are not heard";
        return;
    }
    connect(service, &BusinessService::signal_getClassReward, this, &ClassReward::onGetClassReward);
    connect(service,
            &BusinessService::signal_sendClassRewardFailed,
            this,
            &ClassReward::onSendClassRewardFailed);
    connect(service,
            &BusinessService::signal_sendClassRewardSuccessed,
            this,
            &ClassReward::onSendClassRewardSuccessed);
}

ClassReward::ClassRewardErrorCode ClassReward::reward(const QString &userId, int const &count)
{
    if (!UserManager::soleInstance || !UserManager::soleInstance->getStudent(userId))
        return RewardNoSuchStudent;
    return reward(QList<QString>{userId}, count, false);
}

ClassReward::ClassRewardErrorCode
ClassReward::reward(const QList<QString> &userIds, int const &count, bool rewardAll)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->runTimeState || !context->runTimeState->isMsgChannelConnect()) {
        ReportCommonLog::info(QStringLiteral("reward-but-channel-disconnect"));
        popTipDialogWithKey(QStringLiteral("waitforreward"), true, roomaccess::mainWindow());
        return RewardChannelDisconnected;
    }
    const ClassRewardErrorCode result = rewardInternal(userIds, count, rewardAll);
    if (result != RewardOk)
        emit onSendRewardFailed(result);
    return result;
}

bool ClassReward::isRewardSupported() const
{
    return m_appMode == AppMode1vs1 || m_appMode == AppMode1vsN || m_appMode == AppModeSmallClass;
}

ClassReward::ClassRewardErrorCode
ClassReward::rewardInternal(const QList<QString> &userIds, int count, bool rewardAll)
{
    if (!isRewardSupported())
        return RewardNotSupported;
    if (m_maxRewardCount > 0 && m_classRewardCount >= m_maxRewardCount)
        return RewardMaxReached;
    if (userIds.isEmpty())
        return RewardNotSupported;
    if (m_lastRewardTimeValid && !rewardAll && userIds.first() == lastRewardTarget()
        && m_lastRewardTime.elapsed() < kSameStudentIntervalMs)
        return RewardTooFrequent;
    if (rewardAll) {
        lastRewardTarget().clear();
        m_lastRewardTimeValid = false;
    } else {
        lastRewardTarget() = userIds.first();
        m_lastRewardTime.start();
        m_lastRewardTimeValid = true;
    }
    return sendRewardToServer(userIds, count, rewardAll) ? RewardOk : RewardNetError;
}

bool ClassReward::sendRewardToServer(const QList<QString> &userIds, int count, bool rewardAll)
{
    const ClientContext *context = classContext();
    if (!context || !context->businessService || userIds.isEmpty() || count <= 0)
        return false;
    return context->businessService->sendClassReward(context->currentClass->getClassId(),
                                                     context->currentUser->token,
                                                     userIds,
                                                     count,
                                                     rewardAll);
}

void ClassReward::onSendClassRewardFailed()
{
    emit onSendRewardFailed(RewardNetError);
}

void ClassReward::onSendClassRewardSuccessed(QList<QString> userIds,
                                             int count,
                                             bool rewardAll,
                                             QString json)
{
    Q_UNUSED(rewardAll)
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass)
        return;
    QString animationId;
    if (!json.isEmpty()) {
        getAnimation(animationId, json);
        qCDebug(lcClassReward).noquote() << "-- " + json;
        MsgChannelManager::instance()->sendRewardMsg(context->currentClass->getClassId(), json);
    }
    emit onRewardFired(userIds, count, animationId);
}

bool ClassReward::getAnimation(QString &animationId, QString &json)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcClassReward) << "jsonError.";
        return false;
    }
    QJsonObject reply = document.object();
    if (!reply.contains(QLatin1String("data")))
        return false;
    animationId = QString::number(QRandomGenerator::global()->bounded(kAnimationCount));
    QJsonArray entries = reply.value(QLatin1String("data")).toArray();
    for (QJsonValueRef entry : entries) {
        QJsonObject object = entry.toObject();
        object.insert(QStringLiteral("animation_id"), animationId);
        entry = object;
    }
    reply.insert(QStringLiteral("data"), entries);
    json = QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Indented));
    return true;
}

bool ClassReward::getRewardFromServer()
{
    const ClientContext *context = classContext();
    if (!context)
        return false;
    const ClassEntry *entry = context->currentClass;
    qCDebug(lcClassReward).noquote() << "ClassReward::getRewardFromServer:" + entry->getClassId();
    // A waiting class has no rewards yet.
    if (!context->businessService || entry->status <= 1)
        return false;
    return context->businessService->getClassReward(
            entry->getClassId(), context->currentUser->token, QString());
}

void ClassReward::getRewardCount(const QString &userId)
{
    const ClientContext *context = classContext();
    if (!context || context->currentClass->lessonType == 2 || !context->businessService
        || context->currentClass->status <= 1)
        return;
    context->businessService->getClassReward(
            context->currentClass->getClassId(), context->currentUser->token, userId);
}

void ClassReward::onGetClassReward(int count)
{
    if (count == m_classRewardCount)
        return;
    m_classRewardCount = count;
    emit onRewardCountChanged(count);
}
