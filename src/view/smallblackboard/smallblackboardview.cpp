#include "smallblackboardview.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/viewlayercontroller.h"
#include "smallblackboardwebadapter.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/mac/machelper.h"
#include "utils/utility.h"
#include "view/nimboworkbench/workbenchstylewindow.h"

#include <cefwebview.h>

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSmallBlackBoardView, "classdesk.view.smallblackboardview")

smallblackBoardView::smallblackBoardView(QWidget *parent)
    : QFrame(parent)
{
    machelper::setWindowFrameless(this, true);
    ViewLayerController::setWindowLayerForMac(this, 6);
    setObjectName(QStringLiteral("ShowCefView"));
    setMinimumSize(1080, 650);
    setStyleSheet(QStringLiteral("#ShowCefView{background-color:#EBEDF0;};"));
    setAttribute(Qt::WA_DeleteOnClose);
    initView();
}

smallblackBoardView::~smallblackBoardView()
{
    qCDebug(lcSmallBlackBoardView) << "~smallblackBoardView";
}

void smallblackBoardView::initView()
{
    connect(this, &smallblackBoardView::signal_closethis, this, &smallblackBoardView::CloseWindow);
    qCDebug(lcSmallBlackBoardView) << "initView";
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    m_webView = new CefWebView(this);
    m_adapter = new smallblackBoardWebAdapter(m_webView);
    m_adapter->m_bShowRetry = true;
    connect(m_adapter, &CefWebAdapter::signal_closeWindow, this, &smallblackBoardView::CloseWindow);
    connect(m_adapter,
            &smallblackBoardWebAdapter::signal_minWindow,
            this,
            &smallblackBoardView::slot_minClicked,
            Qt::QueuedConnection);
    column->addWidget(m_webView);
    column->setContentsMargins(1, 1, 1, 1);
}

void smallblackBoardView::showView(QString arg)
{
    const QString decoded = decodeUrl(arg);
    qCDebug(lcSmallBlackBoardView).noquote() << "showView" << maskCredentialsInText(arg);
    qCDebug(lcSmallBlackBoardView).noquote() << "showView" << maskCredentialsInText(decoded);
    Json request(decoded);
    showFullScreen();
    m_adapter->setCoursewareUrl(request.getString(QStringLiteral("coursewareUrl")));
    QString url = request.getString(QStringLiteral("url"));
    if (url.isEmpty()) {
        qCDebug(lcSmallBlackBoardView) << "showView"
                                       << "url is null";
        Q_EMIT signal_closethis();
        return;
    }
    if (appcontext::interfaceInEnglish())
        url += QLatin1String("?lang=en&");
    openUrl(url);
    show();
}

void smallblackBoardView::openUrl(const QString &url)
{
    qCDebug(lcSmallBlackBoardView).noquote() << "openUrl" << maskCredentialsInText(url);
    m_webView->load(url);
}

void smallblackBoardView::onCloseWindow()
{
    Q_EMIT signal_closethis();
}

void smallblackBoardView::CloseWindow()
{
    qCDebug(lcSmallBlackBoardView) << "CloseWindow";
    if (isFullScreen())
        machelper::closeWindow(this);
    // The slot returns before the window goes.
    QTimer::singleShot(1, this, &QWidget::close);
}

void smallblackBoardView::slot_maxClicked()
{
    showMaximized();
}

void smallblackBoardView::slot_minClicked()
{
    machelper::minimizeWindow(this);
}

void smallblackBoardView::paintEvent(QPaintEvent *event)
{
    WorkbenchStyleWindow::paintStyledBackground(this);
    QFrame::paintEvent(event);
}

void smallblackBoardView::closeEvent(QCloseEvent *event)
{
    qCDebug(lcSmallBlackBoardView) << "smallblackBoardOnlineView::closeEvent";
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    Q_EMIT signal_deleteThis(this);
    // The view reports its own close when it completes; the window is gone
    // by then.
    disconnect(
            m_adapter, &CefWebAdapter::signal_closeWindow, this, &smallblackBoardView::CloseWindow);
    m_webView->close();
    event->accept();
    qCDebug(lcSmallBlackBoardView) << "smallblackBoardOnlineView::closeEvent end";
}
