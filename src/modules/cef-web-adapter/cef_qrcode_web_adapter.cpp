#include "modules/cef-web-adapter/cef_qrcode_web_adapter.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/utility.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcQrCodeAdapter, "classdesk.webadapter.qrcode")

namespace {

const char kCodeInfoFunction[] = "requestCodeInfo";
const char kTokenKey[] = "token";

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Scheme, host and port, the default port counted as given.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &url) {
        return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return !a.host().isEmpty() && a.scheme() == b.scheme()
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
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
    qCInfo(lcQrCodeAdapter).noquote() << "CefQRCodeWebadapter::requestCodeInfo:" << compact(info);
    info.insert(QLatin1String(kTokenKey), callerMayHaveToken() ? user->token : QString());
    return encodeQStringToBase64(compact(info));
}

bool CefQRCodeWebadapter::callerMayHaveToken() const
{
    if (callerIsServiceHost())
        return true;
    const QUrl page(ClientContext::clientContext->getParameter(QStringLiteral("picQRCodeUrl")));
    const bool trusted = sameOrigin(callerOrigin(), page);
    if (!trusted)
        qCWarning(lcQrCodeAdapter) << "CefQRCodeWebadapter::requestCodeInfo: no token for a page of"
                                   << callerOrigin().toString();
    return trusted;
}
