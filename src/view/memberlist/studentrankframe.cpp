#include "view/memberlist/studentrankframe.h"

#include "view/memberlist/cefstudentrankwebadapter.h"

#include <cefwebview.h>

#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

namespace {
Q_LOGGING_CATEGORY(lcStudentRank, "classdesk.view.studentrank")
} // namespace

StudentRankFrame::StudentRankFrame(QWidget *parent)
    : QFrame(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
}

CefWebAdapter *StudentRankFrame::webAdapter() const
{
    return m_webAdapter;
}

void StudentRankFrame::initView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_webView = new CefWebView(this);
    m_webView->setup(new CefStudentRankWebAdapter(m_webView, QStringLiteral("webAdapter")));
    m_webAdapter = qobject_cast<CefWebAdapter *>(m_webView->api_adapter());
    if (m_webAdapter) {
        m_webAdapter->m_bShowRetry = true;
        m_webAdapter->m_bShowClose = false;
        connect(m_webAdapter, &CefWebAdapter::signal_retry, this, &StudentRankFrame::reload);
    }
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_webView, &CefWebView::loadFinished, this, &StudentRankFrame::loadFinished);
    layout->addWidget(m_webView);
}

void StudentRankFrame::openUrl(const QString &url)
{
    if (!m_webView)
        initView();
    m_url = url;
    if (m_webAdapter)
        m_webAdapter->load(url);
}

void StudentRankFrame::reload()
{
    qCCritical(lcStudentRank) << "StudentRankFrame::reload";
    if (m_webAdapter && !m_url.isEmpty())
        m_webAdapter->load(m_url);
}

void StudentRankFrame::closeCurrentUrl()
{
    if (m_webAdapter)
        m_webAdapter->load(QStringLiteral("about:blank"));
}

void StudentRankFrame::loadFinished(bool result)
{
    // A failed load is followed the same way: the retry page is a load too.
    Q_UNUSED(result)
    QTimer::singleShot(m_bridgeStartDelayMs, this, [this] {
        if (auto *rank = qobject_cast<CefStudentRankWebAdapter *>(m_webAdapter.data()))
            rank->initialize();
    });
}
