#include "modules/common-ui/cefwebuidialog.h"

#include "model/classentry.h"
#include "notificationcenter.h"
#include "view/common/uisettings.h"

#include <cefwebview.h>

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcWebUiDialog, "classdesk.modules.commonui")

namespace {

const int kCloseButtonSize = 30;
const int kCloseButtonRightInset = 38;
const int kCloseButtonTop = 8;

} // namespace

CefWebUIDialog::CefWebUIDialog(QWidget *parent, bool modal, bool offscreen, bool injectTitleBar)
    : DialogBase(parent)
    , m_modal(modal)
{
    qCInfo(lcWebUiDialog) << "CefWebUIDialog";
    Q_UNUSED(offscreen)
    Q_UNUSED(injectTitleBar)
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(false);
    m_webView = new CefWebView(this);
    notifySubWindowCreate();
}

void CefWebUIDialog::run(const QString &url, const QString &hostKey)
{
    m_hostKey = hostKey;
    initView();
    openUrl(url);
    if (m_modal)
        exec();
    else
        show();
}

void CefWebUIDialog::openUrl(const QString &url)
{
    // Page addresses may carry a token: the address itself is not logged.
    qCInfo(lcWebUiDialog) << "CefWebUIDialog::openUrl:" << QUrl(url).host();
    m_url = url;
    m_webView->load(url);
}

void CefWebUIDialog::initViewResetWebadapter()
{
    qCInfo(lcWebUiDialog) << "initViewResetWebadapter";
}

void CefWebUIDialog::initView()
{
    setAttribute(Qt::WA_DeleteOnClose);
    initViewResetWebadapter();
    m_webView->setGeometry(0, 0, width(), height());
    connect(m_webView,
            &CefWebView::closeWindow,
            this,
            &CefWebUIDialog::windowCloseRequested,
            Qt::UniqueConnection);
    connect(m_webView,
            &CefWebView::loadFinished,
            this,
            &CefWebUIDialog::loadFinished,
            Qt::UniqueConnection);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_leaveRoom,
            this,
            &CefWebUIDialog::slot_onLeaveRoom,
            Qt::UniqueConnection);
    if (m_closeButtonWanted)
        addCloseButton();
}

void CefWebUIDialog::addCloseButton()
{
    auto *container = new QWidget(this);
    container->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(container);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QToolButton(container);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(QStringLiteral("closeWebUIButton"));
    button->setToolTip(UISettings::soleInstance()->getString(QStringLiteral("close")));
    button->setStyleSheet(QStringLiteral("QToolTip{background-color:white;color:black;}"));
    button->setFixedSize(kCloseButtonSize, kCloseButtonSize);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, &CefWebUIDialog::onClickButtonClicked);
    container->setGeometry(
            width() - kCloseButtonRightInset, kCloseButtonTop, kCloseButtonSize, kCloseButtonSize);
    container->show();
}

void CefWebUIDialog::windowCloseRequested()
{
    qCInfo(lcWebUiDialog) << "CefWebUIDialog::windowCloseRequested";
    closeAndDeletethis();
}

void CefWebUIDialog::loadFinished(bool result)
{
    qCInfo(lcWebUiDialog).noquote()
            << "CefWebUIDialog::loadFinished:" << (result ? "true" : "false");
    if (!result)
        qCCritical(lcWebUiDialog) << "CefWebUIDialog::loadFinished: failed to load url:"
                                  << QUrl(m_url).host();
}

void CefWebUIDialog::onClickButtonClicked(bool checked)
{
    Q_UNUSED(checked)
    closeAndDeletethis();
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        main->activateWindow();
}

void CefWebUIDialog::slot_onLeaveRoom(const ClassEntry *entry, eLeaveFrom reason)
{
    Q_UNUSED(entry)
    Q_UNUSED(reason)
    closeAndDeletethis();
}

void CefWebUIDialog::closeAndDeletethis()
{
    // The browser's finished close comes back here: announce the close once.
    if (!m_closeStarted) {
        m_closeStarted = true;
        qCInfo(lcWebUiDialog) << "closeAndDeletethis";
        Q_EMIT signal_dialogClosed();
        hide();
    }
    QTimer::singleShot(1, this, &QWidget::close);
}

void CefWebUIDialog::closeEvent(QCloseEvent *event)
{
    qCInfo(lcWebUiDialog) << "CefWebUIDialog::closeEvent";
    // The browser closes first; its finished close brings the dialog back here.
    if (!m_webView->is_closing()) {
        event->ignore();
        m_webView->close();
        return;
    }
    DialogBase::closeEvent(event);
}
