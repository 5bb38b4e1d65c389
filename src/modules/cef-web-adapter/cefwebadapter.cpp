#include "cefwebadapter.h"

#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "utils/credentialmask.h"
#include "utils/sysinfo/systeminfomanager.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/upgrade/updatemanager.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcWebAdapter, "classdesk.webadapter")

namespace {

constexpr int kDefaultTimeOutMs = 20000;
constexpr int kMaxTimeOutMs = 50000;
const char kErrorPagePrefix[] = "data:text/html;base64,";
const char kAboutBlank[] = "about:blank";

// The name is a global of the page, so only a plain identifier is accepted.
bool cefWebAdapterIsScriptIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return identifier.match(name).hasMatch();
}

// The template with every "{$NAME$}" placeholder replaced in one pass by its
// value; unknown placeholders stay as written.
QString fillTemplate(const QString &page, const QHash<QString, QString> &values)
{
    static const QRegularExpression placeholder(QStringLiteral(R"(\{\$[A-Z_]+\$\})"));
    QString filled;
    int copied = 0;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(page);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const auto value = values.constFind(match.captured());
        if (value == values.constEnd())
            continue;
        filled += page.midRef(copied, match.capturedStart() - copied);
        filled += *value;
        copied = match.capturedEnd();
    }
    filled += page.midRef(copied);
    return filled;
}

// The origins (scheme, host, port) of a service's main and backup addresses.
QList<QUrl> serviceOrigins(const QString &key)
{
    HostUrlCenter *hosts = HostUrlCenter::instance();
    QList<QUrl> origins;
    for (const QString &address : {hosts->getMainHostUrl(key), hosts->getBackupHostUrl(key)}) {
        const QUrl url(address);
        if (url.isValid() && !url.host().isEmpty())
            origins.append(url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                                        | QUrl::RemoveUserInfo));
    }
    return origins;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto defaultPort = [](const QUrl &url) {
        return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && defaultPort(a) == defaultPort(b);
}

// Whether url (a page or a calling frame) is served by one of the configured
// service hosts (start page, bridge page, business server).
bool isServiceOrigin(const QUrl &url)
{
    const auto servedBy = [&url](const char *key) {
        return CefWebAdapter::isOriginOfService(url, QLatin1String(key));
    };
    return servedBy("startPageUrl") || servedBy("bridgePageUrl") || servedBy("businessServerUrl");
}

QString cefWebAdapterText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? QString::number(value.toDouble(), 'f', 0) : value.toString();
}

void announceUpdateInfo(const QString &info, bool forMac)
{
    const QJsonObject record = QJsonDocument::fromJson(info.toUtf8()).object();
    if (ClientContext::clientContext)
        ClientContext::clientContext->setInstitutionId(
                cefWebAdapterText(record, "inner_institution_id").toInt());
    NotificationCenter *center = NotificationCenter::instance();
    if (forMac)
        emit center->signal_setUpdateInfoForMac(info);
    else
        emit center->signal_setUpdateInfo(info);
}

} // namespace

CefWebAdapter::CefWebAdapter(CefWebView *view, const QString &name)
    : CefApiAdapter(view)
    , m_pWebView(view)
{
    if (!view)
        throw std::invalid_argument("webView parameter can not be null");
    connect(view, &CefWebView::loadStarted, this, &CefWebAdapter::slot_loadStarted);
    connect(view, &CefWebView::urlChanged, this, &CefWebAdapter::slot_urlChanged);
    connect(view, &CefWebView::loadProgress, this, &CefWebAdapter::slotLoadProgress);
    connect(view, &CefWebView::loadFinished, this, &CefWebAdapter::slotLoadFinished);
    connect(view, &CefWebView::closeWindow, this, &CefWebAdapter::closeWindow);
    view->setup(this);
    if (cefWebAdapterIsScriptIdentifier(name)) {
        RegisterJsObject(name);
        m_strJsObjectName = name;
    } else {
        qCWarning(lcWebAdapter) << "CefWebAdapter: page object name" << name
                                << "is no script identifier, nothing registered";
    }
}

CefWebAdapter::~CefWebAdapter()
{
    stopTimeOutCounter();
}

void CefWebAdapter::load(const QString &url)
{
    if (url.isEmpty() || !m_pWebView) {
        qCCritical(lcWebAdapter) << "CefWebAdapter-load-url-is-invalid";
        return;
    }
    m_strUrl = url;
    loadFromQurl(QUrl(url));
}

void CefWebAdapter::loadFromQurl(QUrl url)
{
    if (!m_pWebView)
        return;
    m_pWebView->stop();
    resetTagBeforeLoad();
    startTimeOutCounter();
    m_pWebView->load(url.url());
    qCInfo(lcWebAdapter).noquote()
            << "CefWebAdapter::loadFromQurl:" << maskCredentialsInText(m_strUrl);
}

void CefWebAdapter::setUrl(const QUrl &url)
{
    qCInfo(lcWebAdapter).noquote()
            << "CefWebAdapter::setUrl:" << maskCredentialsInText(url.toString());
    m_strUrl = url.toString();
    loadFromQurl(url);
}

void CefWebAdapter::reload()
{
    qCInfo(lcWebAdapter).noquote() << "CefWebAdapter::reload" << maskCredentialsInText(m_strUrl);
    if (!m_pWebView)
        return;
    m_pWebView->stop();
    resetTagBeforeLoad();
    startTimeOutCounter();
    m_pWebView->reload();
}

QString CefWebAdapter::getUrl() const
{
    return m_pWebView ? m_pWebView->url() : QString();
}

void CefWebAdapter::loadNewPage(const QString &url)
{
    load(url);
}

void CefWebAdapter::eval(const QString &script)
{
    if (m_pWebView)
        m_pWebView->executeJavaScript(script);
}

void CefWebAdapter::evalAsync(const QString &script, std::function<void(const QVariant &)> callback)
{
    if (!m_pWebView)
        return;
    const uint32_t id = m_pWebView->evalAsync(script);
    if (id == 0 || !callback)
        return;
    // A second script under a waiting id keeps the first one's callback.
    m_asyncCallbacks.emplace(id, std::move(callback));
}

void CefWebAdapter::OnResponse(uint32_t id, const QVariant &value)
{
    qCDebug(lcWebAdapter) << "CefWebAdapter::OnResponse" << id;
    const auto waiting = m_asyncCallbacks.find(id);
    if (waiting == m_asyncCallbacks.end())
        return;
    // Moved out first: the callback may run scripts that answer at once.
    const auto callback = std::move(waiting->second);
    m_asyncCallbacks.erase(waiting);
    callback(value);
}

int CefWebAdapter::loadTimeOutMs() const
{
    const int requested = m_nTimeOutSeconds > 0 ? m_nTimeOutSeconds * 1000 : kDefaultTimeOutMs;
    return qMin(requested, kMaxTimeOutMs);
}

void CefWebAdapter::startTimeOutCounter()
{
    stopTimeOutCounter();
    m_nTimeOutTimerId = startTimer(loadTimeOutMs(), Qt::CoarseTimer);
}

void CefWebAdapter::stopTimeOutCounter()
{
    if (m_nTimeOutTimerId != 0)
        killTimer(m_nTimeOutTimerId);
    m_nTimeOutTimerId = 0;
}

void CefWebAdapter::resetTagBeforeLoad()
{
    m_bLoadFailedNotified = false;
    m_bLoadFinished = false;
    m_strPageCallback.clear();
    m_cachedCmds.clear();
}

void CefWebAdapter::timerEvent(QTimerEvent *event)
{
    if (!m_pWebView) {
        stopTimeOutCounter();
        return;
    }
    if (event->timerId() != m_nTimeOutTimerId || m_nTimeOutTimerId == 0)
        return;
    stopTimeOutCounter();
    const QString current = m_pWebView->url();
    if (current.isEmpty() || current == QLatin1String(kAboutBlank))
        return;
    qCCritical(lcWebAdapter).noquote()
            << "CefWebAdapter-load-timeout:" << maskCredentialsInText(encodeUrl(current));
    if (!m_bLoadFinished) {
        qCCritical(lcWebAdapter) << "CefWebAdapter-sever-no-response:";
        displayLoadFailedAndRetry();
    }
    emit signal_page_loadtimeout();
}

void CefWebAdapter::slot_loadStarted()
{
    qCDebug(lcWebAdapter) << " CefWebAdapter::slot_loadStarted this=" << this;
}

void CefWebAdapter::slot_urlChanged(const QString &url)
{
    qCDebug(lcWebAdapter).noquote()
            << " CefWebAdapter::slot_urlChanged changetourl:" << maskCredentialsInText(url);
}

void CefWebAdapter::slotLoadFinished(bool ok)
{
    stopTimeOutCounter();
    m_bLoadFinished = true;
    const QString current = getUrl();
    if (current.contains(QLatin1String("data:text/html;base64"))
        || m_strUrl == QLatin1String(kAboutBlank)) {
        qCInfo(lcWebAdapter) << "CefWebAdapter::slotLoadFinished:is retry page,just skip";
        return;
    }
    qCInfo(lcWebAdapter).noquote() << " CefWebAdapter::slotLoadFinished:" << (ok ? "true" : "false")
                                   << ",url:" << maskCredentialsInText(current);
    if (ok) {
        emit signal_loadSuccess();
        return;
    }
    qCCritical(lcWebAdapter).noquote()
            << " CefWebAdapter::slotLoadFinished-failed:" << maskCredentialsInText(current);
    displayLoadFailedAndRetry();
}

void CefWebAdapter::slotLoadProgress(int percent)
{
    if (percent == 10 || percent == 100)
        qCInfo(lcWebAdapter) << " CefWebAdapter::progress: " << percent;
    m_bCanRetry = true;
}

void CefWebAdapter::displayLoadFailedAndRetry()
{
    if (!m_pWebView)
        return;
    qCInfo(lcWebAdapter) << " CefWebAdapter::displayLoadFailedAndRetry show loaderropage";
    const QString dataUrl = QLatin1String(kErrorPagePrefix)
                            + QString::fromLatin1(errorPageHtml().toUtf8().toBase64());
    QTimer::singleShot(1, this, [this, dataUrl] { showErrorPage(dataUrl); });
    if (!m_bLoadFailedNotified) {
        m_bLoadFailedNotified = true;
        emit signal_loadFailed();
    }
}

QString CefWebAdapter::errorPageHtml() const
{
    UISettings *texts = UISettings::soleInstance();
    const auto shown = [](bool show) {
        return show ? QStringLiteral("show") : QStringLiteral("hide");
    };
    const QString messageKey = m_bShowRetry || m_bShowClose
                                       ? QStringLiteral("web_loadfailed")
                                       : QStringLiteral("web_loadfailed_no_button");
    return fillTemplate(
            UISettings::getHtmlPage(QStringLiteral("errorpage")),
            {
                    {QStringLiteral("{$ERROR_MESSAGE$}"),
                     texts->getString(messageKey).toHtmlEscaped()},
                    {QStringLiteral("{$DISPLAY_CLOSE$}"), shown(m_bShowClose)},
                    {QStringLiteral("{$DISPLAY_RETRY$}"), shown(m_bShowRetry)},
                    {QStringLiteral("{$CLOSE_CAPTION$}"),
                     texts->getString(QStringLiteral("errorPageCloseCaption")).toHtmlEscaped()},
                    {QStringLiteral("{$RETRY_CAPTION$}"),
                     texts->getString(QStringLiteral("errorPageRetryCaption")).toHtmlEscaped()},
            });
}

void CefWebAdapter::showErrorPage(const QString &dataUrl)
{
    if (!m_pWebView)
        return;
    m_pWebView->stop();
    m_pWebView->load(dataUrl);
}

bool CefWebAdapter::ignoreRedundantClick()
{
    if (!m_bCanRetry) {
        qCInfo(lcWebAdapter) << "can not retry";
        return true;
    }
    qCInfo(lcWebAdapter) << "can retry";
    m_bCanRetry = false;
    QTimer::singleShot(m_retryGateMs, Qt::CoarseTimer, this, [this] { m_bCanRetry = true; });
    return false;
}

bool CefWebAdapter::isOriginOfService(const QUrl &url, const QString &serviceKey)
{
    if (url.isEmpty() || url.host().isEmpty() || !ClientContext::clientContext)
        return false;
    const QList<QUrl> origins = serviceOrigins(serviceKey);
    return std::any_of(origins.cbegin(), origins.cend(), [&url](const QUrl &origin) {
        return sameOrigin(url, origin);
    });
}

bool CefWebAdapter::callerIsServiceHost() const
{
    return isServiceOrigin(callerOrigin());
}

bool CefWebAdapter::callerIsFrom(const QString &address) const
{
    const QUrl origin(address);
    return !callerOrigin().isEmpty() && origin.isValid() && !origin.host().isEmpty()
           && sameOrigin(callerOrigin(), origin);
}

bool CefWebAdapter::pageIsServiceHost() const
{
    // Until the browser shows the page, the one it was asked to load.
    const QString shown = getUrl();
    const bool nothingShown = shown.isEmpty() || shown == QLatin1String(kAboutBlank);
    return isServiceOrigin(QUrl(nothingShown ? m_strUrl : shown));
}

QString CefWebAdapter::getClassroomInfo()
{
    const ClientContext *context = ClientContext::clientContext;
    const User *user = appcontext::currentUser();
    if (!user || !context->currentClass)
        return QString();
    const QJsonObject info{
            {QStringLiteral("classRoomId"), context->currentClass->id},
            {QStringLiteral("userInfo"),
             QJsonObject{{QStringLiteral("id"), user->id},
                         {QStringLiteral("userName"), user->name}}},
    };
    return QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
}

void CefWebAdapter::enablePageModal(bool modal)
{
    testEnvDlgAssert(QStringLiteral("enablePageModal called"));
    emit signal_enableModal(modal);
}

bool CefWebAdapter::passHelpContent(QString helpJson)
{
    testEnvDlgAssert(QStringLiteral("passHelpContent called"));
    qCInfo(lcWebAdapter).noquote()
            << "CefWebAdapter::passHelpContent helpJson:" << maskCredentialsInText(helpJson);
    emit signal_userHelpContents(helpJson);
    return true;
}

void CefWebAdapter::showWindow(QString type)
{
    emit signal_showWindow(type);
}

QString CefWebAdapter::getToken()
{
    const User *user = appcontext::currentUser();
    if (!user)
        return QString();
    if (!callerIsServiceHost()) {
        qCWarning(lcWebAdapter) << "CefWebAdapter::getToken: refused to a page of"
                                << callerOrigin().toString();
        return QString();
    }
    return user->token;
}

void CefWebAdapter::webConfirmDlg(QString hinttext, int dlgtype, int index)
{
    int answer = 0;
    if (dlgtype == 2) {
        popTipDialog(hinttext, true, roomaccess::mainWindow());
        answer = 1;
    } else if (dlgtype == 1) {
        answer = popInquiryDlg(hinttext, QString(), roomaccess::mainWindow()) ? 1 : 0;
    }
    if (m_pWebView) {
        m_pWebView->executeJavaScript(QStringLiteral("window.stuList.setWebConfirm(%1,%2,%3)")
                                              .arg(QString::number(dlgtype),
                                                   QString::number(index),
                                                   QString::number(answer)));
    }
}

QString CefWebAdapter::getClientType()
{
    const QString type = ClientContext::clientContext
                                 ? ClientContext::clientContext->getClientTypeValue()
                                 : QString();
    qCInfo(lcWebAdapter) << "client type" << type;
    return type;
}

QString CefWebAdapter::getClientVersion()
{
    return getMyVersion();
}

QString CefWebAdapter::getOsType()
{
    return QStringLiteral("mac");
}

void CefWebAdapter::updateuserinfo(QString userJson)
{
    qCInfo(lcWebAdapter).noquote()
            << "CefWebAdapter::updateuserinfo:" << maskCredentialsInText(userJson);
    const QJsonObject record = QJsonDocument::fromJson(userJson.toUtf8()).object();
    ClientContext *context = ClientContext::clientContext;
    if (context && context->runTimeState)
        context->runTimeState->setTimetableLoaded();
    User *user = appcontext::currentUser();
    if (!user)
        return;
    const QString id = cefWebAdapterText(record, "id");
    if (!id.isEmpty() && id != user->id) {
        qCCritical(lcWebAdapter) << "updateuserinfo-userid-changed-can-not-update-info";
        popTipDialogWithKey(QStringLiteral("updateuserinfowrong"), true, roomaccess::mainWindow());
        return;
    }
    const bool trusted = callerIsServiceHost();
    const auto copy = [&record](const char *key, QString &field) {
        const QString value = cefWebAdapterText(record, key);
        if (!value.isEmpty())
            field = value;
    };
    copy("avatar", user->avatar);
    copy("name", user->name);
    copy("mobile", user->mobile);
    if (trusted) {
        copy("type", user->type);
        copy("token", user->token);
    } else if (!cefWebAdapterText(record, "type").isEmpty()
               || !cefWebAdapterText(record, "token").isEmpty()) {
        qCWarning(lcWebAdapter) << "CefWebAdapter::updateuserinfo: role and token kept, the page of"
                                << callerOrigin().toString() << "is no service host";
    }
    context->updateAndSaveUserInfo();
}

void CefWebAdapter::closeWindow()
{
    // Deferred so that a page's call returns before its window goes.
    QTimer::singleShot(1, this, &CefWebAdapter::signal_closeWindow);
}

void CefWebAdapter::setPageGlobalCallback(QString callback)
{
    qCInfo(lcWebAdapter) << "CefWebAdapter::setPageGlobalCallback:" << callback;
    m_strPageCallback = callback;
    for (QString &script : m_cachedCmds) {
        script.replace(m_strCallbackReplacer, callback);
        if (m_pWebView)
            m_pWebView->executeJavaScript(script);
        qCInfo(lcWebAdapter).noquote()
                << "CefWebAdapter::excute cached JS cmd:" << maskCredentialsInText(script);
    }
}

QString CefWebAdapter::getOsVersion()
{
    qCInfo(lcWebAdapter) << "CefWebAdapter::getOsVersion";
    return SystemInfoManager::instance()->getOsVersion();
}

void CefWebAdapter::requestCenterWindow(QString type)
{
    emit signal_onRequestCenterWindow(type);
}

bool CefWebAdapter::openUrlByExternal(QString absoluteUrl)
{
    // Only web addresses: a page must not start programs or open local files.
    const QUrl url(absoluteUrl);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid()
                     && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    const bool opened = web && QDesktopServices::openUrl(url);
    if (!web)
        qCWarning(lcWebAdapter) << "CefWebAdapter::openUrlByExternal: not a web address, refused";
    qCInfo(lcWebAdapter) << "CefWebAdapter::openUrlByExternal result:"
                         << (opened ? "true" : "false");
    return opened;
}

void CefWebAdapter::retry()
{
    if (ignoreRedundantClick())
        return;
    qCInfo(lcWebAdapter) << "retry";
    emit signal_retry();
}

void CefWebAdapter::checkClientUpdate()
{
    qCInfo(lcWebAdapter) << "CefWebAdapter::checkClientUpdate()";
    UpdateManager::instance()->chechupdate();
}

void CefWebAdapter::setUpdateInfo(QString info)
{
    qCInfo(lcWebAdapter).noquote()
            << "CefWebAdapter::setUpdateInfo info" << maskCredentialsInText(info);
    if (ClientContext::clientContext)
        ClientContext::clientContext->localData.insert(QStringLiteral("update_info"), info);
    QTimer::singleShot(0, this, [info] { announceUpdateInfo(info, false); });
}

void CefWebAdapter::setUpdateInfoForMac(QString info)
{
    qCInfo(lcWebAdapter).noquote()
            << "CefWebAdapter::setUpdateInfoForMac info:" << maskCredentialsInText(info);
    announceUpdateInfo(info, true);
}

QString CefWebAdapter::getCurrentLanguage()
{
    qCInfo(lcWebAdapter) << "CefWebAdapter::getCurrentLanguage()";
    return ClientContext::clientContext ? ClientContext::clientContext->getLanguageValue()
                                        : QString();
}

bool CefWebAdapter::setCurrentLanguage(QString language)
{
    qCInfo(lcWebAdapter) << "CefWebAdapter::setCurrentLanguage:" << language;
    return ClientContext::clientContext && ClientContext::clientContext->setLanguage(language);
}

void CefWebAdapter::web_log(QString log)
{
    qCDebug(lcWebAdapter).noquote() << "CefWebAdapter::web_log:" << maskCredentialsInText(log);
}

void CefWebAdapter::moveWindow(int x, int y)
{
    qCInfo(lcWebAdapter) << "moveWindow" << x << y;
}

void CefWebAdapter::resizeWindow(int width, int height)
{
    if (width <= 0 || height <= 0) {
        qCWarning(lcWebAdapter) << "CefWebAdapter::resizeWindow: ignored the size" << width << "x"
                                << height;
        return;
    }
    emit signal_resizeWindow(width, height);
}

void CefWebAdapter::setNimboMsg(QString message)
{
    if (ClientContext::clientContext)
        ClientContext::clientContext->setNimboMsg(message);
}

QString CefWebAdapter::getNimboMsg()
{
    return ClientContext::clientContext ? ClientContext::clientContext->getNimboMsg() : QString();
}

void CefWebAdapter::pageTellReady()
{
    emit signal_onPageTellReady();
}
