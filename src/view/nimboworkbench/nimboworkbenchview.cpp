#include "nimboworkbenchview.h"

#include "nimboworkbenchdragbar.h"
#include "nimboworkbenchmanager.h"
#include "nimboworkbenchwebadapter.h"
#include "utils/credentialmask.h"
#include "utils/mac/machelper.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/uisettings.h"
#include "view/headview/dragedgebase.h"
#include "workbenchstylewindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcWorkbench)

namespace {

const QSize kWindowSize(1080, 650);
const int kNimboWorkbenchViewHeaderHeight = 32;

} // namespace

NimboWorkbenchHeaderbarContainer::NimboWorkbenchHeaderbarContainer(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NativeWindow);
}

// The strip covers the top of the page: a press on it, outside the buttons,
// belongs to the page.
void NimboWorkbenchHeaderbarContainer::mousePressEvent(QMouseEvent *event)
{
    if (auto *view = qobject_cast<CefWebView *>(parentWidget()))
        view->clickPos(qRound(event->localPos().x()), qRound(event->localPos().y()));
    QWidget::mousePressEvent(event);
}

// All but transparent, so that the strip still catches the mouse.
void NimboWorkbenchHeaderbarContainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 1));
}

NimboWorkbenchView::NimboWorkbenchView(QWidget *parent)
    : CefWebView(parent)
{
    machelper::setWindowFrameless(this, true);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("nimboworkbench"));
    setWindowTitle(UISettings::soleInstance()->getString(QStringLiteral("nimboworkbench_title")));
    setStyleSheet(QStringLiteral(
            "#NimboWorkbench{border:1px solid rgb(69,73,92);background-color:rgb(59,63,82);};"));
    setAttribute(Qt::WA_DeleteOnClose);
    initView();
    m_edgeResizer = new DragEdgeBase(this);
    setMinimumSize(kWindowSize);
}

void NimboWorkbenchView::initView()
{
    qCDebug(lcWorkbench) << "initView";
    m_adapter = new NimboWorkbenchWebAdapter(this);
    connect(this, &CefWebView::closeWindow, this, &NimboWorkbenchView::CloseWindow);
    connect(m_adapter,
            &CefWebAdapter::signal_resizeWindow,
            this,
            &NimboWorkbenchView::resizeWindow,
            Qt::QueuedConnection);

    // Made on the window, so that dragging the bar moves the window.
    m_dragBar = new NimboWorkbenchDragBar(this);
    m_dragBar->iniUi();
    m_dragBar->setObjectName(QStringLiteral("globaldragBar"));
    WorkbenchStyleWindow::connectTitleStrip(m_dragBar, this);

    m_header = new NimboWorkbenchHeaderbarContainer(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(1, 1, 1, 1);
    row->addWidget(m_dragBar);
}

void NimboWorkbenchView::showView(QString url)
{
    qCDebug(lcWorkbench).noquote() << "showView" << maskCredentialsInText(url);
    if (machelper::isWindowminimized(this)) {
        showNormal();
        qCDebug(lcWorkbench) << "showView"
                             << "showNormal";
        return;
    }
    if (isVisible()) {
        raise();
        qCDebug(lcWorkbench) << "showView"
                             << "raise view";
        return;
    }
    if (url == m_url) {
        qCDebug(lcWorkbench) << "showView"
                             << "url same";
        return;
    }
    m_url = url;
    resize(kWindowSize);
    UiHelper::centerWindow(this);
    openUrl(url);
    show();
}

void NimboWorkbenchView::openUrl(const QString &url)
{
    qCDebug(lcWorkbench).noquote() << "openUrl" << maskCredentialsInText(url);
    m_adapter->load(url);
}

void NimboWorkbenchView::CloseWindow()
{
    qCDebug(lcWorkbench) << "CloseWindow";
    QTimer::singleShot(1, this, &QWidget::close);
}

void NimboWorkbenchView::resizeWindow(int width, int height)
{
    qCDebug(lcWorkbench) << "NimboWorkbench::resizeWindow" << width << height;
    setFixedSize(width, height);
}

void NimboWorkbenchView::slot_maxClicked()
{
    WorkbenchStyleWindow::maximize(this, m_edgeResizer);
}

void NimboWorkbenchView::slot_minClicked()
{
    m_header->hide();
    machelper::minimizeWindow(this);
}

void NimboWorkbenchView::slot_resetClicked()
{
    WorkbenchStyleWindow::restore(this, m_edgeResizer);
}

void NimboWorkbenchView::slot_refreshClicked()
{
    m_adapter->reload();
}

void NimboWorkbenchView::paintEvent(QPaintEvent *event)
{
    WorkbenchStyleWindow::paintStyledBackground(this);
    CefWebView::paintEvent(event);
}

void NimboWorkbenchView::moveEvent(QMoveEvent *event)
{
    CefWebView::moveEvent(event);
    m_header->move(0, 0);
}

// The strip spans the top of the window, over the page.
void NimboWorkbenchView::resizeEvent(QResizeEvent *event)
{
    CefWebView::resizeEvent(event);
    m_header->move(0, 0);
    m_header->setFixedSize(width(), kNimboWorkbenchViewHeaderHeight);
    m_header->setVisible(true);
    m_header->raise();
}

void NimboWorkbenchView::showEvent(QShowEvent *event)
{
    CefWebView::showEvent(event);
    m_header->show();
    m_header->raise();
}

void NimboWorkbenchView::hideEvent(QHideEvent *event)
{
    CefWebView::hideEvent(event);
    m_header->hide();
}

void NimboWorkbenchView::closeEvent(QCloseEvent *event)
{
    qCDebug(lcWorkbench) << "NimboWorkbench::closeEvent" << this;
    if (machelper::isWindowminimized(this))
        showNormal();
    NimboWorkbenchManager::instance()->clearPtr(this);
    CefWebView::closeEvent(event);
}
