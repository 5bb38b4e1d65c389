#include "cefwebview.h"

#include "pagebridge.h"
#include "webrendering.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcWebView, "classdesk.webpane.view")

namespace {

const QString kBridgeScriptName = QStringLiteral("classdesk-bridge");
const QString kTitleBarScriptName = QStringLiteral("classdesk-title-bar");

// The browser shows a page's address as its title until the document names
// one; that is no title of the page's own.
bool isAddressForTitle(const QString &title, const QUrl &url)
{
    const QString withoutScheme = url.toString(QUrl::RemoveScheme);
    return title == url.toString()
           || (withoutScheme.startsWith(QLatin1String("//")) && title == withoutScheme.mid(2));
}

void replaceScript(QWebEngineScriptCollection &scripts,
                   const QString &name,
                   const QString &source,
                   QWebEngineScript::InjectionPoint when,
                   bool inSubFrames)
{
    const QList<QWebEngineScript> old = scripts.findScripts(name);
    for (const QWebEngineScript &script : old)
        scripts.remove(script);
    if (source.isEmpty())
        return;
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(when);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(inSubFrames);
    scripts.insert(script);
}

// The views that hold a page.
QList<const CefWebView *> &viewsWithPages()
{
    static QList<const CefWebView *> views;
    return views;
}

} // namespace

// Hands the page's bridge calls to the view's PageBridge and keeps the
// page's console, which may carry tokens, out of the log.
class CefWebView::Page : public QWebEnginePage
{
public:
    Page(PageBridge *bridge, QObject *parent)
        : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent)
        , m_bridge(bridge)
    {}

protected:
    bool javaScriptPrompt(const QUrl &securityOrigin,
                          const QString &message,
                          const QString &defaultValue,
                          QString *result) override
    {
        switch (m_bridge->handlePrompt(securityOrigin, url(), message, defaultValue, result)) {
        case PageBridge::Outcome::NotOurs:
            break;
        case PageBridge::Outcome::Answered:
            return true;
        case PageBridge::Outcome::Refused:
            return false;
        }
        return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel,
                                  const QString &,
                                  int,
                                  const QString &) override
    {}

private:
    PageBridge *m_bridge;
};

CefWebView::CefWebView(QWidget *parent)
    : QWidget(parent)
    , m_bridge(new PageBridge(this))
{}

CefWebView::~CefWebView()
{
    // The page answers its waiting scripts with nothing as it goes: those
    // answers are not the scripts' values, so they must not reach the bridge.
    m_adapter = nullptr;
    if (m_browser)
        viewsWithPages().removeOne(this);
    delete m_browser;
}

QStringList CefWebView::windowsWithPages()
{
    QStringList windows;
    for (const CefWebView *view : viewsWithPages())
        windows.append(QString::fromLatin1(view->window()->metaObject()->className()));
    return windows;
}

void CefWebView::setup(CefApiAdapter *adapter)
{
    if (m_adapter == adapter)
        return;
    if (m_adapter)
        disconnect(m_adapter, nullptr, this, nullptr);
    m_adapter = adapter;
    m_bridge->setAdapter(adapter);
    if (adapter) {
        adapter->setParent(this);
        connect(adapter,
                &CefApiAdapter::pageInterfaceChanged,
                this,
                &CefWebView::installBridgeScript);
    }
    installBridgeScript();
}

void CefWebView::createBrowser()
{
    if (m_browser)
        return;
    WebRendering::choose();
    m_browser = new QWebEngineView(this);
    viewsWithPages().append(this);
    m_page = new Page(m_bridge, m_browser);
    m_browser->setPage(m_page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);

    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        m_pageLoaded = false;
        emit loadStarted();
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        emit urlChanged(url.toString());
    });
    connect(m_page, &QWebEnginePage::loadProgress, this, &CefWebView::loadProgress);
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        if (!isAddressForTitle(title, m_page->url()))
            emit titleChanged(title);
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_pageLoaded = ok;
        emit loadFinished(ok);
        // After the turn, so that what the load's listeners asked of the
        // page reaches it first.
        if (ok && m_releaseUntilShown)
            QTimer::singleShot(0, this, &CefWebView::releaseIfUnseen);
    });
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &CefWebView::close);
    connect(m_page, &QWebEnginePage::contentsSizeChanged, this, &CefWebView::applyAutoResize);
    connect(m_page, &QWebEnginePage::pdfPrintingFinished, this, &CefWebView::onPdfPrinted);
    connect(m_page,
            &QWebEnginePage::renderProcessTerminated,
            this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                qCWarning(lcWebView) << "CefWebView: the page's process ended, status" << status
                                     << "code" << exitCode;
                m_bridge->dropPendingCalls();
                emit loadFinished(false);
            });

    applyBackground();
    installBridgeScript();
    installTitleBarScript();
}

void CefWebView::load(const QString &url)
{
    if (m_closing) {
        qCWarning(lcWebView) << "CefWebView::load: the view is closing, nothing loaded";
        return;
    }
    if (url.isEmpty()) {
        qCWarning(lcWebView) << "CefWebView::load: no address, nothing loaded";
        return;
    }
    createBrowser();
    m_page->load(QUrl(url));
}

void CefWebView::loadString(const QString &html, const QString &url)
{
    if (m_closing) {
        qCWarning(lcWebView) << "CefWebView::loadString: the view is closing, nothing loaded";
        return;
    }
    createBrowser();
    m_page->setHtml(html, QUrl(url));
}

void CefWebView::executeJavaScript(const QString &script)
{
    if (isPageReleased()) {
        qCDebug(lcWebView) << "CefWebView::executeJavaScript: the page is released, dropped";
        return;
    }
    if (m_page)
        m_page->runJavaScript(script);
}

void CefWebView::eval(const QString &script)
{
    executeJavaScript(script);
}

uint32_t CefWebView::evalAsync(const QString &script)
{
    if (!m_page || !m_adapter)
        return 0;
    if (++m_lastRequestId == 0)
        ++m_lastRequestId;
    const uint32_t id = m_lastRequestId;
    QPointer<CefWebView> view(this);
    QPointer<CefApiAdapter> adapter(m_adapter);
    const auto answer = [view, adapter, id](const QVariant &value) {
        if (view && view->m_adapter == adapter && adapter)
            adapter->OnResponse(id, value);
    };
    if (isPageReleased()) {
        qCDebug(lcWebView) << "CefWebView::evalAsync: the page is released, answered null";
        QTimer::singleShot(0, this, [answer] { answer(QVariant()); });
        return id;
    }
    m_page->runJavaScript(script, answer);
    return id;
}

void CefWebView::stop()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Stop);
}

QString CefWebView::url() const
{
    return m_page ? m_page->url().toString() : QString();
}

void CefWebView::reload()
{
    // A released page loads again as it becomes active.
    if (isPageReleased())
        m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    else if (m_page)
        m_page->triggerAction(QWebEnginePage::Reload);
}

void CefWebView::releaseUntilShown()
{
    if (isVisible())
        return;
    m_releaseUntilShown = true;
    releaseIfUnseen();
}

bool CefWebView::isPageReleased() const
{
    return m_page && m_page->lifecycleState() == QWebEnginePage::LifecycleState::Discarded;
}

void CefWebView::releaseIfUnseen()
{
    if (!m_releaseUntilShown || !m_page || !m_pageLoaded || m_closing || isVisible()
        || isPageReleased())
        return;
    qCInfo(lcWebView) << "CefWebView: a page nobody sees lets its renderer go";
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
}

void CefWebView::showEvent(QShowEvent *event)
{
    // The browser makes a released page active, and loads it, as it shows.
    m_releaseUntilShown = false;
    QWidget::showEvent(event);
}

void CefWebView::setAutoResizeEnabled(bool enabled, const QSize &minimum, const QSize &maximum)
{
    m_autoResize = enabled;
    m_autoResizeMinimum = minimum;
    m_autoResizeMaximum = maximum;
    applyAutoResize();
}

void CefWebView::applyAutoResize()
{
    if (!m_autoResize || !m_page)
        return;
    QSize size = m_page->contentsSize().toSize();
    if (size.isEmpty())
        return;
    size = size.expandedTo(m_autoResizeMinimum);
    if (m_autoResizeMaximum.isValid() && !m_autoResizeMaximum.isEmpty())
        size = size.boundedTo(m_autoResizeMaximum);
    if (size == this->size())
        return;
    resize(size);
    emit sizeChanged(size);
}

void CefWebView::printToPDF(const QString &filePath)
{
    printToPDF(filePath, 0, 0, PdfPrintCallback(), nullptr);
}

void CefWebView::printToPDF(const QString &filePath,
                            int width,
                            int height,
                            PdfPrintCallback callback,
                            QPointer<QObject> receiver)
{
    // The picture is the page as it stands now; the file comes in its turn.
    const QImage image = m_page && callback ? grab().toImage() : QImage();
    m_pdfPrintJobs.append({filePath, width, height, image, std::move(callback), receiver});
    if (m_pdfPrintJobs.size() == 1)
        startPdfPrint();
}

void CefWebView::startPdfPrint()
{
    const PdfPrintJob &job = m_pdfPrintJobs.constFirst();
    if (!m_page) {
        qCWarning(lcWebView) << "CefWebView::printToPDF: no page to print";
        QTimer::singleShot(0, this, [this, path = job.filePath] { onPdfPrinted(path, false); });
        return;
    }
    if (job.width <= 0 || job.height <= 0) {
        m_page->printToPdf(job.filePath);
        return;
    }
    // One page the size of the content, in points at the screen's 96 pixels
    // an inch; a page size is given upright, the orientation turns it.
    constexpr qreal kPointsPerPixel = 72.0 / 96.0;
    const bool wide = job.width > job.height;
    const QSizeF upright(qMin(job.width, job.height) * kPointsPerPixel,
                         qMax(job.width, job.height) * kPointsPerPixel);
    const QPageLayout layout(QPageSize(upright, QPageSize::Point, QString(), QPageSize::ExactMatch),
                             wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF());
    m_page->printToPdf(job.filePath, layout);
}

void CefWebView::onPdfPrinted(const QString &filePath, bool ok)
{
    emit pdfPrinted(filePath, ok);
    // The browser prints one page at a time: the end is the first job's.
    if (!m_pdfPrintJobs.isEmpty()) {
        const PdfPrintJob done = m_pdfPrintJobs.takeFirst();
        if (done.callback)
            done.callback(done.image, ok && !done.image.isNull(), done.receiver);
    }
    emit pdfPrintFinished();
    if (!m_pdfPrintJobs.isEmpty())
        startPdfPrint();
}

void CefWebView::clickPos(int x, int y)
{
    // The page is drawn by a child that takes the input meant for it.
    QWidget *target = m_browser ? m_browser->focusProxy() : nullptr;
    if (!target) {
        qCWarning(lcWebView) << "CefWebView::clickPos: no page shown, no click";
        return;
    }
    const QPoint local = target->mapFrom(this, QPoint(x, y));
    const QPoint global = target->mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress,
                      local,
                      global,
                      Qt::LeftButton,
                      Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease,
                        local,
                        global,
                        Qt::LeftButton,
                        Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

void CefWebView::set_inject_title_bar(bool inject, const std::string &script)
{
    m_injectTitleBar = inject;
    m_titleBarScript = script;
    installTitleBarScript();
}

void CefWebView::setTransparent(bool transparent)
{
    m_transparent = transparent;
    applyBackground();
}

void CefWebView::applyBackground()
{
    if (m_page)
        m_page->setBackgroundColor(m_transparent ? QColor(Qt::transparent) : QColor(Qt::white));
}

void CefWebView::installBridgeScript()
{
    if (!m_page)
        return;
    const QString source = m_adapter ? m_bridge->script() : QString();
    replaceScript(
            m_page->scripts(), kBridgeScriptName, source, QWebEngineScript::DocumentCreation, true);
    // The document already shown gets objects registered after it began.
    if (!source.isEmpty() && !m_page->url().isEmpty())
        m_page->runJavaScript(source);
}

void CefWebView::installTitleBarScript()
{
    if (!m_page)
        return;
    replaceScript(m_page->scripts(),
                  kTitleBarScriptName,
                  m_injectTitleBar ? QString::fromStdString(m_titleBarScript) : QString(),
                  QWebEngineScript::DocumentReady,
                  false);
}

void CefWebView::close()
{
    if (m_closing)
        return;
    m_closing = true;
    m_bridge->dropPendingCalls();
    QTimer::singleShot(0, this, &CefWebView::completeClose);
}

void CefWebView::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        event->ignore();
        close();
        return;
    }
    QWidget::closeEvent(event);
}

void CefWebView::completeClose()
{
    QWidget::close();
    emit closeWindow();
}

void SetTransparent(QWidget *view, bool transparent)
{
    if (auto *browserView = qobject_cast<CefWebView *>(view))
        browserView->setTransparent(transparent);
    else
        qCWarning(lcWebView) << "SetTransparent: not a browser view, left alone";
}
