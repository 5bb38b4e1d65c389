#include "view/signin/signinview.h"

#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_signinwebadapter.h"
#include "notificationcenter.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"

#include <cefwebviewosr.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSignInView, "classdesk.view.signin")

namespace {

const char kSignInViewBackground[] = ":/bkg/lu_images/bg_lu_audio_background.png";
const int kSignInViewDefaultDurationSeconds = 10;
// The frame around the page, on every side.
const int kFrameMargin = 7;
// The size the page needs once a sign-in runs.
const QSize kSigningPageSize(700, 500);
const int kSignInViewHeaderHeight = 40;

// The global rectangle of the content area of the class board the main
// window shows; empty outside a class room.
QRect boardContentArea()
{
    const QWidget *content = roomaccess::contentFrame();
    return content ? QRect(content->mapToGlobal(QPoint(0, 0)), content->size()) : QRect();
}

// Half of value, rounded down (toward minus infinity).
int signInViewHalfDown(int value)
{
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

QString signInViewCurrentUserId()
{
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    return user ? user->id : QString();
}

} // namespace

dragHeadbarSignIn::dragHeadbarSignIn()
    : QFrame(nullptr)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kSignInViewHeaderHeight);
    translucency::makeTranslucent(this, translucency::Fallback::Background);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(5);
    auto *inner = new QFrame(this);
    layout->addWidget(inner, 0, Qt::AlignTop);

    auto *row = new QHBoxLayout(inner);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 10, 0);
    row->addSpacing(8);
    m_closeButton = new QToolButton(inner);
    m_closeButton->setObjectName(QStringLiteral("closeButton-black"));
    m_closeButton->setToolTip(UISettings::instance()->getString(QStringLiteral("close")));
    m_closeButton->setStyleSheet(QStringLiteral("QToolTip{background-color:white;color:black;"));
    row->addWidget(m_closeButton, 0, Qt::AlignRight | Qt::AlignTop);
    connect(m_closeButton, &QToolButton::clicked, this, &dragHeadbarSignIn::onClose);
}

void dragHeadbarSignIn::setCloseBtnVisible(bool visible)
{
    m_closeButton->setVisible(visible);
}

void dragHeadbarSignIn::onClose()
{
    Q_EMIT signal_close();
}

void dragHeadbarSignIn::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressPos = event->pos();
    }
    QFrame::mousePressEvent(event);
}

void dragHeadbarSignIn::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        Q_EMIT signal_move(event->globalPos() - m_pressPos);
    QFrame::mouseMoveEvent(event);
}

void dragHeadbarSignIn::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QFrame::mouseReleaseEvent(event);
}

SignInView::SignInView(QWidget *parent)
    : FrameBase(parent)
    , m_background(QLatin1String(kSignInViewBackground))
{
    setObjectName(QStringLiteral("signInView"));
}

void SignInView::setupView(int width, int height)
{
    if (m_webView)
        return;
    translucency::makeTranslucent(this, translucency::Fallback::Background);
    setAttribute(Qt::WA_DeleteOnClose);
    SetTrackVisible(true, false);
    setAcceptDrops(false);
    setFixedSize(width, height);

    m_webView = new CefWebViewOsr(this);
    m_webView->setup(new CefSignInWebAdapter(m_webView, QStringLiteral("webAdapter")));
    m_webAdapter = qobject_cast<CefSignInWebAdapter *>(m_webView->api_adapter());
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_webView, &CefWebView::sizeChanged, this, &SignInView::geometryChangeRequested);
    // The browser now, so that the strip made after it lies above the page.
    m_webView->createBrowser();

    // The strip lies over the top of the page, as wide as the view; the
    // view's own layout holds the browser.
    m_header = new dragHeadbarSignIn;
    m_header->setParent(m_webView);
    m_header->show();
    m_header->raise();
    m_webView->installEventFilter(this);
    connect(m_header, &dragHeadbarSignIn::signal_move, this, &SignInView::slot_onMove);
    connect(m_header, &dragHeadbarSignIn::signal_close, this, &SignInView::slot_onClose);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_CloseLargeClassSignInView,
            this,
            &SignInView::slot_onClose);

    CefSignInWebAdapter *bridge = m_webAdapter;
    connect(bridge,
            &CefSignInWebAdapter::signal_startSignIn,
            this,
            qOverload<int>(&SignInView::slot_startSignIn));
    connect(bridge,
            &CefSignInWebAdapter::signal_startSignOut,
            this,
            &SignInView::slot_startSignOut);
    connect(bridge, &CefWebAdapter::signal_retry, this, &SignInView::slot_retry);
    connect(bridge,
            &CefSignInWebAdapter::signal_closeBtnVisible,
            this,
            &SignInView::slot_setCloseBtnVisible);
    connect(bridge,
            &CefSignInWebAdapter::signal_closeSignIn,
            this,
            &SignInView::signal_closeSignIn);
    connect(bridge, &CefWebAdapter::signal_closeWindow, this, &SignInView::slot_onClose);
    connect(bridge, &CefSignInWebAdapter::signal_signIdPrepared, this, [this] {
        if (!m_loadWhenKeyReady)
            return;
        m_loadWhenKeyReady = false;
        m_webAdapter->load(m_url);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(kFrameMargin, kFrameMargin, kFrameMargin, kFrameMargin);
    layout->addWidget(m_webView);
}

void SignInView::openUrl(const QString &url)
{
    m_showing = true;
    qCInfo(lcSignInView).noquote() << "SignInView::openUrl:" << url;
    m_url = url;
    loadPage();
}

void SignInView::loadPage()
{
    if (!m_webAdapter)
        return;
    // The page asks for the key as soon as it runs and cannot wait for it.
    m_webAdapter->prepareSignID();
    m_loadWhenKeyReady = m_webAdapter->isPreparingSignID();
    if (!m_loadWhenKeyReady)
        m_webAdapter->load(m_url);
}

CefSignInWebAdapter *SignInView::webAdapter() const
{
    return m_webAdapter;
}

int SignInView::getDuration() const
{
    return m_webAdapter ? m_webAdapter->getSigninDuration() : kSignInViewDefaultDurationSeconds;
}

bool SignInView::takeSignId()
{
    m_signId = m_webAdapter ? m_webAdapter->getSignID() : QString();
    return !m_signId.isEmpty();
}

void SignInView::slot_startSignIn(int duration)
{
    if (!takeSignId())
        return;
    if (ImSession::imSession)
        ImSession::imSession->sendLargeClassSignIn(signInViewCurrentUserId(), m_signId, duration);
    geometryChangeRequested(kSigningPageSize);
}

void SignInView::slot_startSignIn()
{
    if (takeSignId() && ImSession::imSession)
        ImSession::imSession->sendLargeClassSignIn(
                signInViewCurrentUserId(), m_signId, getDuration());
}

void SignInView::slot_startSignOut()
{
    if (takeSignId() && ImSession::imSession)
        ImSession::imSession->sendLargeClassSignOut(
                signInViewCurrentUserId(), m_signId, getDuration());
}

void SignInView::signal_closeSignIn()
{
    slot_onClose();
}

void SignInView::slot_onClose()
{
    hide();
    // The browser's finished close comes back here: announced once.
    if (m_showing) {
        m_showing = false;
        Q_EMIT NotificationCenter::instance()->signal_LargeClassSignInViewVisible(false);
    }
    close();
}

void SignInView::slot_retry()
{
    loadPage();
}

void SignInView::slot_setCloseBtnVisible(bool isShow)
{
    if (m_header)
        m_header->setCloseBtnVisible(isShow);
}

void SignInView::slot_onMove(const QPoint &topLeft)
{
    int x = topLeft.x();
    int y = topLeft.y();
    const QRect area = boardContentArea();
    if (!area.isEmpty()) {
        x = qMax(x, area.x());
        if (x + width() > area.x() + area.width())
            x = area.x() + area.width() - width();
        y = qMax(y, area.y());
        if (y + height() > area.y() + area.height())
            y = area.y() + area.height() - height();
    }
    move(x, y - kFrameMargin);
}

void SignInView::geometryChangeRequested(const QSize &size)
{
    qCInfo(lcSignInView) << "SignInView::geometryChangeRequested:" << size;
    const QSize margins(2 * kFrameMargin, 2 * kFrameMargin);
    const QSize framed = UiHelper::boundedToScreen(this, size + margins);
    setFixedSize(framed);
    if (m_webView)
        m_webView->setGeometry(QRect(QPoint(kFrameMargin, kFrameMargin), framed - margins));
    const QRect area = boardContentArea();
    if (area.isEmpty())
        return;
    move(area.x() + signInViewHalfDown(area.width() - width()),
         area.y() + signInViewHalfDown(area.height() - height()));
}

bool SignInView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_webView && event->type() == QEvent::Resize && m_header)
        m_header->setGeometry(0, 0, m_webView->width(), m_header->height());
    return FrameBase::eventFilter(watched, event);
}

void SignInView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_background.paint(painter, rect());
    painter.end();
    FrameBase::paintEvent(event);
}

void SignInView::moveEvent(QMoveEvent *event)
{
    FrameBase::moveEvent(event);
    update();
}

void SignInView::closeEvent(QCloseEvent *event)
{
    qCInfo(lcSignInView) << "SignInView::closeEvent";
    if (m_webView && !m_webView->is_closing()) {
        event->ignore();
        m_webView->stop();
        m_webView->close();
        return;
    }
    if (m_webView)
        m_webView->close();
    FrameBase::closeEvent(event);
}
