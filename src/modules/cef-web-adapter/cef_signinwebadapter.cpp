#include "modules/cef-web-adapter/cef_signinwebadapter.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/json.h"
#include "utils/viewutility/viewutility.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSignInAdapter, "classdesk.webadapter.signin")

namespace {

const char kPageObjectName[] = "webAdapter";
const char kNoKeyText[] = "largeclassTeacherGetSignIDError";
const int kNoKeyToastMs = 3000;
const int kDefaultDurationSeconds = 10;

// The institution as the server and the page expect it: "0" when unknown.
QString institutionIdText(const ClientContext *context)
{
    return context->appId.isEmpty() ? QStringLiteral("0") : context->appId;
}

} // namespace

CefSignInWebAdapter::CefSignInWebAdapter(CefWebView *view, const QString &jsObjectName)
    : CefClientWebAdapter(view, QLatin1String(kPageObjectName))
{
    if (!jsObjectNames().contains(jsObjectName))
        RegisterJsObject(jsObjectName);
}

void CefSignInWebAdapter::prepareSignID()
{
    // A failed fetch is tried again.
    if (m_fetch == Fetch::Running || (m_fetch == Fetch::Ready && !m_preparedKey.isEmpty()))
        return;
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    DefaultBusinessService *service = context ? context->businessService : nullptr;
    if (!user || !entry || !service) {
        qCWarning(lcSignInAdapter) << "CefSignInWebAdapter::prepareSignID: no user, class or "
                                      "business client";
        keyArrived(QString());
        return;
    }
    m_fetch = Fetch::Running;
    service->largeClassGetSignInKeyAsync(user->id,
                                         entry->getClassId(),
                                         institutionIdText(context),
                                         user->token,
                                         this,
                                         [this](const QString &key) { keyArrived(key); });
}

void CefSignInWebAdapter::keyArrived(const QString &key)
{
    m_preparedKey = key;
    m_fetch = Fetch::Ready;
    Q_EMIT signal_signIdPrepared();
}

QString CefSignInWebAdapter::makeSignID()
{
    const bool prepared = m_fetch == Fetch::Ready;
    m_key = prepared ? m_preparedKey : QString();
    m_preparedKey.clear();
    if (prepared)
        m_fetch = Fetch::None;
    if (!m_key.isEmpty())
        return m_key;
    makeToast(ToastTip_Auto, QLatin1String(kNoKeyText), kNoKeyToastMs);
    // The page's own retry then finds a fresh key.
    prepareSignID();
    return QString();
}

int CefSignInWebAdapter::getSigninDuration() const
{
    const ClientContext *context = ClientContext::clientContext;
    const QString text
            = context ? context->getParameter(QStringLiteral("signinDuration")) : QString();
    if (text.isEmpty())
        return kDefaultDurationSeconds;
    const int seconds = text.toInt();
    return seconds < 0 ? kDefaultDurationSeconds : seconds;
}

QString CefSignInWebAdapter::getRollcallParams()
{
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (!user || !entry)
        return QString();
    if (makeSignID().isEmpty()) {
        qCWarning(lcSignInAdapter) << "CefSignInWebAdapter::getRollcallParams m_key is empty";
        return QString();
    }
    const QString token = callerMayHaveToken() ? user->token : QString();
    return QStringLiteral(R"({"institution_id": %1, "lesson_id": %2, "key": %3, )"
                          R"("token": %4, "duration": %5})")
            .arg(ns_json::quotedString(institutionIdText(context)),
                 ns_json::quotedString(entry->getClassId()),
                 ns_json::quotedString(m_key),
                 ns_json::quotedString(token),
                 ns_json::quotedString(QString::number(getSigninDuration())));
}

void CefSignInWebAdapter::startSignIn(int duration)
{
    QTimer::singleShot(0, this, [this, duration] { Q_EMIT signal_startSignIn(duration); });
}

void CefSignInWebAdapter::startSignOut()
{
    QTimer::singleShot(0, this, [this] { Q_EMIT signal_startSignOut(); });
    // The sign-in is over: the next one gets its key at once.
    prepareSignID();
}

void CefSignInWebAdapter::closeSignIn()
{
    QTimer::singleShot(0, this, [this] { Q_EMIT signal_closeSignIn(); });
}

void CefSignInWebAdapter::setCloseBtnVisible(bool bVisible)
{
    QTimer::singleShot(0, this, [this, bVisible] { Q_EMIT signal_closeBtnVisible(bVisible); });
}

bool CefSignInWebAdapter::callerMayHaveToken() const
{
    if (callerIsServiceHost())
        return true;
    const bool trusted = callerIsFrom(
            ClientContext::clientContext->getParameter(QStringLiteral("largeClassSignIn")));
    if (!trusted)
        qCWarning(lcSignInAdapter) << "CefSignInWebAdapter::getRollcallParams: no token for a "
                                      "page of"
                                   << callerOrigin().toString();
    return trusted;
}
