#include "view/memberlist/studentrankframe.h"

#include <cefwebview.h>

#include <QVBoxLayout>

StudentRankFrame::StudentRankFrame(QWidget *parent)
    : QFrame(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
}

void StudentRankFrame::initView()
{
    if (m_webView)
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_webView = new CefWebView(this);
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_webView);
}

void StudentRankFrame::openUrl(const QString &url)
{
    initView();
    m_url = url;
    m_webView->load(url);
}

void StudentRankFrame::closeCurrentUrl()
{
    if (m_webView)
        m_webView->load(QStringLiteral("about:blank"));
}
