// The business client's uploads, courseware and replay queries: the picture
// upload, the courseware list and replay status of a lesson, a student's
// online-test answers and the device-test data.

#include "defaultbusinessservice.h"
#include "defaultbusinessservice_p.h"

#include "adapter/hosturlcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/utility.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using namespace BusinessRequest;

namespace {

const int kDeviceTestTimeoutSeconds = 20;
const char kPictureContentType[] = "image/jpeg";

// Whether a reply's "status" says the call was done: 1, as a number or a text.
bool isStatusOne(const QString &statusText)
{
    return statusText.toInt() == 1;
}

} // namespace

UploadPicResult DefaultBusinessService::uploadPicture(const QString &provider,
                                                      const UploadPicInfo &info,
                                                      const QString &institutionId,
                                                      const QString &userId,
                                                      const QString &lessonId,
                                                      const QString &token)
{
    qCDebug(lcBusiness) << "Snap:DefaultBusinessService::uploadPicture:";
    emitSendPicStart(info);

    UploadPicResult result;
    result.type = BSRC_NONE;
    QNetworkRequest request = createRequest(QStringLiteral("/file/upload"), token);
    std::unique_ptr<QHttpMultiPart> form(formOf({{"provider", provider},
                                                 {"version", clientVersion()},
                                                 {"institution_id", institutionId},
                                                 {"user_id", userId},
                                                 {"lesson_id", lessonId},
                                                 {"lesson_type", "0"},
                                                 {"third_token", token}}));
    if (!addPostPicPara(form.get(), kPictureContentType, info.fileName, info.filePath)) {
        emit signal_UploadpicFinished(info.senderTag, info.fileName, QString(), 0, 0);
        result.type = BSRC_SERVER_ERROR;
        return result;
    }
    QNetworkReply *reply = asyncPost(request, form.release());
    m_uploads.insert(reply, info);
    connect(reply, &QNetworkReply::uploadProgress, this, [this, reply](qint64 sent, qint64 total) {
        OnUploadPicProgress(reply, sent, total);
    });
    // A network error also ends in finished(): the one handler gives each
    // upload exactly one finish.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onUploadPicFinished(reply); });
    return result;
}

void DefaultBusinessService::emitSendPicStart(const UploadPicInfo &info)
{
    QByteArray base64;
    QFile file(info.filePath);
    if (file.open(QIODevice::ReadOnly))
        base64 = file.readAll().toBase64();
    else
        qCDebug(lcBusiness) << "API:SendPicStart:read file failed";
    emit signal_UploadpicStart(info.senderTag, info.fileName, info.width, info.height, base64);
}

bool DefaultBusinessService::addPostPicPara(QHttpMultiPart *multiPart,
                                            const QString &contentType,
                                            const QString &fileName,
                                            const QString &filePath)
{
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    QHttpPart part;
    part.setRawHeader("Content-Type", contentType.toUtf8());
    part.setRawHeader("Content-Disposition",
                      QStringLiteral("form-data; name=\"image\"; filename=\"%1\"")
                              .arg(quotedHeaderParameter(fileName))
                              .toUtf8());
    // Read while the request is sent, never whole into memory.
    file->setParent(multiPart);
    part.setBodyDevice(file.release());
    multiPart->append(part);
    return true;
}

void DefaultBusinessService::OnUploadPicProgress(QNetworkReply *reply,
                                                 qint64 bytesSent,
                                                 qint64 bytesTotal)
{
    const UploadPicInfo info = m_uploads.value(reply);
    if (bytesTotal <= 0) {
        emit signal_UploadpicProcess(info.senderTag, info.fileName, 0);
        return;
    }
    // Completion is announced by the finish alone.
    const qint64 percent = bytesSent * 100 / bytesTotal;
    if (percent < 100)
        emit signal_UploadpicProcess(info.senderTag, info.fileName, int(percent));
}

void DefaultBusinessService::onUploadPicFinished(QNetworkReply *reply)
{
    const ReplyPtr finished(reply);
    qCDebug(lcBusiness) << "Snap:DefaultBusinessService::onUploadPicFinished";
    const UploadPicInfo info = m_uploads.take(reply);
    QString text;
    if (getReplyResult(reply, text) != 0) {
        qCDebug(lcBusiness).noquote() << "Snap:API:uploadPicture Finished with Error ["
                                                 + errorName(reply->error()) + "] "
                                                 + loggableErrorString(reply);
        // A cancelled upload was stopped by a replacement already.
        if (reply->error() != QNetworkReply::OperationCanceledError)
            forceNewNetworkManager();
        emit signal_UploadpicFinished(
                info.senderTag, info.fileName, QString(), info.width, info.height);
        return;
    }
    qCDebug(lcBusiness).noquote() << "Snap:-- result:" + maskCredentialValues(text);
    UploadPicResult result;
    result.parse(text);
    if (result.isOk()) {
        emit signal_UploadpicFinished(
                info.senderTag, info.fileName, result.oss, info.width, info.height);
        return;
    }
    emit signal_UploadpicFinished(
            info.senderTag, info.fileName, QString(), info.width, info.height);
    ReportCommonLog::info(QStringLiteral("upload_pic_api_error:") + result.message);
}

void DefaultBusinessService::getLessonCourseware(const QString &lessonId, const QString &token)
{
    qCDebug(lcBusiness).noquote() << "DefaultBusinessService::getLessonCourseware: lessonId="
                                             + lessonId;
    QNetworkRequest request = createRequest(QStringLiteral("/file/get/clilistlessondoc"), token);
    QNetworkReply *reply = asyncPost(request, formOf({{"lid", lessonId}}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        onGetLessonCoursewareFinished(reply);
    });
}

void DefaultBusinessService::onGetLessonCoursewareFinished(QNetworkReply *reply)
{
    const ReplyPtr finished(reply);
    qCDebug(lcBusiness) << "DefaultBusinessService::onGetLessonCoursewareFinished";
    QString text;
    const int result = getReplyResult(reply, text);
    if (result != 0) {
        qCDebug(lcBusiness).noquote() << "-- net error:" + errorName(reply->error());
        qCCritical(lcBusiness).noquote()
                << QStringLiteral("getLessonCourseware-neterror:%1").arg(result);
        emit signal_getLessonCoursewareFailed(QStringLiteral("net-error-%1").arg(result));
        return;
    }
    qCDebug(lcBusiness).noquote() << "-- result" + maskCredentialValues(text);
    Json reader(text);
    const QString status = reader.getString(QStringLiteral("status"));
    if (!isStatusOne(status)) {
        qCCritical(lcBusiness).noquote()
                << "getLessonCourseware-failed:" + encodeUrl(maskCredentialValues(text));
        // The downloader must not take a refusal for a lesson without courseware.
        emit signal_getLessonCoursewareFailed(QStringLiteral("api-status-wrong:") + status);
        return;
    }
    QStringList urls;
    const QList<QVariant> documents = reader.getArray(QStringLiteral("data"));
    for (const QVariant &document : documents)
        urls << document.toMap().value(QStringLiteral("attach_convert_url")).toString();
    qCDebug(lcBusiness).noquote() << "--data: 3 " + urls.join(QLatin1Char(','));
    emit signal_getLessonCoursewareSuccess(urls);
}

void DefaultBusinessService::getServerReplayVideoStatus(const QString &lessonId,
                                                        const QString &token)
{
    postReplayStatusRequest(token, {{"lesson_id", lessonId}, {"version", clientVersion()}});
}

void DefaultBusinessService::getServerReplayVideoStatusForLightWeight(const QString &institutionId,
                                                                      const QString &userId,
                                                                      const QString &lessonId,
                                                                      const QString &thirdToken)
{
    postReplayStatusRequest(thirdToken,
                            {{"institution_id", institutionId},
                             {"user_id", userId},
                             {"lesson_id", lessonId},
                             {"lesson_type", "0"},
                             {"third_token", thirdToken},
                             {"version", clientVersion()}});
}

void DefaultBusinessService::postReplayStatusRequest(const QString &token, const Fields &fields)
{
    QNetworkRequest request = createRequest(QStringLiteral("/stream/info"), token);
    QNetworkReply *reply = asyncPost(request, formOf(fields));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        onGetServerReplayVideoStatusFinished(reply);
    });
}

void DefaultBusinessService::onGetServerReplayVideoStatusFinished(QNetworkReply *reply)
{
    const ReplyPtr finished(reply);
    QString text;
    const int result = getReplyResult(reply, text);
    qCDebug(lcBusiness).noquote() << "DefaultBusinessService::onGetServerReplayVideoStatusFinished:"
                                             + maskCredentialValues(text);
    if (result != 0) {
        qCDebug(lcBusiness).noquote()
                << "-- Error [" + errorName(reply->error()) + "] " + loggableErrorString(reply);
        emit signal_getServerReplayVideoStatusFailed(QStringLiteral("net-error-%1").arg(result));
        emit signal_getServerReplayVideoStatusFailed(loggableErrorString(reply));
        return;
    }
    const QJsonObject answer = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString status = Json::getValueString(answer.value(QStringLiteral("status")));
    if (status != QLatin1String("1")) {
        qCDebug(lcBusiness).noquote() << "onGetServerReplayVideoStatusFinished:-- successed: "
                                                 + maskCredentialValues(text);
        emit signal_getServerReplayVideoStatusFailed(QStringLiteral("api-status-wrong:") + status);
        return;
    }
    const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
    if (Json::getValueString(data.value(QStringLiteral("can_replay"))) != QLatin1String("1")) {
        emit signal_replayVideoExpired();
        qCDebug(lcBusiness)
                << "DefaultBusinessService::updateClassReplayUrlFinished: replay video expired";
        return;
    }
    const QString recordStatus = Json::getValueString(data.value(QStringLiteral("status")));
    const QString lessonId = Json::getValueString(data.value(QStringLiteral("lesson_id")));
    const QString playUrl = Json::getValueString(data.value(QStringLiteral("play_url")));
    if (recordStatus.toInt() == 1 && playUrl.size() >= 2)
        emit signal_getServerReplayVideoStatusSuccess(lessonId, playUrl);
    else
        emit signal_getServerReplayVideoStatusFailed(QStringLiteral("record-state-wrong:")
                                                     + recordStatus);
    qCDebug(lcBusiness) << "DefaultBusinessService::updateClassReplayUrlFinished: succeed";
}

void DefaultBusinessService::updateOnlineTest(const QString &token,
                                              const QMap<QString, QString> &fields)
{
    QNetworkRequest request = createRequest(QStringLiteral("/question/result"), token);
    Fields form;
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        form.append({field.key(), field.value()});
    form.append({QStringLiteral("version"), clientVersion()});
    QNetworkReply *reply = asyncPost(request, formOf(form));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        onUpdateOnlineTestFinished(reply);
    });
}

void DefaultBusinessService::onUpdateOnlineTestFinished(QNetworkReply *reply)
{
    const ReplyPtr finished(reply);
    QString text;
    const int result = getReplyResult(reply, text);
    QString failure;
    if (result != 0) {
        failure = QStringLiteral("updateOnlineTest-neterror:%1").arg(result);
    } else {
        const QString status = Json(text).getString(QStringLiteral("status"));
        if (!isStatusOne(status) && status != QLatin1String("ok"))
            failure = QStringLiteral("updateOnlineTest-failed:status=") + status;
    }
    // A student's answers that did not arrive must not go unnoticed.
    if (failure.isEmpty())
        return;
    qCCritical(lcBusiness).noquote() << failure;
    ReportCommonLog::info(QStringLiteral("online_test_api_error:") + failure);
}

QString DefaultBusinessService::getDeviceTestData(const QString &appId,
                                                  const QString &userId,
                                                  const QString &userType,
                                                  const QString &lang,
                                                  const QString &token,
                                                  const QString &institutionId)
{
    qCDebug(lcBusiness).noquote() << "DefaultBusinessService::getDeviceTestData: appId=" + appId
                                             + ", userId=" + userId + ", userType=" + userType
                                             + ", lang=" + lang;
    QNetworkRequest request(
            QUrl(HostUrlCenter::instance()->getCurSelectHostUrl(QLatin1String(kBusinessServerKey))
                 + QLatin1String("/service/check/equipment")));
    addTokenToHeader(&request, token);
    const Fields fields = {{"client_type", kClientType},
                           {"app_id", appId},
                           {"user_id", userId},
                           {"user_type", userType},
                           {"lang", lang},
                           {"institution_id", institutionId}};
    const ReplyPtr reply(syncPost(request, formOf(fields), kDeviceTestTimeoutSeconds));
    QString text;
    const int result = getReplyResult(reply.get(), text);
    if (result == kNoReply) {
        qCCritical(lcBusiness) << "getUserConfigParams-timeout";
        return QStringLiteral("getUserConfigParams-timeout");
    }
    if (result != 0) {
        const QString failure = QStringLiteral("getUserConfigParams-neterror:%1").arg(result);
        qCCritical(lcBusiness).noquote() << failure;
        return failure;
    }
    Json reader(text);
    if (reader.getInt(QStringLiteral("status")) != 1)
        return QStringLiteral("getUserConfigParams-failed:") + encodeUrl(text);
    const QString data = reader.getString(QStringLiteral("data"));
    qCDebug(lcBusiness).noquote() << "--data; 5 " + maskCredentialValues(data);
    return data;
}
