#include "logfileinfogenerator.h"

#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "utils/filecollector/reportfilepara.h"
#include "utils/sysinfo/systeminfomanager.h"
#include "utils/utility.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcUploadPara, "classdesk.logupload")

bool LogFileInfoGenerator::generateUploadPara(ReportFilePara &para)
{
    const QString serverUrl
            = HostUrlCenter::instance()->getCurSelectHostUrl(QStringLiteral("businessServerUrl"));
    if (serverUrl.isEmpty()) {
        qCCritical(lcUploadPara) << "LogReporterProxy::startProxy:apiServerUrl is empty";
        return false;
    }
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context->currentUser.data();

    para.serverUrl = serverUrl;
    para.version = context->clientVersion;
    para.institutionId = QString::number(context->institutionId);
    if (user) {
        para.userId = user->id;
    } else {
        qCDebug(lcUploadPara) << "LogReporterProxy::startProxy: curuser in null";
        para.userId = QStringLiteral("0");
    }
    SystemInfoManager *systemInfo = SystemInfoManager::instance();
    para.guid = systemInfo ? systemInfo->getGuid() : QStringLiteral("undef");
    para.description = context->runTimeState->getJoinedRoomId();
    if (user && !user->mobile.isEmpty())
        para.description += QLatin1Char(',') + user->mobile;
    para.uploadMode = context->getParameter(QStringLiteral("uploadLogMode"));
    para.noUpload = QStringLiteral("0");
    // The application name start-up keeps: the executable's name.
    para.masterName = getAppExeName();
    para.classId = context->currentClass ? context->currentClass->initialRoomId : QString();
    para.userType = userTypeOf(context->getClientType());
    readProductFacts(para.productName, para.productTn);

    qCDebug(lcUploadPara) << "LogReporterProxy::generateUploadPara:params:";
    const QPair<const char *, QString> lines[] = {
            {"--url", para.serverUrl},
            {"--mg", para.guid},
            {"--pn", para.productName},
            {"--tn", para.productTn},
            {"--utype", para.userType},
            {"--mn", para.masterName},
            {"--mv", para.version},
            {"--inst", para.institutionId},
            {"--user", para.userId},
            {"--desc", para.description},
            {"--mode", para.uploadMode},
            {"--noupload", para.noUpload},
            {"--dir", para.fileDir},
            {"--classid", para.classId},
    };
    for (const auto &line : lines)
        qCDebug(lcUploadPara).noquote() << line.first << line.second;
    return true;
}

QString LogFileInfoGenerator::userTypeOf(const QString &clientType)
{
    return clientType == QLatin1String("teacher") ? QStringLiteral("0") : QStringLiteral("1");
}

void LogFileInfoGenerator::readProductFacts(QString &productName, QString &productTn)
{
    QSettings settings(QCoreApplication::applicationDirPath() + QLatin1String("/ovupdate.ini"),
                       QSettings::IniFormat);
    settings.setIniCodec("UTF8");
    settings.beginGroup(QStringLiteral("product"));
    productName = settings.value(QStringLiteral("ProductName")).toString();
    productTn = settings.value(QStringLiteral("ProductTn")).toString();
}
