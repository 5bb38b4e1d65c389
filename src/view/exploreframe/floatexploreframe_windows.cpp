// The floating tool bar's windows: the small-class chat panel and its unread
// count, the cloud box and the student rank slide-out.

#include "view/exploreframe/floatexploreframe.h"

#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "utils/credentialmask.h"
#include "utils/utility.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/cloudbox/cloudboxframe.h"
#include "view/common/roomaccess.h"
#include "view/common/transparentlayer.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/imframe.h"
#include "view/memberlist/studentrankframe.h"
#include "view/moveablewindow/moveableframe.h"
#include "view/popup/saveblackboradpopview.h"
#include "view/smallclasschatview/smallclasschatview.h"

#include <cefwebview.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcFloatWindows, "classdesk.exploreframe")

// The rank page widens the container by this.
const int kRankWidth = 350;
// Every slide of this bar lasts this long, which makes it immediate.
const int kSweepDurationMs = 15;
// Slides this short or shorter are immediate.
const int kImmediateSweepMs = 50;
const int kCloudBoxWidth = 590;
const int kCloudBoxHeight = 684;
// The cloud box's right edge stands this far left of its button.
const int kCloudBoxGap = 13;
// A student's chat panel stands further left than a teacher's.
const int kStudentChatShift = 20;
const int kBadgeCap = 99;

bool chatMode()
{
    const int mode = appcontext::appModeOrNone();
    return mode == AppMode1vsN || mode == AppModeSmallClass;
}

QWidget *windowLayer()
{
    if (QWidget *layer = roomaccess::transparentLayer())
        return layer;
    return roomaccess::mainWindow();
}

QString openStreamTip()
{
    return UISettings::soleInstance()->getString(QStringLiteral("openstreamTip"));
}

// The chat bridge keeps the page's unread count with the chat page itself;
// these reach it where the bridge has it, and read 0 and change nothing
// where it does not.
template<class Bridge>
auto unreadCountOf(Bridge *bridge, int) -> decltype(bridge->getUnreadMsgNum())
{
    return bridge->getUnreadMsgNum();
}
template<class Bridge>
int unreadCountOf(Bridge *, long)
{
    return 0;
}
template<class Bridge>
auto resetUnreadOf(Bridge *bridge, int) -> decltype(bridge->resetUnreadMsgNum())
{
    bridge->resetUnreadMsgNum();
}
template<class Bridge>
void resetUnreadOf(Bridge *, long)
{}
template<class Bridge>
auto tellPageUnread(Bridge *bridge, int count, bool viewed, int)
        -> decltype(bridge->onSendUnreadMessage(count, viewed))
{
    bridge->onSendUnreadMessage(count, viewed);
}
template<class Bridge>
void tellPageUnread(Bridge *, int, bool, long)
{}

CefChatWebAdapter *chatChannel(const CefChatWebView *view)
{
    return view ? view->getChatChannel() : nullptr;
}

void resetUnread(const CefChatWebView *view)
{
    if (CefChatWebAdapter *channel = chatChannel(view))
        resetUnreadOf(channel, 0);
}

// Tells the chat page its unread count and whether the chat is in view.
void sendUnread(const CefChatWebView *view, bool viewed)
{
    if (CefChatWebAdapter *channel = chatChannel(view))
        tellPageUnread(channel, unreadCountOf(channel, 0), viewed, 0);
}

QToolButton *createCloudBoxButton(QWidget *window, const QString &name, const QString &image)
{
    auto *button = new QToolButton(window);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(name);
    button->setToolTip(UISettings::soleInstance()->getString(QStringLiteral("close")));
    button->setStyleSheet(QStringLiteral("QToolButton {image: url('%1'); "
                                         "background-color:transparent; border:none;}"
                                         "QToolTip{background-color:white;color:black;}")
                                  .arg(image));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(18, 18);
    // Native, so that it stays above the page.
    button->setAttribute(Qt::WA_NativeWindow);
    return button;
}

QRect screenRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

// ---- Chat panel ----

SmallClassChatView *FloatExploreFrame::smallClassChatView() const
{
    return m_smallClassChatView;
}

void FloatExploreFrame::createSmallClassChatView()
{
    if (m_smallClassChatView)
        m_smallClassChatView->deleteLater();
    m_smallClassChatView = new SmallClassChatView(windowLayer());
    connect(m_smallClassChatView,
            &SmallClassChatView::signal_hide,
            this,
            &FloatExploreFrame::onResetUnReadMsg);
    m_chatPlaced = false;
    ImFrame *frame = m_smallClassChatView->getImFrame();
    m_chatWebView = frame ? frame->chatContent() : nullptr;
    // The class board tells the chat page through the context that an
    // experience lesson started.
    if (ClientContext *shared = ClientContext::clientContext)
        shared->chatWebView = m_chatWebView;
}

bool FloatExploreFrame::insideParentArea(const QWidget *window) const
{
    const QWidget *parent = parentWidget();
    return !parent || screenRect(parent).contains(screenRect(window));
}

void FloatExploreFrame::placeChatView()
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return;
    const QPoint anchor = parent->mapToGlobal(parent->rect().bottomRight());
    const bool staff = appcontext::currentUser()
                       && (appcontext::currentUser()->isTeacher()
                           || appcontext::currentUser()->isAssistant());
    const int shift = staff ? 0 : kStudentChatShift;
    const QRect placed(QPoint(anchor.x() - 414 - shift, anchor.y() - 665),
                       QPoint(anchor.x() - 53 - shift, anchor.y() - 54));
    m_smallClassChatView->resize(placed.size());
    UiHelper::moveToGlobal(m_smallClassChatView, placed.topLeft());
    m_chatPlaced = true;
    qCInfo(lcFloatWindows) << "FloatExploreFrame::onChat parentWidget pos:" << anchor;
}

void FloatExploreFrame::onChat()
{
    qCInfo(lcFloatWindows) << "FloatExploreFrame::onChat:" << m_expandState;
    hideTools();
    if (chatMode()) {
        shrinkFrame();
        if (m_smallClassChatView && m_smallClassChatView->isHidden()) {
            if (!m_chatPlaced || !insideParentArea(m_smallClassChatView))
                placeChatView();
            m_smallClassChatView->show();
            sendUnread(m_chatWebView, true);
        }
        if (m_smallClassChatView) {
            m_smallClassChatView->raise();
            Q_EMIT NotificationCenter::instance()->signal_showPopWindow(m_smallClassChatView, true);
        }
    }
    slotImUnreadMsgChanged(0);
}

void FloatExploreFrame::slot_ChatBtnClicked()
{
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Chat_Click"));
    onChat();
}

void FloatExploreFrame::showMessageFrame()
{
    if (listedButtons().contains(QLatin1String("message")))
        onChat();
}

void FloatExploreFrame::slotImUnreadMsgChanged(int count)
{
    if (!m_chatWebView) {
        qCWarning(lcFloatWindows)
                << "FloatExploreFrame::slotImUnreadMsgChanged:error-imController is null";
        return;
    }
    const int mode = appcontext::appModeOrNone();
    const bool smallMode = mode == AppMode1vsN || mode == AppModeSmallClass;
    const bool ownBadge
            = appcontext::currentUserIsTeacher()
              && (!smallMode
                  || (mode == AppModeSmallClass
                      && (QStringList{QStringLiteral("partial"), QStringLiteral("super")}.contains(
                                  appcontext::parameter(QStringLiteral("smallClassMode")))
                          || appcontext::isLargeGroupClass())));
    const bool chatHidden = m_smallClassChatView && m_smallClassChatView->isHidden();
    if (!ownBadge) {
        const int unread = qMax(0, count);
        if (chatHidden && unread > 0) {
            Q_EMIT NotificationCenter::instance()->signal_unreadMsgChanged(unread);
            return;
        }
        Q_EMIT NotificationCenter::instance()->signal_unreadMsgChanged(0);
        resetUnread(m_chatWebView);
        return;
    }
    const int unread = (count < 0 || !m_unreadChatMsgLabel) ? 0 : count;
    if (chatHidden && unread > 0) {
        m_unreadChatMsgLabel->setText(unread > kBadgeCap ? QStringLiteral("%1+").arg(kBadgeCap)
                                                         : QString::number(unread));
        m_unreadChatMsgLabel->show();
    } else if (m_unreadChatMsgLabel) {
        resetUnread(m_chatWebView);
        m_unreadChatMsgLabel->clear();
        m_unreadChatMsgLabel->hide();
    }
}

void FloatExploreFrame::onResetUnReadMsg()
{
    if (!m_chatWebView) {
        qCWarning(lcFloatWindows)
                << "FloatExploreFrame::onResetUnReadMsg:error:imController is null";
        return;
    }
    resetUnread(m_chatWebView);
    sendUnread(m_chatWebView, false);
}

void FloatExploreFrame::setSmallChatFrameTop(bool onTop)
{
    if (m_smallClassChatView)
        m_smallClassChatView->SetTrackVisible(true, onTop);
}

void FloatExploreFrame::changeChatFrameParent(QWidget *parent)
{
    if (!m_smallClassChatView)
        return;
    const Qt::WindowFlags flags = m_smallClassChatView->windowFlags();
    m_smallClassChatView->setParent(parent);
    m_smallClassChatView->setWindowFlags(flags);
}

void FloatExploreFrame::connectUnreadCount()
{
    // The count comes from the chat page's bridge, where it has one.
    if (CefChatWebAdapter *channel = chatChannel(m_chatWebView))
        connect(channel,
                &CefChatWebAdapter::sigImUnreadMsgNumChanged,
                this,
                &FloatExploreFrame::slotImUnreadMsgChanged);
}

// ---- Cloud box ----

void FloatExploreFrame::createFloatCloudBoxFrame()
{
    if (m_cloudBoxWindow)
        return;
    m_cloudBoxWindow = new MoveableFrame(windowLayer());
    // Sized before its native window is made (tracking makes it): a window
    // manager that acts late, on a loaded machine, on what it held of the
    // window before the box showed would otherwise give it that first,
    // default size, held to its layout's minimum (a corner of a box, its page
    // no height at all).
    m_cloudBoxWindow->resize(kCloudBoxWidth, kCloudBoxHeight);
    m_cloudBoxWindow->SetTrackVisible(true, false);
    m_cloudBoxWindow->setObjectName(QStringLiteral("cloudBoxFrame"));
    m_cloudBoxWindow->setStyleSheet(
            QStringLiteral("QFrame{background-color: rgba(59,63,82,255); border-radius:15px;}"));
    m_cloudBoxWindow->installEventFilter(this);
    m_cloudBoxWindow->hide();

    auto *layout = new QVBoxLayout(m_cloudBoxWindow);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->addStretch();
    QToolButton *refresh
            = createCloudBoxButton(m_cloudBoxWindow,
                                   QStringLiteral("cloudBoxRefreshButton"),
                                   QStringLiteral(":/icon/lu_images/sliderefresh.png"));
    row->addWidget(refresh);
    row->addSpacing(18);
    QToolButton *close = createCloudBoxButton(m_cloudBoxWindow,
                                              QStringLiteral("cloudBoxCloseButton"),
                                              QStringLiteral(":/icon/images/close.png"));
    row->addWidget(close);
    row->addSpacing(18);
    layout->addLayout(row);

    m_cloudBoxFrame = new CloudBoxFrame(m_cloudBoxWindow);
    m_cloudBoxFrame->setAttribute(Qt::WA_NativeWindow);
    m_cloudBoxFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_cloudBoxFrame);
    connect(m_cloudBoxFrame,
            &CloudBoxFrame::signal_beforeUploadFileSelecting,
            this,
            &FloatExploreFrame::beforeUploadFileSelecting);
    // The page's own hide, and its opening of a document, which the box
    // makes way for.
    connect(m_cloudBoxFrame,
            &CloudBoxFrame::signal_cloudboxShouldHide,
            this,
            &FloatExploreFrame::onHideCloudbox);
    connect(refresh, &QToolButton::clicked, m_cloudBoxFrame, &CloudBoxFrame::refresh);
    connect(close, &QToolButton::clicked, this, &FloatExploreFrame::onHideCloudbox);
}

void FloatExploreFrame::setupWithoutCreate()
{
    if (m_cloudBoxWindow)
        m_cloudBoxWindow->installEventFilter(this);
}

void FloatExploreFrame::placeCloudBox()
{
    const QWidget *button = findChild<QToolButton *>(QStringLiteral("cloudboxButton"));
    const QWidget *page = roomaccess::classRoomPage();
    if (!button || !page)
        return;
    m_cloudBoxNeedsPlacing = false;
    const int x = button->mapToGlobal(QPoint(0, 0)).x() - kCloudBoxGap
                  - (m_cloudBoxWindow->width() - 1);
    const int y = page->mapToGlobal(QPoint(0, 0)).y()
                  + ((page->height() - m_cloudBoxWindow->height()) >> 1);
    UiHelper::moveToGlobal(m_cloudBoxWindow, QPoint(x, y));
}

void FloatExploreFrame::toggleCloudbox()
{
    qCInfo(lcFloatWindows) << "FloatExploreFrame::Cloudbox:" << m_expandState;
    if (m_bStreamOpened) {
        popTipDialog(openStreamTip(), true, this);
        return;
    }
    hideTools();
    shrinkFrame();
    if (!m_cloudBoxWindow)
        return;
    if (m_cloudBoxWindow->isHidden()) {
        if (m_cloudBoxNeedsPlacing || !insideParentArea(m_cloudBoxWindow))
            placeCloudBox();
        m_cloudBoxWindow->show();
        m_cloudBoxFrame->expand(true);
    }
    m_cloudBoxWindow->raise();
}

void FloatExploreFrame::onHideCloudbox()
{
    if (m_bStreamOpened) {
        popTipDialog(openStreamTip(), true, this);
        return;
    }
    if (m_cloudBoxWindow && m_cloudBoxWindow->isVisible()) {
        m_cloudBoxWindow->hide();
        m_cloudBoxFrame->expand(false);
    }
}

QString FloatExploreFrame::pageAddress(QString base, const QString &language)
{
    translateUrlToCurrentLanguage(&base);
    const ClassEntry *entry = appcontext::currentClass();
    const User *user = appcontext::currentUser();
    // Every value is encoded, so that none can change the query.
    QString url = base
                  + QStringLiteral("?lesson=%1&token=%2&userid=%3")
                            .arg(encodeUrl(entry ? entry->getClassId() : QString()),
                                 encodeUrl(user ? user->token : QString()),
                                 encodeUrl(user ? user->id : QString()));
    if (!language.isEmpty())
        url += QStringLiteral("&lang=") + language;
    url += QStringLiteral("&pcnewarch=1");
    if (entry && entry->isLiteWeightClassEntry())
        url += QStringLiteral("&orgid=%1").arg(entry->institutionId);
    return url;
}

void FloatExploreFrame::slot_UnfinishedClassJoin(const ClassEntry *entry)
{
    if (!entry || !appcontext::currentUserIsTeacher() || !m_cloudBoxFrame)
        return;
    const QString url = pageAddress(
            HostUrlCenter::instance()->getCurSelectHostUrl(QStringLiteral("cloudboxUrl")), {});
    qCInfo(lcFloatWindows).noquote() << "FloatExploreFrame::CloudUrl" << maskCredentialsInText(url);
    m_cloudBoxFrame->openUrl(url);
    // The box stays hidden until the teacher opens it, often never: its page
    // holds no renderer until then. Once seen it keeps running, so that an
    // upload or a folder the teacher left open outlives closing the box.
    m_cloudBoxFrame->webView()->releaseUntilShown();
}

void FloatExploreFrame::slot_ClassLeave(const ClassEntry *entry, eLeaveFrom reason)
{
    Q_UNUSED(reason)
    if (!entry || !appcontext::currentUserIsTeacher())
        return;
    if (m_cloudBoxFrame)
        m_cloudBoxFrame->closeCurrentUrl();
    if (m_studentRankFrame)
        m_studentRankFrame->closeCurrentUrl();
    m_bStreamOpened = false;
    onHideCloudbox();
    shrinkFrame();
}

void FloatExploreFrame::slot_ClassboardReady()
{
    if (!appcontext::currentClass())
        return;
    if (m_studentRankFrame) {
        const QString language = appcontext::language() == QLatin1String("en")
                                         ? QStringLiteral("en")
                                         : QStringLiteral("zh");
        const QString url
                = pageAddress(appcontext::parameter(QStringLiteral("studentRankUrl")), language);
        qCInfo(lcFloatWindows).noquote()
                << "FloatExploreFrame::StudentRankUrl" << maskCredentialsInText(url);
        m_studentRankFrame->openUrl(url);
    }
    if (m_smallClassChatView) {
        qCInfo(lcFloatWindows) << "test:adjustSize";
        m_smallClassChatView->show();
        m_smallClassChatView->adjustSize();
        m_smallClassChatView->hide();
    }
}

// ---- Student rank slide-out ----

void FloatExploreFrame::createStudentRankFrame()
{
    if (m_studentRankFrame || !m_rankHolder)
        return;
    m_studentRankFrame = new StudentRankFrame(m_container);
    m_studentRankFrame->setStyleSheet(QStringLiteral("border-radius: 4px"));
    m_studentRankFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_rankHolder->layout()->addWidget(m_studentRankFrame);
}

void FloatExploreFrame::toggleStudentRank()
{
    qCInfo(lcFloatWindows) << "FloatExploreFrame::toggleStudentRank:" << m_expandState;
    hideTools();
    if (!m_studentRankFrame)
        return;
    const QString button = QStringLiteral("studentRankButton");
    if (m_expandState == 2) {
        collapse();
        setControlButtonChecked(button, false);
        return;
    }
    const int oldWidth = m_container->width();
    m_container->setFixedWidth(Constants::floatExploerFrameCtrlBarWidth + kRankWidth);
    if (m_expandState == 0) {
        m_sideArea->show();
        m_rankHolder->show();
        moveContainer(oldWidth - m_container->width(), kSweepDurationMs);
    }
    setControlButtonChecked(button, true);
    m_studentRankFrame->expand(true);
    m_expandState = 2;
}

void FloatExploreFrame::collapse()
{
    m_container->setFixedWidth(Constants::floatExploerFrameCtrlBarWidth);
    m_sideArea->hide();
    m_rankHolder->hide();
    m_studentRankFrame->expand(false);
    m_container->move(0, 0);
    m_expandState = 0;
    endSweep();
}

void FloatExploreFrame::endSweep()
{
    m_sweepRemaining = 0;
    m_sweepStep = 0;
    setFixedWidth(m_container->width());
    roomaccess::dockFloatExploreFrame();
}

void FloatExploreFrame::moveContainer(int distance, int duration)
{
    if (distance == 0)
        return;
    if (distance > 0 || duration <= kImmediateSweepMs) {
        endSweep();
        return;
    }
    setEnabled(false);
    m_controlBar->setEnabled(false);
    m_sweepRemaining = distance;
    m_sweepStep = int(distance * double(m_sweepTimer->interval()) / duration);
    if (m_sweepStep == 0)
        m_sweepStep = -1;
    m_sweepTimer->start();
}

void FloatExploreFrame::singleStepMove()
{
    m_sweepRemaining -= m_sweepStep;
    if (m_sweepRemaining < 0) {
        m_container->move(m_container->x() + m_sweepStep, m_container->y());
        return;
    }
    endSweep();
    m_sweepTimer->stop();
    m_controlBar->setEnabled(true);
    setEnabled(true);
}

void FloatExploreFrame::shrinkFrame()
{
    if (m_expandState == 2)
        toggleStudentRank();
    if (!m_saveBoardPop || !m_saveBoardPop->isVisible())
        return;
    if (auto *button = findChild<QToolButton *>(QStringLiteral("saveblackboard")))
        m_saveBoardPop->show(true, button);
}

// ---- Isolation ----

void FloatExploreFrame::tempHideIsolateSubWindows()
{
    if (auto *dialog = findChild<QWidget *>(QStringLiteral("studentGroupDialog")))
        dialog->setWindowOpacity(0.0);
    if (m_smallClassChatView && m_smallClassChatView->isVisible())
        m_smallClassChatView->setWindowOpacity(0.0);
    if (m_cloudBoxWindow && m_cloudBoxWindow->isVisible())
        m_cloudBoxWindow->setWindowOpacity(0.01);
}

void FloatExploreFrame::recoverDisplayIsolateSubWindows()
{
    if (auto *dialog = findChild<QWidget *>(QStringLiteral("studentGroupDialog")))
        dialog->setWindowOpacity(1.0);
    if (m_smallClassChatView && m_smallClassChatView->isVisible())
        m_smallClassChatView->setWindowOpacity(1.0);
    if (m_cloudBoxWindow && m_cloudBoxWindow->isVisible())
        m_cloudBoxWindow->setWindowOpacity(1.0);
}
