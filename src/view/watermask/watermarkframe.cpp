#include "view/watermask/watermarkframe.h"

#include "adapter/channelmanager/urlgenerator.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "utils/utility.h"

#include <cefwebviewosr.h>

#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcWatermark, "classdesk.view.watermark")

const char kPageResource[] = ":/js/scripts/jspage/watermark.html";

} // namespace

WatermarkFrame::WatermarkFrame(QWidget *parent)
    : QFrame(parent)
{
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);"));
    const QString page = releaseWatermarkPage();
    if (!page.isEmpty())
        m_pageAddress = QUrl::fromLocalFile(page).toString();
    initWebView();
}

WatermarkFrame::~WatermarkFrame()
{
    qCInfo(lcWatermark) << "~WatermarkFrame";
}

QString WatermarkFrame::releaseWatermarkPage()
{
    const QString folder = UrlGenerator::getLocalDirPath();
    if (folder.isEmpty()) {
        qCWarning(lcWatermark) << "releaseWatermarkPage: no folder for the page";
        return {};
    }
    const QString path = folder + QLatin1String("/watermark.html");
    if (!releaseTextResourceFile(QLatin1String(kPageResource), path)) {
        qCWarning(lcWatermark) << "releaseWatermarkPage: the page could not be written";
        return {};
    }
    return path;
}

void WatermarkFrame::initWebView()
{
    m_webView = new CefWebViewOsr(this);
    SetTransparent(m_webView, true);
    m_webAdapter = new CefWebAdapter(m_webView, QStringLiteral("webAdapter")); // binds itself
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);
    connect(m_webAdapter,
            &CefWebAdapter::signal_loadFailed,
            this,
            qOverload<>(&WatermarkFrame::slot_loadFailed));
    connect(m_webAdapter,
            &CefWebAdapter::signal_loadSuccess,
            this,
            qOverload<>(&WatermarkFrame::slot_loadFinished));
    connect(m_webAdapter,
            &CefWebAdapter::signal_retry,
            this,
            &WatermarkFrame::slot_reload,
            Qt::QueuedConnection);
    connect(m_webView,
            &CefWebView::loadFinished,
            this,
            qOverload<bool>(&WatermarkFrame::slot_loadFinished));
}

void WatermarkFrame::setWatermark(const QString &text, int seconds)
{
    qCInfo(lcWatermark).noquote().nospace() << "setWatermark"
                                            << ",text=" << text << ",time" << seconds;
    // Without a page there is nothing to show, whatever the text.
    if (text.isEmpty() || m_pageAddress.isEmpty()) {
        hide();
        return;
    }
    const QString address = watermarkAddress(m_pageAddress, text, seconds);
    QTimer::singleShot(loadDelayMs, this, [this, address] {
        openUrl(address);
        show();
        lower();
    });
}

void WatermarkFrame::openUrl(const QString &url)
{
    qCInfo(lcWatermark).noquote() << "WatermarkFrame::openUrl:" << url;
    m_webView->load(url);
}

QString
WatermarkFrame::watermarkAddress(const QString &pageAddress, const QString &text, int seconds)
{
    return QStringLiteral("%1?watermark=%2&randomTime=%3")
            .arg(pageAddress, encodeUrl(text), QString::number(seconds));
}

void WatermarkFrame::slot_loadFailed()
{
    qCInfo(lcWatermark) << "slot_loadFailed";
}

void WatermarkFrame::slot_loadFinished()
{
    qCInfo(lcWatermark) << "slot_loadFinished";
}

void WatermarkFrame::slot_loadFinished(bool ok)
{
    qCInfo(lcWatermark).noquote() << "slot_loadFinished" << (ok ? "true" : "false");
}

void WatermarkFrame::slot_reload()
{
    qCInfo(lcWatermark) << "slot_reload";
    m_webAdapter->reload();
}
