#include "view/signin/signinview.h"

#include "clientcontext.h"
#include "notificationcenter.h"

#include <cefapiadapter.h>
#include <cefwebview.h>

#include <QCloseEvent>
#include <QVBoxLayout>

namespace {

constexpr int kDefaultDurationSeconds = 10;

} // namespace

SignInView::SignInView(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("signInView"));
    setAttribute(Qt::WA_DeleteOnClose);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_CloseLargeClassSignInView,
            this,
            &QWidget::close);
}

void SignInView::setupView(int w, int h)
{
    if (m_webView)
        return;
    resize(w, h);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new CefWebView(this);
    m_webView->setup(new CefApiAdapter);
    layout->addWidget(m_webView);
    connect(m_webView, &CefWebView::closeWindow, this, &QWidget::close);
}

void SignInView::openUrl(const QString &url)
{
    if (m_webView)
        m_webView->load(url);
}

int SignInView::getDuration() const
{
    const ClientContext *context = ClientContext::clientContext;
    if (!m_webView || !context)
        return kDefaultDurationSeconds;
    bool isNumber = false;
    const int seconds
            = context->getParameter(QStringLiteral("signinDuration")).trimmed().toInt(&isNumber);
    return isNumber && seconds >= 0 ? seconds : kDefaultDurationSeconds;
}

void SignInView::closeEvent(QCloseEvent *event)
{
    if (m_webView && !m_webView->is_closing()) {
        event->ignore();
        m_webView->close();
        return;
    }
    QFrame::closeEvent(event);
}
