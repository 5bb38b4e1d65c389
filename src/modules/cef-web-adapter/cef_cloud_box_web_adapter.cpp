#include "modules/cef-web-adapter/cef_cloud_box_web_adapter.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "report/modules/reportonlinedocinfo.h"
#include "utils/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcCloudboxAdapter, "classdesk.modules.cloudboxadapter")

bool endsWithAny(const QString &name, std::initializer_list<const char *> endings)
{
    for (const char *ending : endings) {
        if (name.endsWith(QLatin1String(ending)))
            return true;
    }
    return false;
}
} // namespace

CefCloudboxWebAdapter::CefCloudboxWebAdapter(CefWebView *view)
    : CefWebAdapter(view, QStringLiteral("webAdapter"))
{
    qCInfo(lcCloudboxAdapter) << "CefCloudboxWebAdapter";
}

int CefCloudboxWebAdapter::uploadedDocType(const QString &fileName)
{
    const QString name = fileName.toLower();
    if (name.endsWith(QLatin1String(".pdf")))
        return DocType::SlideKind_Pdf;
    if (endsWithAny(name, {".docx", ".doc", ".wps", ".dot"}))
        return DocType::SlideKind_Word;
    return DocType::WebPage;
}

void CefCloudboxWebAdapter::beforeUploadFileSelecting()
{
    Q_EMIT signal_beforeUploadFileSelecting();
}

void CefCloudboxWebAdapter::hideCloudbox()
{
    Q_EMIT signal_cloudboxShouldHide();
}

void CefCloudboxWebAdapter::openOnlineDocument(QString docPath, QString docName)
{
    openOnlineDocumentWithBackups(docPath, docName, QString());
}

void CefCloudboxWebAdapter::openOnlineDocumentWithBackups(QString docPath,
                                                          QString docName,
                                                          QString backupDocPath)
{
    // Whoever asks, the box makes way first.
    Q_EMIT signal_cloudboxShouldHide();
    qCInfo(lcCloudboxAdapter).noquote()
            << "CefCloudboxWebAdapter::open:docPath:" << docPath << ",docName:" << docName
            << ",backupList:" << backupDocPath;
    if (!appcontext::currentUserIsTeacher())
        return;

    const QJsonDocument backups = QJsonDocument::fromJson(backupDocPath.toUtf8());
    if (backups.isObject()) {
        Q_EMIT NotificationCenter::instance()->signal_openOnlineNewDoc(
                docPath, docName, backupDocPath);
        return;
    }
    QStringList backupUrls;
    for (const QJsonValue &backup : backups.array()) {
        if (backup.isString())
            backupUrls.append(backup.toString());
    }
    Q_EMIT NotificationCenter::instance()->signal_openOnlineDoc(docPath, docName, backupUrls);
}

void CefCloudboxWebAdapter::onBeforeUploadFile(QString docGUID)
{
    qCInfo(lcCloudboxAdapter).noquote()
            << "CefCloudboxWebAdapter::onBeforeUploadFile: docGUID = " << docGUID;
    Q_EMIT NotificationCenter::instance()->signal_beforeUploadFile(docGUID);
}

void CefCloudboxWebAdapter::onUploadFileResult(QString jsonInfo)
{
    qCInfo(lcCloudboxAdapter).noquote() << "CefCloudboxWebAdapter::onUploadFileResult" << jsonInfo;
    // Anything but an object reads as no keys: empty texts and status 0.
    Json result(jsonInfo);
    const QString docId = result.getString(QStringLiteral("docid"));
    const QString docUrl = result.getString(QStringLiteral("docurl"));
    const QString docName = result.getString(QStringLiteral("docname"));
    const QString errorMessage = result.getString(QStringLiteral("errormsg"));
    const QString docGuid = result.getString(QStringLiteral("docGUID"));
    const int status = result.getInt(QStringLiteral("status"), 0);

    ReportOnlineDocInfo().reportUploadDocResult(
            docId, docUrl, docName, DocType::Type(uploadedDocType(docName)), status, errorMessage);
    Q_EMIT NotificationCenter::instance()->signal_afterUploadFile(status, docName, docUrl, docGuid);
}
