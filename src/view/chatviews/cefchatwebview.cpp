#include "cefchatwebview.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/common/roomaccess.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QTimerEvent>

Q_LOGGING_CATEGORY(lcChatView, "classdesk.chat.view")

namespace {

constexpr int kEnterRoomDelayMs = 2000;
constexpr int kLogInDelayMs = 500;
constexpr int kCefChatWebViewCheckIntervalMs = 2000;
// A page that has not answered for this long (more than 30 whole seconds)
// is reloaded; checked every 2 s, a time-out is seen 31 to 33 s after the load.
constexpr int kPageAnswerMs = 31000;
constexpr int kReloadsPerAddress = 2;

bool webDebugAllowed()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return false;
    const QString environment = context->getParameter(QStringLiteral("evniornment"));
    return environment == QLatin1String("develop") || environment == QLatin1String("test")
           || context->getParameter(QStringLiteral("enableWebDebug")) == QLatin1String("true");
}

void reportKeyInfo(const QString &code, const QString &text)
{
    ReportCommonLog::keyInfo(QStringLiteral("common"), code, text);
}

} // namespace

CefChatWebView::CefChatWebView(QWidget *parent)
    : CefWebViewOsr(parent)
{
    setAcceptDrops(false);
    setAttribute(Qt::WA_MouseTracking);
    if (!webDebugAllowed())
        setContextMenuPolicy(Qt::NoContextMenu);

    // The bridge binds itself to this view.
    m_webAdapter = new CefChatWebAdapter(this, QStringLiteral("chatobj"));
    m_webAdapter->registerOnlineListCommunicatorJsApi();
    m_webAdapter->m_bShowRetry = true;
    m_webAdapter->m_bShowClose = false;
    // The error page's retry loads the chat page again.
    connect(m_webAdapter, &CefWebAdapter::signal_retry, this, [this] {
        if (!m_pageUrl.isEmpty())
            initPage(m_pageUrl);
    });

    const ClientContext *context = ClientContext::clientContext;
    if (context && context->currentUser && context->currentUser->isTeacher())
        connect(NotificationCenter::instance(),
                &NotificationCenter::signal_userStreamAuthorizationAccept,
                m_webAdapter,
                &CefChatWebAdapter::onAuthorizeAudioNotify);
    connect(this, &CefWebView::loadFinished, this, &CefChatWebView::pageLoadFinished);

    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_experienceLessonStatusChanged,
            this,
            [this](const ClassEntry *classEntry) {
                const ClientContext *current = ClientContext::clientContext;
                if (current && current->chatWebView == this)
                    experienceLessonStatusChanged(classEntry);
            });
}

CefChatWebView::~CefChatWebView()
{
    // The context keeps a plain pointer that the board and the web dialogs
    // read later: it must not outlive the view.
    if (ClientContext *context = ClientContext::clientContext;
        context && context->chatWebView == this)
        context->chatWebView = nullptr;
}

int CefChatWebView::scaledMs(int milliseconds) const
{
    return qMax(1, int(milliseconds * m_timeScale));
}

CefChatWebAdapter *CefChatWebView::getChatChannel() const
{
    return m_webAdapter;
}

QString CefChatWebView::wrapJsTrycatch(const QString &script, const QString &tag)
{
    return QStringLiteral("try{") + script
           + QStringLiteral("}catch(e){w.ENTRY.recordLogToFile('e','") + jsStringContent(tag)
           + QStringLiteral("');}");
}

void CefChatWebView::enterRoom(const QString &pageUrl)
{
    qCDebug(lcChatView) << "test:enterRoom";
    QTimer::singleShot(scaledMs(kEnterRoomDelayMs), this, [this, pageUrl] {
        if (m_reset)
            return;
        qCDebug(lcChatView) << "test:initPage";
        initPage(pageUrl);
    });
}

void CefChatWebView::initPage(const QString &pageUrl)
{
    if (isExperienceLesson()) {
        // The board itself reports the chat log-in: the page starts anew.
        m_reset = false;
        loadPage(pageUrl);
        return;
    }
    if (pageUrl.isEmpty()) {
        qCDebug(lcChatView) << "url is invalid.";
        popTipDialog(QStringLiteral("chat init failed,address is null"), true, this);
        return;
    }
    m_reset = false;
    startTimeoutCheckTimer();
    if (m_pageResponded) {
        // The page of an earlier class room is still alive in this view.
        qCDebug(lcChatView) << "chat:chat init direct login";
        m_pageUrl = pageUrl;
        logIn();
        return;
    }
    loadPage(pageUrl);
}

void CefChatWebView::loadPage(const QString &pageUrl)
{
    m_pageUrl = pageUrl;
    qCDebug(lcChatView).noquote() << "chat:chat load page:" + pageUrl;
    m_reloadCount = 0;
    load(pageUrl);
    m_loadStart = QDateTime::currentDateTime();
}

void CefChatWebView::logIn()
{
    if (!m_webAdapter) {
        qCCritical(lcChatView) << "chat:m_webAdapter is null";
        return;
    }
    QTimer::singleShot(scaledMs(kLogInDelayMs), this, [this] {
        if (m_webAdapter)
            m_webAdapter->StartLogIn(m_pageUrl);
    });
}

void CefChatWebView::logOut()
{
    if (m_pageResponded && m_webAdapter)
        m_webAdapter->logOut();
}

void CefChatWebView::reset()
{
    if (m_reset)
        return;
    qCDebug(lcChatView) << "chat:reset logout";
    resetInner();
    // The class room is left: its queued class-operation hints go with it.
    if (m_webAdapter)
        m_webAdapter->reset();
}

// Also the start of the https retry, which keeps the hints the bridge queued
// for the page it is still waiting for.
void CefChatWebView::resetInner()
{
    stopTimeOutCheckTimer();
    m_reset = true;
    m_reloadCount = 0;
    m_pageUrl.clear();
    logOut();
}

void CefChatWebView::startTimeoutCheckTimer()
{
    if (m_checkTimerId == 0)
        m_checkTimerId = startTimer(scaledMs(kCefChatWebViewCheckIntervalMs), Qt::CoarseTimer);
}

void CefChatWebView::stopTimeOutCheckTimer()
{
    if (m_checkTimerId != 0)
        killTimer(std::exchange(m_checkTimerId, 0));
    m_loadStart = QDateTime();
}

void CefChatWebView::initLoginInfo()
{
    m_reset = false;
}

void CefChatWebView::onPageResponse()
{
    m_pageResponded = true;
    stopTimeOutCheckTimer();
}

void CefChatWebView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_checkTimerId || m_checkTimerId == 0) {
        CefWebViewOsr::timerEvent(event);
        return;
    }
    if (m_reset) {
        qCDebug(lcChatView) << "chat:timerEvent already reset";
        stopTimeOutCheckTimer();
        return;
    }
    if (m_pageResponded) {
        stopTimeOutCheckTimer();
        return;
    }
    if (m_loadStart.isValid()
        && m_loadStart.msecsTo(QDateTime::currentDateTime()) >= scaledMs(kPageAnswerMs))
        timeOutCheckPageLoadResult();
}

void CefChatWebView::timeOutCheckPageLoadResult()
{
    if (m_pageResponded || m_pageUrl.isEmpty()) {
        stopTimeOutCheckTimer();
        return;
    }
    const int timeOuts = m_reloadCount++;
    if (timeOuts < kReloadsPerAddress) {
        stop();
        load(m_pageUrl);
        qCDebug(lcChatView) << "chat:reload chat page,time:" << m_reloadCount;
        m_loadStart = QDateTime::currentDateTime();
        reportKeyInfo(QStringLiteral("7"),
                      QStringLiteral("chat:reload chat page,time:%1").arg(m_reloadCount));
        return;
    }
    m_reloadCount = 0;
    stopTimeOutCheckTimer();
    if (m_httpsCount == 0) {
        reportKeyInfo(QStringLiteral("6"),
                      QStringLiteral("chat-page-load-failed,now try https:")
                              + encodeUrl(m_pageUrl));
        reTryHttpsConnect();
        m_httpsCount = 1;
        return;
    }
    m_httpsCount = 0;
    ReportCommonLog::error(QStringLiteral("common"),
                           QStringLiteral("6"),
                           QStringLiteral("chat-page-load-failed-final:") + encodeUrl(m_pageUrl),
                           QString());
}

void CefChatWebView::reTryHttpsConnect()
{
    reportKeyInfo(QStringLiteral("16"), QStringLiteral("chat use https page"));
    QString address = m_pageUrl;
    if (!address.contains(QLatin1String("https")))
        address.replace(QLatin1String("http"), QLatin1String("https"));
    resetInner();
    initPage(address);
}

void CefChatWebView::pageLoadFinished(bool ok)
{
    if (m_reset)
        return;
    if (!ok) {
        // The bridge shows its error page; the watch reloads at its time-out.
        reportKeyInfo(QStringLiteral("6"),
                      QStringLiteral("chat-page-load-failed,webview ret not ok"));
        return;
    }
    qCDebug(lcChatView) << "chat:pageLoadFinished ok";
    logIn();
    if (m_webAdapter)
        m_webAdapter->onSendUnreadMessage(0, isVisible());
    tellDisplayImage();
}

void CefChatWebView::tellDisplayImage()
{
    const QWidget *window = roomaccess::mainWindow();
    const bool shared = window && roomaccess::isScreenShared();
    executeJavaScript(QStringLiteral("CHAT.isDisplayImage(%1)").arg(shared ? 0 : 1));
}

void CefChatWebView::showEvent(QShowEvent *event)
{
    if (roomaccess::mainWindow())
        tellDisplayImage();
    CefWebViewOsr::showEvent(event);
}

void CefChatWebView::experienceLessonStatusChanged(const ClassEntry *classEntry)
{
    if (!classEntry)
        return;
    if (classEntry->status == kClassOngoing)
        executeJavaScript(
                QStringLiteral(
                        "CHATDIS.initDisplay();CHATDIS.disClassStatusHint('start', %1+'000');")
                        .arg(classEntry->startTime.toSecsSinceEpoch()));
    else if (classEntry->status == kClassFinished)
        executeJavaScript(
                QStringLiteral("CHATDIS.initDisplay();CHATDIS.disClassStatusHint('end', %1+'000');")
                        .arg(classEntry->endTime.toSecsSinceEpoch()));
}

void CefChatWebView::appendText(QString msg)
{
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    const QString script = QStringLiteral("CHAT.username=\"%1\";CHAT.avatar=\"%2\";"
                                          "CHATDIS.addSendMsgDisplayItemWhenSend(\"%3\");")
                                   .arg(jsStringContent(user ? user->name : QString()),
                                        jsStringContent(user ? user->avatar : QString()),
                                        jsStringContent(msg));
    executeJavaScript(wrapJsTrycatch(script, QStringLiteral("appendText failed")));
}
