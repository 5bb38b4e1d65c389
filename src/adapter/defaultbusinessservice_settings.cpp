// DefaultBusinessService: the server's remote data store and the teacher's
// settings, both asynchronous and answered by signal.

#include "defaultbusinessservice.h"
#include "defaultbusinessservice_p.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/json.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace BusinessRequest;

namespace {

QString currentToken()
{
    const User *user = appcontext::currentUser();
    return user ? user->token : QString();
}

} // namespace

void DefaultBusinessService::getRemoteRawData(int dataType,
                                              int institutionId,
                                              const QString &lessonId)
{
    if (!appcontext::currentUser()) {
        qCWarning(lcBusiness) << "DefaultBusinessService::getRemoteRawData: no current user";
        return;
    }
    QNetworkRequest request = createRequest(QStringLiteral("/comment/get/value"), currentToken());
    QNetworkReply *reply = asyncPost(request,
                                     formOf({{"data_type", QString::number(dataType)},
                                             {"institution_id", QString::number(institutionId)},
                                             {"lesson_id", lessonId}}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        onGetRemoteRawDataFinished(reply);
    });
}

void DefaultBusinessService::onGetRemoteRawDataFinished(QNetworkReply *reply)
{
    const ReplyPtr released(reply);
    // A failed read says so, rather than passing off an empty body as the
    // stored value.
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcBusiness).noquote() << "DefaultBusinessService::onGetRemoteRawDataFinished with "
                                         "Error ["
                                                 + errorName(reply->error()) + "] "
                                                 + loggableErrorString(reply);
        emit signal_getRemoteRawDataFailed(reply->error());
        return;
    }
    emit signal_getRemoteRawDataOK(QString::fromUtf8(reply->readAll()));
}

void DefaultBusinessService::setRemoteRawData(int dataType,
                                              int institutionId,
                                              const QString &lessonId,
                                              const QString &userId,
                                              const QString &value)
{
    if (!appcontext::currentUser()) {
        qCWarning(lcBusiness) << "DefaultBusinessService::setRemoteRawData: no current user";
        return;
    }
    QNetworkRequest request = createRequest(QStringLiteral("/comment/put/value"), currentToken());
    QNetworkReply *reply = asyncPost(request,
                                     formOf({{"data_type", QString::number(dataType)},
                                             {"institution_id", QString::number(institutionId)},
                                             {"lesson_id", lessonId},
                                             {"user_id", userId},
                                             {"value", value}}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        onSetRemoteRawDataFinished(reply);
    });
}

void DefaultBusinessService::onSetRemoteRawDataFinished(QNetworkReply *reply)
{
    const ReplyPtr released(reply);
    if (reply->error() != QNetworkReply::NoError) {
        emit signal_setRemoteRawDataFailed(reply->error());
        return;
    }
    const QString text = QString::fromUtf8(reply->readAll());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject body = document.object();
    // The number 1 and the text "1" both mean success.
    if (Json::getValueString(body.value(QLatin1String("status"))) != QLatin1String("1"))
        return;
    const QJsonObject data = body.value(QLatin1String("data")).toObject();
    emit signal_setRemoteRawDataOK(data.value(QLatin1String("data_type")).toInt(),
                                   Json::getValueString(data.value(QLatin1String("user_id"))),
                                   text);
}

bool DefaultBusinessService::sendTeacherSetting(const QString &key, const QString &value)
{
    const User *user = appcontext::currentUser();
    const ClassEntry *entry = appcontext::currentClass();
    if (!user || !entry) {
        qCWarning(lcBusiness) << "DefaultBusinessService::sendTeacherSetting: no current user "
                                 "or class";
        emit signal_sendTeacherSetting(false, key, value);
        return false;
    }
    qCDebug(lcBusiness).noquote() << "sendTeacherSetting id" << user->id;
    // The token lets the server tell that the teacher sent it; a server that
    // does not look at it is unaffected.
    QNetworkRequest request
            = createRequest(QStringLiteral("/client/set/teacher/config"), user->token);
    QNetworkReply *reply
            = asyncPost(request,
                        formOf({{"config_key", key},
                                {"config_value", value},
                                {"teacher_id", user->id},
                                {"institution_id", QString::number(entry->institutionId)}}));
    // Bound now: overlapping requests each answer with their own key and value.
    connect(reply, &QNetworkReply::finished, this, [this, reply, key, value] {
        sendTeacherSettingFinished(reply, key, value);
    });
    return true;
}

void DefaultBusinessService::sendTeacherSettingFinished(QNetworkReply *reply,
                                                        const QString &key,
                                                        const QString &value)
{
    const ReplyPtr released(reply);
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcBusiness).noquote()
                << "DefaultBusinessService::sendTeacherSettingFinished with Error ["
                           + errorName(reply->error()) + "] " + loggableErrorString(reply);
        emit signal_sendTeacherSetting(false, key, value);
        return;
    }
    qCDebug(lcBusiness) << "DefaultBusinessService::sendTeacherSettingFinished succeed";
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    // Only the number 1: a text "1" is a failure.
    const QJsonValue code = body.value(QLatin1String("code"));
    emit signal_sendTeacherSetting(code.isDouble() && code.toInt() == 1, key, value);
}

bool DefaultBusinessService::getTeacherSetting(const QString &institutionId,
                                               const QString &teacherId)
{
    QNetworkRequest request
            = createRequest(QStringLiteral("/client/get/teacher/config"), currentToken());
    QNetworkReply *reply = asyncPost(
            request, formOf({{"teacher_id", teacherId}, {"institution_id", institutionId}}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        getTeacherSettingFinished(reply);
    });
    return true;
}

void DefaultBusinessService::getTeacherSettingFinished(QNetworkReply *reply)
{
    const ReplyPtr released(reply);
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcBusiness).noquote() << "getTeacherSettingFinished with Error ["
                                                 + errorName(reply->error()) + "] "
                                                 + loggableErrorString(reply);
        emit signal_getTeacherSetting(QString());
        return;
    }
    emit signal_getTeacherSetting(QString::fromUtf8(reply->readAll()));
}
