#include "cefwebadapter.h"

#include "view/common/uisettings.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcWebAdapter, "classdesk.webadapter")

namespace {

const char kFailurePage[]
        = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
          "body{margin:0;height:100vh;display:flex;flex-direction:column;align-items:center;"
          "justify-content:center;font-family:sans-serif;font-size:14px;color:#666;"
          "background:#fff}"
          "button{margin:8px;padding:6px 20px;border:none;border-radius:4px;background:#3d8bff;"
          "color:#fff;font-size:14px;cursor:pointer}"
          "</style></head><body><p>%1</p><div>%2%3</div><script>%4</script></body></html>";
const char kFailureButton[] = "<button id=\"%1\">%2</button>";
const char kFailureScript[] = "function bind(id, call) {"
                              " var button = document.getElementById(id);"
                              " if (button) button.onclick = function () { window.%1[call](); };"
                              "}"
                              "bind('close', 'closeWindow'); bind('retry', 'retry');";

// The name is written into the failure page's script, so only a plain
// identifier is accepted.
bool isScriptIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return identifier.match(name).hasMatch();
}

QString failureButton(const QString &id, const QString &captionKey)
{
    return QString::fromLatin1(kFailureButton)
            .arg(id, UISettings::soleInstance()->getString(captionKey).toHtmlEscaped());
}

} // namespace

CefWebAdapter::CefWebAdapter(CefWebView *view, const QString &jsObjectName)
    : CefApiAdapter(view)
    , m_view(view)
{
    m_loadTimer.setSingleShot(true);
    m_loadTimer.setInterval(0);
    connect(&m_loadTimer, &QTimer::timeout, this, &CefWebAdapter::onLoadTimedOut);
    if (!view) {
        qCWarning(lcWebAdapter)
                << "CefWebAdapter: no browser view to bind to, the bridge stays idle";
        return;
    }
    connect(view, &CefWebView::loadFinished, this, &CefWebAdapter::onLoadFinished);
    connect(view, &CefWebView::closeWindow, this, &CefWebAdapter::closeWindow);
    view->setup(this);
    if (isScriptIdentifier(jsObjectName))
        RegisterJsObject(jsObjectName);
    else
        qCWarning(lcWebAdapter) << "CefWebAdapter: page object name" << jsObjectName
                                << "is no script identifier, nothing registered";
}

void CefWebAdapter::load(const QString &url)
{
    if (!m_view) {
        qCWarning(lcWebAdapter) << "CefWebAdapter::load: no browser view, nothing loaded";
        return;
    }
    m_url = url;
    m_showingFailurePage = false;
    m_view->load(url);
    if (m_loadTimer.interval() > 0)
        m_loadTimer.start();
}

void CefWebAdapter::reload()
{
    if (m_url.isEmpty()) {
        qCWarning(lcWebAdapter) << "CefWebAdapter::reload: nothing was loaded yet";
        return;
    }
    load(m_url);
}

void CefWebAdapter::eval(const QString &script)
{
    if (m_view)
        m_view->executeJavaScript(script);
}

void CefWebAdapter::closeWindow()
{
    // Deferred so that a page's call returns before its window goes.
    QTimer::singleShot(1, this, &CefWebAdapter::signal_closeWindow);
}

void CefWebAdapter::retry()
{
    if (m_sinceRetry.isValid() && m_sinceRetry.elapsed() < m_retryIntervalMs) {
        qCInfo(lcWebAdapter) << "can not retry";
        return;
    }
    m_sinceRetry.start();
    emit signal_retry();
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

void CefWebAdapter::centerWindow()
{
    emit signal_centerWindow();
}

void CefWebAdapter::pageReady()
{
    emit signal_pageReady();
}

void CefWebAdapter::onLoadFinished(bool ok)
{
    if (m_showingFailurePage)
        return;
    m_loadTimer.stop();
    if (ok)
        emit signal_loadSuccess();
    else
        failLoad();
}

void CefWebAdapter::onLoadTimedOut()
{
    qCWarning(lcWebAdapter) << "CefWebAdapter: the page did not load within"
                            << m_loadTimer.interval() << "ms";
    if (m_view)
        m_view->stop();
    failLoad();
}

void CefWebAdapter::failLoad()
{
    emit signal_loadFailed();
    showFailurePage();
}

void CefWebAdapter::showFailurePage()
{
    if (!m_view)
        return;
    m_showingFailurePage = true;
    m_view->load(QStringLiteral("data:text/html;base64,")
                 + QString::fromLatin1(failurePageHtml().toUtf8().toBase64()));
}

QString CefWebAdapter::failurePageHtml() const
{
    UISettings *texts = UISettings::soleInstance();
    const QString message
            = texts->getString(m_showRetryButton ? QStringLiteral("web_loadfailed")
                                                 : QStringLiteral("web_loadfailed_no_button"));
    const QString close = m_showCloseButton ? failureButton(QStringLiteral("close"),
                                                            QStringLiteral("errorPageCloseCaption"))
                                            : QString();
    const QString retry = m_showRetryButton ? failureButton(QStringLiteral("retry"),
                                                            QStringLiteral("errorPageRetryCaption"))
                                            : QString();
    const QString script = jsObjectName().isEmpty()
                                   ? QString()
                                   : QString::fromLatin1(kFailureScript).arg(jsObjectName());
    return QString::fromLatin1(kFailurePage).arg(message.toHtmlEscaped(), close, retry, script);
}
