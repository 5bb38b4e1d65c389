// The business client's score keeping in a class: rewards and their counts,
// and how often each student went on the podium or got the microphone.

#include "defaultbusinessservice.h"
#include "defaultbusinessservice_p.h"

#include "clientcontext.h"
#include "utils/json.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace BusinessRequest;

// What differs between the podium and the mike calls.
struct BusinessRequest::TurnKind
{
    const char *segment;    // the last path segment
    const char *recordCall; // the calls' names, for a refused room id
    const char *getCall;
    const char *recordLog;  // logged before the room id by the record call
    const char *getLog;     // logged before the room id by the get call
    const char *handlerLog; // the reply handler's name in its log lines
    void (BusinessService::*success)(QList<QString>, QList<int>);
};

namespace {

const TurnKind kPodium = {"podium",
                          "recordPodium",
                          "getPodium",
                          "DefaultBusinessService::sendPodium:roomId:",
                          "DefaultBusinessService::getPodium:roomId=",
                          "slot_sendPodiumFinished",
                          &BusinessService::signal_requestPodiumSuccess};
const TurnKind kMike = {"mike",
                        "recordMike",
                        "getMike",
                        "roomId:",
                        "DefaultBusinessService::getMike:roomId=",
                        "slot_requestMikeFinished",
                        &BusinessService::signal_requestMikeSuccess};

// The current class when it is a light-weight one, else null.
const ClassEntry *lightWeightClass()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass && context->currentClass->isLiteWeightClassEntry()
                   ? context->currentClass
                   : nullptr;
}

bool keepsTurnCounts()
{
    return ClientContext::clientContext
           && ClientContext::clientContext->needRecordPodiumOrMikeNumber();
}

QString joined(const QList<QString> &ids)
{
    return QStringList(ids).join(QLatin1Char(','));
}

// A whole number of a count reply: 0 when missing or not a number.
int countOf(const QJsonValue &value)
{
    return value.isDouble() ? ns_json::truncateToInt(value.toDouble()) : 0;
}

} // namespace

QString DefaultBusinessService::lessonPath(const QString &roomId, const char *call)
{
    const QString room = pathSegment(roomId);
    if (room.isEmpty()) {
        qCWarning(lcBusiness).noquote()
                << QStringLiteral("DefaultBusinessService::%1: unusable room id")
                           .arg(QLatin1String(call));
        return {};
    }
    return QStringLiteral("/quon/lesson/") + room;
}

bool DefaultBusinessService::sendClassReward(const QString &roomId,
                                             const QString &token,
                                             const QList<QString> &targetUserIds,
                                             const int &rewardNumber,
                                             bool rewardAll)
{
    qCDebug(lcBusiness).noquote().nospace()
            << "DefaultBusinessService::sendClassReward:roomId:" << roomId
            << ",target_useridList:" << joined(targetUserIds) << ",rewardNumber:" << rewardNumber
            << ",rewardAll:" << (rewardAll ? "true" : "false");
    if (targetUserIds.isEmpty())
        return false;
    const QString path = lessonPath(roomId, "sendClassReward");
    if (path.isEmpty())
        return false;
    Fields fields = {{QStringLiteral("target_id"), joined(targetUserIds)},
                     {QStringLiteral("award_num"), QString::number(rewardNumber)}};
    if (const ClassEntry *entry = lightWeightClass()) {
        const ClientContext *context = ClientContext::clientContext;
        fields << Fields{{"lesson_id", roomId},
                         {"user_id", context->currentUser ? context->currentUser->id : QString()},
                         {"third_token", token},
                         {"institution_id", QString::number(entry->institutionId)}};
    }
    QNetworkRequest request = createRequest(path + QLatin1String("/new/award"), token);
    QNetworkReply *reply = asyncPost(request, formOf(fields));
    // The flag goes with its own request: overlapping rewards keep theirs.
    connect(reply, &QNetworkReply::finished, this, [this, reply, rewardAll] {
        sendClassRewardFinished(reply, rewardAll);
    });
    return true;
}

void DefaultBusinessService::sendClassRewardFinished(QNetworkReply *reply, bool rewardAll)
{
    const ReplyPtr finished(reply);
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcBusiness).noquote()
                << "DefaultBusinessService::sendClassReward:sendClassRewardFinished with Error ["
                           + errorName(reply->error()) + "] " + loggableErrorString(reply);
        emit signal_sendClassRewardFailed();
        return;
    }
    qCDebug(lcBusiness)
            << "DefaultBusinessService::sendClassReward:sendClassRewardFinished succeed";
    const QJsonObject result = QJsonDocument::fromJson(reply->readAll())
                                       .object()
                                       .value(QStringLiteral("data"))
                                       .toObject();
    const QJsonValue entries = result.value(QStringLiteral("data"));
    // Without the rewarded users the server did not give the reward.
    if (!entries.isArray()) {
        qCCritical(lcBusiness) << "DefaultBusinessService::sendClassRewardFinished: refused, "
                                  "no rewarded users in the reply";
        emit signal_sendClassRewardFailed();
        return;
    }
    QList<QString> ids;
    int count = 0;
    for (const QJsonValue &value : entries.toArray()) {
        const QJsonObject entry = value.toObject();
        ids << Json::getValueString(entry.value(QStringLiteral("targetid")));
        count = Json::getValueInt(entry.value(QStringLiteral("currentcnt")));
    }
    emit signal_sendClassRewardSuccessed(
            ids,
            count,
            rewardAll,
            QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)));
}

bool DefaultBusinessService::getClassReward(const QString &roomId,
                                            const QString &token,
                                            const QString &target)
{
    qCDebug(lcBusiness).noquote() << "DefaultBusinessService::getClassReward:roomId=" + roomId
                                             + ",target:" + target;
    const QString path = lessonPath(roomId, "getClassReward");
    if (path.isEmpty())
        return false;
    QString query = QStringLiteral("target_id=")
                    + (target.isEmpty() ? QStringLiteral("all") : queryValue(target))
                    + QStringLiteral("&trace_id=") + queryValue(generateTraceId());
    if (const ClassEntry *entry = lightWeightClass()) {
        query += QStringLiteral("&lesson_id=%1&institution_id=%2&user_id=%3&third_token=%4")
                         .arg(queryValue(roomId),
                              QString::number(entry->institutionId),
                              queryValue(target),
                              queryValue(token));
    }
    query += QStringLiteral("&version=") + queryValue(clientVersion());
    QNetworkRequest request = createRequest(path + QLatin1String("/award?") + query, token);
    QNetworkReply *reply = asyncGet(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        getClassRewardFinished(reply);
    });
    return true;
}

void DefaultBusinessService::getClassRewardFinished(QNetworkReply *reply)
{
    const ReplyPtr finished(reply);
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcBusiness).noquote() << "getClassRewardFinished with Error ["
                                                 + errorName(reply->error()) + "] "
                                                 + loggableErrorString(reply);
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonObject answer = document.object();
    if (!answer.contains(QStringLiteral("status")) || !answer.contains(QStringLiteral("data"))) {
        qCCritical(lcBusiness) << "getClassRewardFinished return value:status or data is null";
        return;
    }
    const QJsonValue status = answer.value(QStringLiteral("status"));
    if (status != QJsonValue(QStringLiteral("1")) && status != QJsonValue(QStringLiteral("ok"))) {
        qCCritical(lcBusiness) << "getClassRewardFinished return value:status is not 1";
        return;
    }
    const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
    if (!data.contains(QStringLiteral("count"))) {
        qCCritical(lcBusiness) << "getClassRewardFinished return value:count array is null";
        return;
    }
    const int total = countOf(data.value(QStringLiteral("total")));
    const QJsonValue counts = data.value(QStringLiteral("count"));
    if (counts.isArray()) {
        for (const QJsonValue &entry : counts.toArray()) {
            if (entry.isObject())
                dealSingleRewardCount(total, entry.toObject());
        }
    } else if (counts.isObject()) {
        dealSingleRewardCount(total, counts.toObject());
    } else {
        qCCritical(lcBusiness) << "getClassRewardFinished return value:count param type error";
    }
}

void DefaultBusinessService::dealSingleRewardCount(int total, const QJsonObject &entry)
{
    const QJsonValue id = entry.value(QStringLiteral("id"));
    QString userId;
    // Ids go past 32 bits: a narrower number would credit another user.
    if (id.isDouble())
        userId = QString::number(ns_json::truncateToInt64(id.toDouble()));
    else if (id.isString())
        userId = id.toString();
    if (!userId.isEmpty())
        emit signal_classRewardCountChanged(
                userId, total, countOf(entry.value(QStringLiteral("count"))), QString());
}

bool DefaultBusinessService::recordPodium(const QString &roomId,
                                          const QString &token,
                                          const QList<QString> &targets)
{
    return recordTurn(kPodium, roomId, token, targets);
}

bool DefaultBusinessService::getPodium(const QString &roomId,
                                       const QString &token,
                                       const QString &target)
{
    return getTurns(kPodium, roomId, token, target);
}

bool DefaultBusinessService::recordMike(const QString &roomId,
                                        const QString &token,
                                        const QList<QString> &targets)
{
    return recordTurn(kMike, roomId, token, targets);
}

bool DefaultBusinessService::getMike(const QString &roomId,
                                     const QString &token,
                                     const QString &target)
{
    return getTurns(kMike, roomId, token, target);
}

bool DefaultBusinessService::recordTurn(const TurnKind &kind,
                                        const QString &roomId,
                                        const QString &token,
                                        const QList<QString> &targets)
{
    if (!keepsTurnCounts())
        return false;
    qCDebug(lcBusiness).noquote() << QLatin1String(kind.recordLog) + roomId
                                             + ",target_useridList:" + joined(targets);
    if (targets.isEmpty())
        return false;
    const QString path = lessonPath(roomId, kind.recordCall);
    if (path.isEmpty())
        return false;
    Fields fields = {{QStringLiteral("target_id"), joined(targets)}};
    if (const ClassEntry *entry = lightWeightClass())
        fields.append({QStringLiteral("institution_id"), QString::number(entry->institutionId)});
    QNetworkRequest request = createRequest(path + QLatin1Char('/') + kind.segment, token);
    QNetworkReply *reply = asyncPost(request, formOf(fields));
    connect(reply, &QNetworkReply::finished, this, [this, reply, &kind] {
        onTurnsFinished(kind, reply);
    });
    return true;
}

bool DefaultBusinessService::getTurns(const TurnKind &kind,
                                      const QString &roomId,
                                      const QString &token,
                                      const QString &target)
{
    if (!keepsTurnCounts())
        return false;
    qCDebug(lcBusiness).noquote() << QLatin1String(kind.getLog) + roomId + ",target:" + target;
    const QString path = lessonPath(roomId, kind.getCall);
    if (path.isEmpty())
        return false;
    QString query = QStringLiteral("target_id=")
                    + (target.isEmpty() ? QStringLiteral("all") : queryValue(target));
    if (const ClassEntry *entry = lightWeightClass())
        query += QStringLiteral("&institution_id=") + QString::number(entry->institutionId);
    QNetworkRequest request = createRequest(
            path + QLatin1Char('/') + kind.segment + QLatin1Char('?') + query, token);
    QNetworkReply *reply = asyncGet(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, &kind] {
        onTurnsFinished(kind, reply);
    });
    return true;
}

void DefaultBusinessService::onTurnsFinished(const TurnKind &kind, QNetworkReply *reply)
{
    const ReplyPtr finished(reply);
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcBusiness).noquote() << QLatin1String(kind.handlerLog) + " with Error ["
                                                 + errorName(reply->error()) + "] "
                                                 + loggableErrorString(reply);
        return;
    }
    qCDebug(lcBusiness).noquote() << QLatin1String(kind.handlerLog) + " succeed";
    const QJsonArray entries = QJsonDocument::fromJson(reply->readAll())
                                       .object()
                                       .value(QStringLiteral("data"))
                                       .toArray();
    QList<QString> ids;
    QList<int> counts;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        ids << Json::getValueString(entry.value(QStringLiteral("user_id")));
        counts << Json::getValueInt(entry.value(QStringLiteral("num")));
    }
    if (!ids.isEmpty())
        emit(this->*kind.success)(ids, counts);
}
