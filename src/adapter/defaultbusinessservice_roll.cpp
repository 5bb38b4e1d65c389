// DefaultBusinessService: the large class's roll call (sign-in, its time-out,
// registering a student, the lesson's sign-in key) and the record of saved
// blackboard snapshots. All but the key's second form wait for their reply;
// none switches the line.

#include "defaultbusinessservice.h"
#include "defaultbusinessservice_p.h"

#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/utility.h"

#include <QPointer>
#include <QTimer>

#include <memory>

using namespace BusinessRequest;

namespace {

const int kRollCallTimeoutSeconds = 20;

} // namespace

struct DefaultBusinessService::RollCall
{
    const char *name;
    QString path;
    // The prefix of the call's failure lines.
    QString logName;
    // The number in the success line "--data; <n> ".
    int dataLogNumber;
    Fields fields;
    QString token;
    // The reply's data is the sign-in key: only its length reaches the log.
    bool secretData = false;
};

namespace {

QString lengthOnly(const QString &secret)
{
    return QStringLiteral("<%1 characters>").arg(secret.size());
}

// The call and its form for the log: without the token, and with only the
// length of the sign-in key.
void logRollCall(const char *name, const Fields &fields)
{
    QStringList parts;
    for (const auto &field : fields) {
        if (field.first == QLatin1String("third_token"))
            continue;
        const bool key = field.first == QLatin1String("key");
        parts << field.first + QLatin1Char('=') + (key ? lengthOnly(field.second) : field.second);
    }
    qCDebug(lcBusiness).noquote() << QStringLiteral("DefaultBusinessService::%1: %2")
                                             .arg(QLatin1String(name),
                                                  parts.join(QLatin1String(", ")));
}

Fields signInFields(const QString &userId,
                    const QString &teacherId,
                    const QString &lessonId,
                    const QString &appId,
                    const QString &signId,
                    const QString &token)
{
    return {{"user_id", userId},
            {"teacher_id", teacherId},
            {"lesson_id", lessonId},
            {"institution_id", appId},
            {"key", signId},
            {"third_token", token}};
}

} // namespace

std::optional<QString> DefaultBusinessService::postRollCall(const RollCall &call)
{
    const ReplyPtr reply(replyInTime(sendRollCall(call), kRollCallTimeoutSeconds));
    return readRollCallReply(reply.get(), call);
}

QNetworkReply *DefaultBusinessService::sendRollCall(const RollCall &call)
{
    logRollCall(call.name, call.fields);
    // The header goes even with an empty token ("Bearer " alone).
    QNetworkRequest request = createRequest(call.path, QString());
    addTokenToHeader(&request, call.token);
    return asyncPost(request, formOf(call.fields));
}

std::optional<QString> DefaultBusinessService::readRollCallReply(QNetworkReply *reply,
                                                                 const RollCall &call)
{
    QString text;
    const int result = getReplyResult(reply, text);
    if (result == kNoReply) {
        qCDebug(lcBusiness) << "-- error:reply is null";
        qCCritical(lcBusiness).noquote() << call.logName + QLatin1String("-timeout");
        return std::nullopt;
    }
    if (result != 0) {
        qCDebug(lcBusiness).noquote()
                << "-- net error:" + errorName(QNetworkReply::NetworkError(result));
        qCCritical(lcBusiness).noquote()
                << (call.logName + QLatin1String("-neterror:%1")).arg(result);
        return std::nullopt;
    }
    Json reader(text);
    if (reader.getInt(QStringLiteral("status")) != 1) {
        qCCritical(lcBusiness).noquote()
                << (call.logName + QLatin1String("-failed:%1")).arg(encodeUrl(text));
        return std::nullopt;
    }
    const QString data = reader.getString(QStringLiteral("data"));
    qCDebug(lcBusiness).noquote() << QStringLiteral("--data; %1 ").arg(call.dataLogNumber)
                                             + (call.secretData ? lengthOnly(data)
                                                                : maskCredentialValues(data));
    return data;
}

bool DefaultBusinessService::largeClassUserSignIn(const QString &userId,
                                                  const QString &teacherId,
                                                  const QString &lessonId,
                                                  const QString &appId,
                                                  const QString &signId,
                                                  const QString &token)
{
    return postRollCall({"largeClassUserSignIn",
                         QStringLiteral("/roll/stusign"),
                         QStringLiteral("largeClassUserSignIn"),
                         7,
                         signInFields(userId, teacherId, lessonId, appId, signId, token),
                         token})
            .has_value();
}

bool DefaultBusinessService::largeClassUserSignInTimeout(const QString &userId,
                                                         const QString &teacherId,
                                                         const QString &lessonId,
                                                         const QString &appId,
                                                         const QString &signId,
                                                         const QString &token)
{
    return postRollCall({"largeClassUserSignInTimeout",
                         QStringLiteral("/roll/stusignoff"),
                         QStringLiteral("largeClassUserSignInTimeout"),
                         8,
                         signInFields(userId, teacherId, lessonId, appId, signId, token),
                         token})
            .has_value();
}

void DefaultBusinessService::largeClassUserRegist(const QString &userId,
                                                  const QString &userName,
                                                  const QString &lessonId,
                                                  const QString &appId,
                                                  const QString &token)
{
    postRollCall({"largeClassUserRegist",
                  QStringLiteral("/roll/addstudent"),
                  QStringLiteral("largeClassUserRegist"),
                  9,
                  {{"user_id", userId},
                   {"user_name", userName},
                   {"lesson_id", lessonId},
                   {"institution_id", appId},
                   {"third_token", token}},
                  token});
}

DefaultBusinessService::RollCall DefaultBusinessService::signInKeyCall(const QString &teacherId,
                                                                       const QString &lessonId,
                                                                       const QString &appId,
                                                                       const QString &token)
{
    return {"largeClassGetSignInKey",
            QStringLiteral("/roll/setkey"),
            QStringLiteral("largeClassGetSignInKey"),
            10,
            {{"teacher_id", teacherId},
             {"lesson_id", lessonId},
             {"third_token", token},
             {"user_id", teacherId},
             {"institution_id", appId}},
            token,
            true};
}

QString DefaultBusinessService::largeClassGetSignInKey(const QString &teacherId,
                                                       const QString &lessonId,
                                                       const QString &appId,
                                                       const QString &token)
{
    return postRollCall(signInKeyCall(teacherId, lessonId, appId, token)).value_or(QString());
}

void DefaultBusinessService::largeClassGetSignInKeyAsync(
        const QString &teacherId,
        const QString &lessonId,
        const QString &appId,
        const QString &token,
        QObject *receiver,
        std::function<void(const QString &key)> done)
{
    const auto call = std::make_shared<RollCall>(signInKeyCall(teacherId, lessonId, appId, token));
    QNetworkReply *reply = sendRollCall(*call);
    // The time-out aborts the reply, which then reads as none in time.
    auto timedOut = std::make_shared<bool>(false);
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    limit->start(scaledMs(kRollCallTimeoutSeconds * 1000));
    const QPointer<QObject> guard(receiver);
    connect(reply, &QNetworkReply::finished, this, [this, reply, call, timedOut, guard, done] {
        const ReplyPtr finished(reply);
        const QString key
                = readRollCallReply(*timedOut ? nullptr : reply, *call).value_or(QString());
        if (guard)
            done(key);
    });
}

void DefaultBusinessService::updateBlackboardSavingUrl(const QString &teacherId,
                                                       const QString &lessonId,
                                                       const QString &appId,
                                                       const QString &wbUrl,
                                                       const QString &fileName,
                                                       const QString &token)
{
    postRollCall({"updateBlackboardSavingUrl",
                  QStringLiteral("/wb/addSnapshot"),
                  QStringLiteral("updateBlackboardSavingUrlKey"),
                  11,
                  {{"teacher_id", teacherId},
                   {"lesson_id", lessonId},
                   {"wb_url", wbUrl},
                   {"name", fileName},
                   {"institution_id", appId},
                   {"third_token", token},
                   {"user_id", teacherId}},
                  token});
}
