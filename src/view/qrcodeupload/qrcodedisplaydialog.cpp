#include "qrcodedisplaydialog.h"

#include "clientcontext.h"
#include "modules/cef-web-adapter/cef_qrcode_web_adapter.h"
#include "notificationcenter.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"

#include <cefwebviewosr.h>

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QVBoxLayout>
#include <QtMath>

Q_LOGGING_CATEGORY(lcQrCodeUpload, "classdesk.view.qrcodeupload")

namespace {

const int kQRCodeDisplayDialogWidth = 230;
const int kQRCodeDisplayDialogHeight = 298;
const int kContentMargin = 12;

} // namespace

QRCodeDisplayDialog::QRCodeDisplayDialog(QWidget *parent)
    : BaseDragFrame(parent)
{
    // Closed before it was ever shown, it goes all the same.
    setAttribute(Qt::WA_DeleteOnClose);
}

void QRCodeDisplayDialog::loadPage(const QString &provider)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return;
    QString url = context->getParameter(QStringLiteral("picQRCodeUrl"));
    if (!toolAddressConfigured(url, QStringLiteral("picQRCodeUrl")))
        return;
    if (!context->currentClass || !context->currentUser) {
        qCInfo(lcQrCodeUpload).noquote()
                << "QRCodeDisplayDialog::loadPage: no page, user or class, provider:" << provider;
        return;
    }
    m_provider = provider;
    const bool english = context->getLanguage() == QLatin1String("en");
    url += QStringLiteral("?lang=%1").arg(english ? QStringLiteral("en") : QStringLiteral("zh"));
    m_url = url;
    qCInfo(lcQrCodeUpload).noquote()
            << "QRCodeDisplayDialog::loadPage:" << url << ",provider:" << provider;
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_scanUploadSuccess,
            this,
            &QRCodeDisplayDialog::slot_onUploadSuccess,
            Qt::QueuedConnection);

    setCenterWidget(roomaccess::contentFrame());
    setHasCloseButton(true);
    setFrameSize(kQRCodeDisplayDialogWidth, kQRCodeDisplayDialogHeight);
    setupView();
    showCloseBtn(true);
    m_webAdapter->load(m_url);
    showFrame();
}

void QRCodeDisplayDialog::setSelfDefineLayout(QFrame *content)
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(kContentMargin, kContentMargin, kContentMargin, kContentMargin);
    layout->setSpacing(0);
    m_webView = new CefWebViewOsr(this);
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_webView);
    // The bridge binds itself to the view as it is made.
    initViewResetWebadapter();
    // The browser's finished close completes the refused close of the frame.
    connect(m_webView,
            &CefWebView::closeWindow,
            this,
            &QRCodeDisplayDialog::slot_onWindowCloseRequested);
}

void QRCodeDisplayDialog::initViewResetWebadapter()
{
    qCInfo(lcQrCodeUpload) << "QRCodeDisplayDialog::initViewResetWebadapter";
    m_webAdapter = new CefQRCodeWebadapter(m_webView, QStringLiteral("webAdapter"));
    m_webAdapter->setProvider(m_provider);
    m_webAdapter->m_nTimeOutSeconds = pageLoadTimeOutSeconds;
    m_webAdapter->m_bShowRetry = true;
    m_webAdapter->m_bShowClose = false;
    connect(m_webAdapter, &CefWebAdapter::signal_closeWindow, this, &QWidget::close);
    connect(m_webAdapter, &CefWebAdapter::signal_retry, this, &QRCodeDisplayDialog::reload);
    connect(m_webAdapter,
            &CefWebAdapter::signal_onRequestCenterWindow,
            this,
            &QRCodeDisplayDialog::slot_onRequestCenterWindow);
}

void QRCodeDisplayDialog::slot_onUploadSuccess(QString provider)
{
    qCInfo(lcQrCodeUpload).noquote() << "QRCodeDisplayDialog::slot_onUploadSuccess:" << provider;
    if (provider == m_provider)
        closeFrame();
}

void QRCodeDisplayDialog::slot_onWindowCloseRequested()
{
    qCInfo(lcQrCodeUpload) << "QRCodeDisplayDialog::slot_onWindowCloseRequested";
    closeFrame();
}

void QRCodeDisplayDialog::slot_onRequestCenterWindow(const QString &where)
{
    qCInfo(lcQrCodeUpload).noquote() << "QRCodeDisplayDialog::slot_onRequestCenterWindow:" << where;
    if (where == QLatin1String("screen")) {
        UiHelper::centerWindow(this, roomaccess::mainWindow());
        return;
    }
    if (where != QLatin1String("content"))
        return;
    const QWidget *content = roomaccess::contentFrame();
    if (!content)
        return;
    // A dialog larger than the content still centres: the halves are floors.
    const QPoint origin = content->mapToGlobal(QPoint(0, 0));
    move(origin.x() + qFloor((content->width() - width()) / 2.0),
         origin.y() + qFloor((content->height() - height()) / 2.0));
}

void QRCodeDisplayDialog::reload()
{
    if (m_webAdapter)
        m_webAdapter->load(m_url);
}

void QRCodeDisplayDialog::closeEvent(QCloseEvent *event)
{
    qCInfo(lcQrCodeUpload) << "QRCodeDisplayDialog::closeEvent";
    if (m_webView && !m_webView->is_closing()) {
        event->ignore();
        m_webView->close();
        return;
    }
    BaseDragFrame::closeEvent(event);
}
