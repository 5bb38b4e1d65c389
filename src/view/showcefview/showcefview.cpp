#include "showcefview.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "showcefviewadapter.h"
#include "showcefviewdragbar.h"
#include "showcefviewmanager.h"
#include "showcefviewmask.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/mac/machelper.h"
#include "utils/utility.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/uisettings.h"
#include "view/headview/dragedgebase.h"
#include "view/nimboworkbench/workbenchstylewindow.h"

#include <cefwebview.h>

#include <QCloseEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcShowCefView, "classdesk.view.showcefview")

namespace {

const QSize kShowCefViewWindowSize(1080, 650);
const int kDragBarHeight = 46;
const int kMaskSeconds = 2;

} // namespace

ShowCefView::ShowCefView(QWidget *parent)
    : QFrame(parent)
{
    machelper::setWindowFrameless(this, true);
    setObjectName(QStringLiteral("ShowCefView"));
    setMinimumSize(kShowCefViewWindowSize);
    setWindowTitle(uiText(QStringLiteral("ShowCefView_title")));
    setStyleSheet(QStringLiteral("#ShowCefView{background-color:#EBEDF0;};"));
    setAttribute(Qt::WA_DeleteOnClose);
    initView();
    m_edgeResizer = new DragEdgeBase(this);
}

void ShowCefView::initView()
{
    qCDebug(lcShowCefView) << "initView";
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    m_webView = new CefWebView(this);
    m_adapter = new ShowCefViewAdapter(m_webView);
    m_adapter->m_bShowRetry = true;
    connect(m_webView, &CefWebView::closeWindow, this, &ShowCefView::CloseWindow);
    connect(m_webView, &CefWebView::titleChanged, this, &ShowCefView::slot_titleChanged);
    connect(m_adapter,
            &CefWebAdapter::signal_resizeWindow,
            this,
            &ShowCefView::resizeWindow,
            Qt::QueuedConnection);

    m_dragBar = new ShowCefViewDragBar(this);
    m_dragBar->iniUi();
    m_dragBar->setObjectName(QStringLiteral("ShowCefViewDragBar"));
    m_dragBar->setFixedHeight(kDragBarHeight);
    m_dragBar->titleLabel()->setText(uiText(QStringLiteral("maintitle")));
    WorkbenchStyleWindow::connectTitleStrip(m_dragBar, this);

    auto *barRow = new QHBoxLayout;
    barRow->addWidget(m_dragBar);
    column->addLayout(barRow);
    column->addWidget(m_webView);
    column->setContentsMargins(1, 1, 1, 1);
}

void ShowCefView::showView(QString info)
{
    const QString decoded = decodeUrl(info);
    qCDebug(lcShowCefView).noquote() << "showView" << maskCredentialsInText(info);
    qCDebug(lcShowCefView).noquote() << "showView" << maskCredentialsInText(decoded);
    Json request(decoded);
    m_url = request.getString(QStringLiteral("url"));
    const QString fullScreen = request.getObjectAsString(QStringLiteral("fullscreen"));
    const QString loadingTime = request.getObjectAsString(QStringLiteral("loadingTime"));
    qCDebug(lcShowCefView).noquote()
            << "strtime=" + loadingTime << "   showfullscreen= " + fullScreen;
    setTitle(request.getString(QStringLiteral("title")));
    resize(kShowCefViewWindowSize);

    QString address = m_url;
    if (appcontext::interfaceInEnglish())
        address += QLatin1String("?lang=en&");
    UiHelper::centerWindow(this);
    if (fullScreen == QLatin1String("1")) {
        m_dragBar->setResetbtnVisble(true);
        m_edgeResizer->setCanDrageEdge(false);
        showMaximized();
    }
    openUrl(address);
    show();
    if (loadingTime == QLatin1String("true"))
        showLoadingMask();
}

void ShowCefView::showLoadingMask()
{
    if (!m_mask)
        m_mask = new ShowCefViewMask(this);
    placeMask();
    m_mask->setShowTime(kMaskSeconds);
    m_mask->show();
}

void ShowCefView::placeMask()
{
    if (!m_mask)
        return;
    m_mask->move(m_webView->mapToGlobal(QPoint(0, 0)));
    m_mask->resize(m_webView->size());
}

void ShowCefView::setTitle(QString title)
{
    if (!m_title.isEmpty() || title.isEmpty())
        return;
    m_dragBar->titleLabel()->setText(title);
    m_title = title;
}

void ShowCefView::openUrl(const QString &url)
{
    qCDebug(lcShowCefView).noquote() << "openUrl" << maskCredentialsInText(url);
    if (url.isEmpty()) {
        qCWarning(lcShowCefView) << "openUrl"
                                 << "url error , drop";
        return;
    }
    m_webView->load(url);
}

void ShowCefView::CloseWindow()
{
    qCDebug(lcShowCefView) << "CloseWindow";
    QTimer::singleShot(1, this, &QWidget::close);
}

void ShowCefView::slot_titleChanged(QString title)
{
    qCDebug(lcShowCefView).noquote() << "fun="
                                     << "slot_titleChanged" << title;
    setTitle(title);
}

void ShowCefView::resizeWindow(int width, int height)
{
    qCDebug(lcShowCefView) << "ShowCefView::resizeWindow" << width << height;
    setFixedSize(width, height);
}

void ShowCefView::slot_maxClicked()
{
    WorkbenchStyleWindow::maximize(this, m_edgeResizer);
}

void ShowCefView::slot_minClicked()
{
    machelper::minimizeWindow(this);
}

void ShowCefView::slot_resetClicked()
{
    WorkbenchStyleWindow::restore(this, m_edgeResizer);
}

void ShowCefView::slot_refreshClicked()
{
    m_adapter->reload();
}

void ShowCefView::paintEvent(QPaintEvent *event)
{
    WorkbenchStyleWindow::paintStyledBackground(this);
    QFrame::paintEvent(event);
}

void ShowCefView::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    placeMask();
}

void ShowCefView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeMask();
}

void ShowCefView::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    placeMask();
}

void ShowCefView::closeEvent(QCloseEvent *event)
{
    qCDebug(lcShowCefView) << "ShowCefView::closeEvent";
    ShowCefViewManager::instance()->clearPtr(this);
    // The view reports its own close when it completes; the window is gone
    // by then.
    disconnect(m_webView, &CefWebView::closeWindow, this, &ShowCefView::CloseWindow);
    m_webView->close();
    event->accept();
    qCDebug(lcShowCefView) << "ShowCefView::closeEvent end";
}
