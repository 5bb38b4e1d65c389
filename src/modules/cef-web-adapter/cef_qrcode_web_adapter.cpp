#include "modules/cef-web-adapter/cef_qrcode_web_adapter.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/utility.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcQrCodeAdapter, "classdesk.webadapter.qrcode")

namespace {

const char kCodeInfoFunction[] = "requestCodeInfo";
const char kTokenKey[] = "token";

QString cefQRCodeWebadapterCompact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

CefQRCodeWebadapter::CefQRCodeWebadapter(CefWebView *view, QString jsObjectName)
    : CefWebAdapter(view, jsObjectName)
{
    Register(
            jsObjectName.toStdString(),
            kCodeInfoFunction,
            [this](const QList<QVariant> &args, std::string &result) {
                return requestCodeInfoApi(args, result);
            },
            false);
}

bool CefQRCodeWebadapter::requestCodeInfoApi(const QList<QVariant> &, std::string &result)
{
    result = requestCodeInfo().toStdString();
    return true;
}

QString CefQRCodeWebadapter::requestCodeInfo()
{
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (!user || !entry) {
        qCInfo(lcQrCodeAdapter) << "CefQRCodeWebadapter::requestCodeInfo";
        return QString();
    }
    // QJsonObject keeps its members in ascending key order.
    QJsonObject info{
            {QStringLiteral("instid"), entry->institutionId},
            {QStringLiteral("lessonid"), entry->getClassId()},
            {QStringLiteral("lessontype"), entry->getClassMode()},
            {QStringLiteral("provider"), m_provider},
            {QStringLiteral("userid"), user->id},
            {QStringLiteral("username"), user->name},
            {QStringLiteral("usertype"), user->type},
    };
    qCInfo(lcQrCodeAdapter).noquote()
            << "CefQRCodeWebadapter::requestCodeInfo:" << cefQRCodeWebadapterCompact(info);
    info.insert(QLatin1String(kTokenKey), callerMayHaveToken() ? user->token : QString());
    return encodeQStringToBase64(cefQRCodeWebadapterCompact(info));
}

bool CefQRCodeWebadapter::callerMayHaveToken() const
{
    if (callerIsServiceHost())
        return true;
    const bool trusted = callerIsFrom(
            ClientContext::clientContext->getParameter(QStringLiteral("picQRCodeUrl")));
    if (!trusted)
        qCWarning(lcQrCodeAdapter) << "CefQRCodeWebadapter::requestCodeInfo: no token for a page of"
                                   << callerOrigin().toString();
    return trusted;
}
