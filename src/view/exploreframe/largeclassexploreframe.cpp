#include "view/exploreframe/largeclassexploreframe.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/classtypes.h"
#include "model/largeclassstudentinfo.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/common-ui/speedclasssharedialog.h"
#include "notificationcenter.h"
#include "utils/viewutility/viewutility.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/chatviews/chatview.h"
#include "view/chatviews/noticeboardframe.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/imframe.h"
#include "view/exploreframe/largeclasspanelparts.h"
#include "view/memberlist/memberlistwebview.h"
#include "view/memberlist/onlinelistcommunicator.h"
#include "view/memberlist/reconnecttipbar.h"
#include "view/memberlist/tabbtnmemberlistview.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
Q_LOGGING_CATEGORY(lcLargeClassPanel, "classdesk.exploreframe")

const QString kChatTab = QStringLiteral("lg_cls_exp_frm_chat_tab_title");
const QString kChatUnderline = QStringLiteral("lg_cls_exp_frm_chat_tab_block");
const QString kMemberTab = QStringLiteral("lg_cls_exp_frm_member_tab_title");
const QString kMemberUnderline = QStringLiteral("lg_cls_exp_frm_member_tab_block");

const QString kDarkContainer
        = QStringLiteral("#containerFrame{background-color:#0F0F14;border:none;}");
const QString kTransparentContainer = QStringLiteral("#containerFrame{background:transparent;}");
const QString kSelectedChatTabA
        = QStringLiteral("QPushButton {color:rgba(82,128,251,255);background-color:transparent;};");
const QString kSelectedChatTabB
        = QStringLiteral("QPushButton {color:rgba(82,128,251,255);background-color:transparent;}");
const QString kPlainChatTab
        = QStringLiteral("QPushButton {color:rgb(255,255,255);background-color:transparent;};");
const QString kTabAtCreation = QStringLiteral(
        "QPushButton {color:rgba(82,128,251,255); background-color:transparent;};");
const QString kUnderline
        = QStringLiteral("QLabel { background-color:rgba(82,128,251,255);border-radius:2px;}");

constexpr int kKeepContainerRecordMode = 4;
constexpr int kBadgeLimit = 100;
constexpr int kReconnectBarHeight = 24;

QVBoxLayout *newColumn()
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QLabel *newUnderline(QWidget *parent, const QString &name)
{
    auto *underline = new QLabel(parent);
    underline->setObjectName(name);
    underline->setFixedSize(20, 4);
    underline->setStyleSheet(kUnderline);
    return underline;
}
} // namespace

LargeClassExploreFrame::~LargeClassExploreFrame()
{
    memberCount.stop(this);
    // Outside a share the stand-in is in no layout that would delete it.
    if (imSpacer && (!layout() || layout()->indexOf(imSpacer) < 0))
        delete imSpacer;
}

CefChatWebAdapter *LargeClassExploreFrame::chatAdapter() const
{
    return m_imController ? m_imController->getChatChannel() : nullptr;
}

void LargeClassExploreFrame::setup()
{
    if (m_setupDone)
        return;
    qCInfo(lcLargeClassPanel) << "LargeClassExploreFrame::setup";
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(getFixExploreFrameInitWidth());

    QFrame *titleBar = createImTitleBar();
    QLabel *line = largeclasspanel::newTitleLine(this);
    m_imFrame = createImFrame();
    noticeBoard = createNoticeBoardFrame();
    messageFrame = largeclasspanel::newMessageFrame(this, noticeBoard, m_imFrame);

    containerFrame = createContainerFrame();
    containerFrame->installEventFilter(this);

    QVBoxLayout *layout = newColumn();
    setLayout(layout);
    layout->addWidget(containerFrame);

    const ClassEntry *entry = appcontext::currentClass();
    if (entry && (entry->isSpeedClass || entry->getScenario() == QLatin1String("1"))) {
        auto *invite = new QPushButton(this);
        invite->setStyleSheet(QStringLiteral(
                "QPushButton{background-color: rgba(82,128,251,1);border-radius:1px;color:white;"
                "font-size:14px;}QPushButton:hover{background-color: rgba(109,149,255,1);}"
                "QPushButton:pressed{background-color: rgba(70,109,214,1);}"
                "QPushButton:disabled{background-color: rgba(82,128,251,0.5);}"));
        invite->setObjectName(QStringLiteral("inviteStudentButton"));
        invite->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        invite->setFixedHeight(40);
        invite->setFlat(true);
        invite->setCursor(Qt::PointingHandCursor);
        invite->setText(uiText("inviteStudentButton"));
        connect(invite,
                &QPushButton::clicked,
                this,
                &LargeClassExploreFrame::inviteStudentButtonClicked);
        layout->addWidget(invite);
    }

    imArea = new QFrame(this);
    imArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    QVBoxLayout *areaLayout = newColumn();
    imArea->setLayout(areaLayout);
    areaLayout->addWidget(titleBar);
    areaLayout->addWidget(line);
    reconnectBar = createReconnectTipBar();
    areaLayout->addWidget(reconnectBar);
    areaLayout->addWidget(messageFrame);

    if (entry && (entry->status == kClassWaiting || entry->status == kClassOngoing)) {
        memberListView = new MemberListWebView(this);
        memberListView->setStyleSheet(
                QStringLiteral("MemberListWebView {background-color: rgba(59,63,82,255);}"));
        memberListView->initialize();
        memberListView->tabToDisplay(false);
        areaLayout->addWidget(memberListView);
        connectMemberList();
    }

    if (CefChatWebAdapter *adapter = chatAdapter())
        connect(adapter,
                &CefChatWebAdapter::sigImUnreadMsgNumChanged,
                this,
                &LargeClassExploreFrame::slotImUnreadMsgChanged);

    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_memberCountChanged,
            this,
            &LargeClassExploreFrame::onMemeberChanged);
    connect(hub,
            &NotificationCenter::signal_classStatusUpdated,
            this,
            &LargeClassExploreFrame::classStatusUpdated);
    connect(hub, &NotificationCenter::signal_classEnd, this, &LargeClassExploreFrame::classEnd);
    connect(hub,
            &NotificationCenter::signal_classReplayReady,
            this,
            &LargeClassExploreFrame::classReplayReady);
    if (appcontext::currentUser() && appcontext::currentUser()->isAssistant())
        connect(hub,
                &NotificationCenter::signal_largeClassMask,
                this,
                &LargeClassExploreFrame::onLargeClassMaskChanged);

    if (entry && entry->status == kClassFinished) {
        if (auto *memberTab = findChild<TabBtnMemberListView *>(kMemberTab))
            memberTab->hide();
        if (auto *chatUnderline = findChild<QLabel *>(kChatUnderline))
            chatUnderline->hide();
    }

    imSpacer = new QSpacerItem(1, 0, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    layout->addWidget(imArea);

    chatView = new ChatView(this);
    chatView->hide();
    chatView->installEventFilter(this);
    connect(hub,
            &NotificationCenter::signal_ChatBtnClicked,
            this,
            &LargeClassExploreFrame::slot_chatBtnClicked);
    m_setupDone = true;
}

ReconnectTipBar *LargeClassExploreFrame::createReconnectTipBar()
{
    auto *bar = new ReconnectTipBar(this);
    bar->setFixedHeight(kReconnectBarHeight);
    bar->showBar(false);
    // Shown from the channel's disconnection until it has logged in again.
    ChannelSignals *channel = MsgChannelManager::instance()->getSignalNotifier();
    connect(channel, &ChannelSignals::streamDisconnect, bar, [bar] { bar->showBar(true); });
    connect(channel, &ChannelSignals::streamLogInSuccess, bar, [bar] { bar->showBar(false); });
    return bar;
}

void LargeClassExploreFrame::connectMemberList()
{
    MemberListWebView *list = memberListView;
    if (OnlineListCommunicator *members
        = MsgChannelManager::instance()->getOnlineListCommunicator()) {
        connect(members,
                &OnlineListCommunicator::recvOnlineMembers,
                list,
                &MemberListWebView::slotRecvOnlineMembers);
        connect(members,
                &OnlineListCommunicator::signal_StudentEnterRoom,
                list,
                &MemberListWebView::slotMemberEnterRoom);
        connect(members,
                &OnlineListCommunicator::signal_StudentOffline,
                list,
                &MemberListWebView::slotMemberOffline);
        connect(members,
                &OnlineListCommunicator::signal_recvOnlineMembersList,
                list,
                &MemberListWebView::onRecvOnlineMembersList);
        connect(members,
                &OnlineListCommunicator::signal_recvSearchResult,
                list,
                &MemberListWebView::slot_onRecvSearchResult);
        connect(members,
                &OnlineListCommunicator::sigUnspeakList,
                list,
                &MemberListWebView::slotUnspeakList);
        connect(members,
                &OnlineListCommunicator::sigUnspeakOpResult,
                list,
                &MemberListWebView::slotUnspeakOpResult);
        connect(members,
                &OnlineListCommunicator::sigUnspeakNotify,
                list,
                &MemberListWebView::slotUnspeakNotify);
    }
    if (CefChatWebAdapter *adapter = chatAdapter()) {
        connect(adapter,
                &CefChatWebAdapter::chatLogInSuccess,
                list,
                &MemberListWebView::slotChatLogInSuccess);
        connect(adapter,
                &CefChatWebAdapter::chatDisconnect,
                list,
                &MemberListWebView::slotChatDisconnect);
    }
}

QFrame *LargeClassExploreFrame::createImTitleBar()
{
    auto *titleBar = new QFrame(this);
    titleBar->setStyleSheet(QStringLiteral("background-color:rgba(59,63,82,255);"));
    titleBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titleBar->setFixedHeight(40);
    auto *row = new QHBoxLayout(titleBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    QVBoxLayout *chatColumn = newColumn();
    auto *chatTab = new QPushButton(titleBar);
    chatTab->setObjectName(kChatTab);
    chatTab->setText(uiText("chatTitleTab"));
    chatTab->setStyleSheet(kTabAtCreation);
    chatTab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *badgeRow = new QHBoxLayout(chatTab);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(0);
    unreadLabel = new QLabel(chatTab);
    unreadLabel->setObjectName(QStringLiteral("unreadChatMsgLabel"));
    unreadLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    unreadLabel->setAttribute(Qt::WA_TranslucentBackground, false);
    unreadLabel->setFixedHeight(16);
    unreadLabel->setMinimumWidth(24);
    unreadLabel->setStyleSheet(QStringLiteral(
            "#unreadChatMsgLabel { border-radius:8px; background-color: #ff4d44;color:white;"
            "font-size:10px;padding-left:2px;padding-right:2px;}"));
    unreadLabel->setAlignment(Qt::AlignCenter);
    unreadLabel->hide();
    badgeRow->addStretch(65);
    badgeRow->addWidget(unreadLabel, 0, Qt::AlignTop | Qt::AlignHCenter);
    badgeRow->addStretch(25);
    connect(chatTab, &QPushButton::clicked, this, &LargeClassExploreFrame::slotTabTitleClicked);
    chatColumn->addWidget(chatTab);
    chatColumn->addWidget(newUnderline(titleBar, kChatUnderline), 0, Qt::AlignHCenter);
    row->addLayout(chatColumn);

    QVBoxLayout *memberColumn = newColumn();
    auto *memberTab = new TabBtnMemberListView(this);
    memberTab->setup();
    memberTab->setObjectName(kMemberTab);
    memberTab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    memberTab->setStyleSheet(kTabAtCreation);
    QLabel *memberUnderline = newUnderline(titleBar, kMemberUnderline);
    memberUnderline->hide();
    connect(memberTab,
            &TabBtnMemberListView::sigMemberlistTabClicked,
            this,
            &LargeClassExploreFrame::slotTabTitleClicked);
    memberColumn->addWidget(memberTab);
    memberColumn->addWidget(memberUnderline, 0, Qt::AlignHCenter);
    row->addLayout(memberColumn);

    connect(UserManager::soleInstance,
            &UserManager::signal_userStateUpdated,
            this,
            &LargeClassExploreFrame::onUserHandupNotify);
    return titleBar;
}

QFrame *LargeClassExploreFrame::createContainerFrame()
{
    QFrame *frame = largeclasspanel::newSeatContainer(this, Qt::Vertical);
    auto *column = static_cast<QBoxLayout *>(frame->layout());
    frame->setStyleSheet(kDarkContainer);

    column->addStretch();
    podiumIconLabel = new QLabel(frame);
    podiumIconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    podiumIconLabel->setAttribute(Qt::WA_TranslucentBackground);
    podiumIconLabel->setStyleSheet(
            QStringLiteral("QLabel{background:transparent;border:none;"
                           "image:url(':/bkg/images/preview/seatUpPlatformIcon');}"));
    podiumIconLabel->setAlignment(Qt::AlignCenter);
    podiumIconLabel->setFixedSize(30, 24);
    podiumIconLabel->hide();
    column->addWidget(podiumIconLabel, 0, Qt::AlignHCenter);
    column->addSpacing(2);
    podiumTextLabel = new QLabel(frame);
    podiumTextLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    podiumTextLabel->setStyleSheet(
            QStringLiteral("QLabel{background:transparent; font-size: 12px; color:#4F546D;}  "
                           "QToolTip{background-color:white;color:black;}"));
    podiumTextLabel->setText(uiText("seatUpPlatformTeacherText"));
    podiumTextLabel->setAlignment(Qt::AlignCenter);
    podiumTextLabel->hide();
    column->addWidget(podiumTextLabel, 0, Qt::AlignHCenter);
    column->addStretch();
    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(0);
    podiumNameLabel = new QLabel(frame);
    podiumNameLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    podiumNameLabel->setStyleSheet(QStringLiteral(
            "QLabel{background:transparent; font-size: 14px; color:#FFFFFF; padding-left:6px; "
            "padding-bottom:2px;}  QToolTip{background-color:white;color:black;}"));
    podiumNameLabel->hide();
    nameRow->addWidget(podiumNameLabel, 0, Qt::AlignLeft);
    column->addLayout(nameRow);
    return frame;
}

NoticeBoardFrame *LargeClassExploreFrame::createNoticeBoardFrame()
{
    NoticeBoardFrame *board = largeclasspanel::newNoticeBoard(chatAdapter(), true);
    board->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    board->setFixedHeight(120);
    connect(board, &NoticeBoardFrame::publishNotice, this, &LargeClassExploreFrame::onSendNotice);
    if (CefChatWebAdapter *adapter = chatAdapter()) {
        connect(adapter,
                &CefChatWebAdapter::chatLogInSuccess,
                board,
                &NoticeBoardFrame::onEnablePublish);
        connect(adapter,
                &CefChatWebAdapter::chatDisconnect,
                board,
                &NoticeBoardFrame::onDisablePublish);
        connect(adapter,
                &CefChatWebAdapter::signal_PublishNoticeResult,
                board,
                &NoticeBoardFrame::slot_onPublishNoticeResult);
    }
    return board;
}

void LargeClassExploreFrame::attachActorsPreviewFrame(ActorsPreviewFrame *frame)
{
    ExploreFrame::attachActorsPreviewFrame(frame);
    if (!frame || !containerFrame)
        return;
    actorsPreviewFrame = frame;
    setHintVisible(false);
    largeclasspanel::holdSeats(containerFrame, frame);
    if (const User *user = appcontext::currentUser())
        podiumNameLabel->setText(user->name);
    connect(frame,
            &ActorsPreviewFrame::signal_previewNumChanged,
            this,
            &LargeClassExploreFrame::onPreviewNumChanged,
            Qt::UniqueConnection);
}

void LargeClassExploreFrame::setHintVisible(bool visible)
{
    for (QLabel *label : {podiumIconLabel, podiumTextLabel, podiumNameLabel})
        if (label)
            label->setVisible(visible);
}

void LargeClassExploreFrame::onPreviewNumChanged(int num)
{
    qCInfo(lcLargeClassPanel) << "LargeClassExploreFrame::onPreviewNumChanged:" << num;
    if (!containerFrame)
        return;
    if (num < 1) {
        if (actorsPreviewFrame)
            actorsPreviewFrame->hide();
        containerFrame->setStyleSheet(kDarkContainer);
        const ClassEntry *entry = appcontext::currentClass();
        const User *user = appcontext::currentUser();
        if (previewShown && entry && entry->status == kClassOngoing && user && user->isTeacher())
            setHintVisible(true);
        return;
    }
    setHintVisible(false);
    if (actorsPreviewFrame)
        actorsPreviewFrame->show();
    containerFrame->setStyleSheet(kTransparentContainer);
    previewShown = true;
}

void LargeClassExploreFrame::resizeEvent(QResizeEvent *)
{
    largeclasspanel::fitSeatContainer(containerFrame, width());
}

void LargeClassExploreFrame::classBoardReady()
{
    ExploreFrame::classBoardReady();
    largeClassLoadUserlistPage();
}

void LargeClassExploreFrame::classBoardReadyInner()
{
    if (!noticeBoard)
        return;
    const User *user = appcontext::currentUser();
    noticeBoard->setCanEdit(user && !user->isStudent());
}

void LargeClassExploreFrame::largeClassLoadUserlistPage()
{
    if (!appcontext::exists())
        return;
    const ClassEntry *entry = appcontext::currentClass();
    const User *user = appcontext::currentUser();
    QString address = appcontext::parameter(QStringLiteral("userListPageUrl"));
    const bool interactive
            = appcontext::isLargeClass() && entry && entry->needLianMai
              && (appcontext::parameter(QStringLiteral("backupMixStream")) != QLatin1String("true")
                  || (user && user->isStudent()));
    address += interactive ? QStringLiteral("?classtype=interactive")
                           : QStringLiteral("?classtype=common");
    address += appcontext::interfaceInEnglish() ? QStringLiteral("&language=en")
                                                : QStringLiteral("&language=ch");
    if (!entry) {
        qCInfo(lcLargeClassPanel)
                << "LargeClassExploreFrame::largeClassLoadUserlistPage:curclass is null";
        return;
    }
    address += QStringLiteral("&classstatus=%1").arg(entry->status);
    address += user && user->isAssistant() ? QStringLiteral("&watcher=1")
                                           : QStringLiteral("&watcher=0");
    address += QStringLiteral("&pcnewarch=1");
    address += QStringLiteral("&lessontype=%1").arg(entry->getClassMode());
    address += QStringLiteral("&experiencelesson=%1").arg(entry->lessonType == 2 ? 1 : 0);
    if (memberListView)
        memberListView->loadPage(address);
}

void LargeClassExploreFrame::onMemeberChanged(int num)
{
    if (memberCount.changed(this, num))
        setShowMemberCount(num);
}

void LargeClassExploreFrame::timerEvent(QTimerEvent *)
{
    if (memberCount.expired(this))
        setShowMemberCount(memberCount.latest());
}

void LargeClassExploreFrame::setShowMemberCount(int)
{
    auto *memberTab = findChild<TabBtnMemberListView *>(kMemberTab);
    if (memberTab && memberListView)
        memberTab->setMemberCoutText(
                uiText("memberListTitleTab").arg(memberListView->getMemberCount()));
}

void LargeClassExploreFrame::onUserHandupNotify(const UserState *state)
{
    auto *memberTab = findChild<TabBtnMemberListView *>(kMemberTab);
    if (!state || !memberTab)
        return;
    qCInfo(lcLargeClassPanel).nospace()
            << "LargeClassExploreFrame::onUserHandupNotify:userId=" << state->getId()
            << ",handup=" << (state->isHandup() ? "true" : "false");
    if (state->getId().isEmpty())
        return;
    const bool someoneHandup = state->isHandup() || UserManager::soleInstance->isSomeOneHandup();
    memberTab->displayRedDotTip(someoneHandup && !memberTab->isTabSelect());
}

void LargeClassExploreFrame::slotTabTitleClicked(bool)
{
    auto *chatTab = findChild<QPushButton *>(kChatTab);
    auto *memberTab = findChild<TabBtnMemberListView *>(kMemberTab);
    auto *chatUnderline = findChild<QLabel *>(kChatUnderline);
    auto *memberUnderline = findChild<QLabel *>(kMemberUnderline);
    CefChatWebAdapter *adapter = chatAdapter();
    if (sender() != chatTab) {
        qCInfo(lcLargeClassPanel) << "slotTabTitleClicked memberlistbutton selected";
        messageFrame->hide();
        if (memberListView)
            memberListView->tabToDisplay(true);
        if (chatTab)
            chatTab->setStyleSheet(kPlainChatTab);
        if (memberTab) {
            memberTab->setBtnSelect(true);
            memberTab->displayRedDotTip(false);
        }
        if (chatUnderline)
            chatUnderline->hide();
        if (memberUnderline)
            memberUnderline->show();
        if (adapter)
            adapter->onSendUnreadMessage(adapter->getUnreadMsgNum(), false);
        return;
    }
    qCInfo(lcLargeClassPanel) << "slotTabTitleClicked chatbutton selected";
    selectChatTab(kSelectedChatTabB);
    if (adapter)
        adapter->onSendUnreadMessage(adapter->getUnreadMsgNum(), true);
    slotImUnreadMsgChanged(0);
}

void LargeClassExploreFrame::selectChatTab(const QString &chatTabStyle)
{
    messageFrame->show();
    if (memberListView)
        memberListView->tabToDisplay(false);
    if (auto *chatTab = findChild<QPushButton *>(kChatTab))
        chatTab->setStyleSheet(chatTabStyle);
    if (auto *memberTab = findChild<TabBtnMemberListView *>(kMemberTab))
        memberTab->setBtnSelect(false);
    if (auto *chatUnderline = findChild<QLabel *>(kChatUnderline))
        chatUnderline->show();
    if (auto *memberUnderline = findChild<QLabel *>(kMemberUnderline))
        memberUnderline->hide();
}

void LargeClassExploreFrame::showImFrame()
{
    selectChatTab(kSelectedChatTabA);
    if (auto *memberTab = findChild<TabBtnMemberListView *>(kMemberTab))
        memberTab->setMemberCoutText(uiText("memberListTitleTab").arg(0));
}

void LargeClassExploreFrame::showMessageFrame()
{
    if (!findChild<QPushButton *>(kChatTab) || !findChild<TabBtnMemberListView *>(kMemberTab))
        return;
    selectChatTab(kPlainChatTab);
}

void LargeClassExploreFrame::clearUnreadBadge()
{
    if (CefChatWebAdapter *adapter = chatAdapter())
        adapter->resetUnreadMsgNum();
    unreadLabel->clear();
    unreadLabel->hide();
}

void LargeClassExploreFrame::slotImUnreadMsgChanged(int num)
{
    QWidget *mainWindow = roomaccess::mainWindow();
    if (!mainWindow)
        return;
    CefChatWebAdapter *adapter = chatAdapter();
    if (!adapter) {
        qCInfo(lcLargeClassPanel)
                << "LargeClassExploreFrame::slotImUnreadMsgChanged:imController is null";
        return;
    }
    if (num < 0 || !unreadLabel)
        num = 0;
    if (roomaccess::isScreenShared()) {
        if (chatView && chatView->isVisible())
            adapter->resetUnreadMsgNum();
        else
            Q_EMIT NotificationCenter::instance()->signal_unreadMsgChanged(num);
    }
    auto *chatUnderline = findChild<QLabel *>(kChatUnderline);
    if (!chatUnderline)
        return;
    if (num > 0 && chatUnderline->isHidden()) {
        unreadLabel->setText(num < kBadgeLimit ? QStringLiteral("%1").arg(num)
                                               : QStringLiteral("%1+").arg(kBadgeLimit - 1));
        unreadLabel->show();
        return;
    }
    if (unreadLabel)
        clearUnreadBadge();
}

void LargeClassExploreFrame::slot_chatBtnClicked()
{
    if (!chatView || chatView->isVisible())
        return;
    QPoint corner;
    if (QWidget *mainWindow = roomaccess::mainWindow())
        corner = mainWindow->mapToGlobal(mainWindow->rect().bottomRight());
    if (CefChatWebAdapter *adapter = chatAdapter())
        adapter->onSendUnreadMessage(adapter->getUnreadMsgNum(), true);
    slotImUnreadMsgChanged(0);
    chatView->move(corner.x() - 70 - chatView->width(), corner.y() - 20 - chatView->height());
    chatView->show();
}

bool LargeClassExploreFrame::eventFilter(QObject *obj, QEvent *event)
{
    if (obj == chatView && event->type() == QEvent::Hide) {
        if (CefChatWebAdapter *adapter = chatAdapter()) {
            adapter->resetUnreadMsgNum();
            adapter->onSendUnreadMessage(adapter->getUnreadMsgNum(), false);
        }
    }
    return ExploreFrame::eventFilter(obj, event);
}

void LargeClassExploreFrame::shareScreen()
{
    // A share told again while the chat area is in the pop-up already would
    // put a second stand-in into the layout.
    if (!chatView || !imArea || !layout() || chatView->imFrame() == imArea)
        return;
    layout()->removeWidget(imArea);
    layout()->addItem(imSpacer);
    chatView->attachImFrame(imArea);
    const int unread = unreadLabel ? unreadLabel->text().toInt() : 0;
    Q_EMIT NotificationCenter::instance()->signal_unreadMsgChanged(unread);
    if (CefChatWebAdapter *adapter = chatAdapter())
        adapter->onSendUnreadMessage(adapter->getUnreadMsgNum(), false);
}

void LargeClassExploreFrame::unshareScreen()
{
    if (!chatView || !imArea || !layout() || chatView->imFrame() != imArea)
        return;
    layout()->removeItem(imSpacer);
    chatView->detachImFrame();
    imArea->setParent(this);
    layout()->addWidget(imArea);
    imArea->show();
    chatView->hide();
    auto *memberTab = findChild<TabBtnMemberListView *>(kMemberTab);
    if (!memberTab)
        return;
    if (memberTab->isTabSelect() && messageFrame->isHidden()) {
        // Shown and hidden once so that it stays hidden in its new place.
        messageFrame->show();
        messageFrame->hide();
    } else if (!memberTab->isTabSelect() && unreadLabel) {
        if (CefChatWebAdapter *adapter = chatAdapter()) {
            adapter->resetUnreadMsgNum();
            adapter->onSendUnreadMessage(adapter->getUnreadMsgNum(), true);
        }
        clearUnreadBadge();
    }
}

void LargeClassExploreFrame::onSendNotice(const QString &msg)
{
    if (CefChatWebAdapter *adapter = chatAdapter())
        adapter->sendNoticeMsg(msg);
}

void LargeClassExploreFrame::onLargeClassMaskChanged(const QString &maskKey)
{
    if (containerFrame)
        containerFrame->setStyleSheet(maskKey.isEmpty() ? kTransparentContainer : kDarkContainer);
}

void LargeClassExploreFrame::classStatusUpdated(const ClassEntry *entry)
{
    if (!entry || entry->status == kClassWaiting || entry->status == kClassOngoing)
        return;
    if (actorsPreviewFrame)
        actorsPreviewFrame->hide();
    if (noticeBoard)
        noticeBoard->show();
    if (entry->status != kClassFinished)
        return;
    if (containerFrame && entry->recordMode != kKeepContainerRecordMode)
        containerFrame->hide();
    if (messageFrame)
        messageFrame->show();
    if (memberListView)
        memberListView->tabToDisplay(false);
    for (const QString &name : {kChatUnderline, kMemberUnderline})
        if (auto *underline = findChild<QLabel *>(name))
            underline->hide();
    if (auto *memberTab = findChild<TabBtnMemberListView *>(kMemberTab))
        memberTab->hide();
    if (auto *chatTab = findChild<QPushButton *>(kChatTab))
        chatTab->setStyleSheet(kPlainChatTab);
}

void LargeClassExploreFrame::classEnd(const ClassEntry *entry)
{
    ExploreFrame::classEnd(entry);
    classStatusUpdated(entry);
    if (!containerFrame)
        return;
    containerFrame->setStyleSheet(kDarkContainer);
    setHintVisible(false);
}

void LargeClassExploreFrame::classReplayReady(const ClassEntry *entry)
{
    if (!entry || !containerFrame)
        return;
    if (entry->recordMode != kKeepContainerRecordMode)
        containerFrame->hide();
    else
        containerFrame->setStyleSheet(kTransparentContainer);
}

void LargeClassExploreFrame::inviteStudentButtonClicked()
{
    SpeedClassShareDialog::inviteStudents(this);
}

void LargeClassExploreFrame::reset()
{
    ExploreFrame::reset();
    LargeClassStudentInfo::instance()->setOnlineStudentCount(0);
    setHintVisible(false);
    previewShown = false;
    if (actorsPreviewFrame)
        actorsPreviewFrame->hide();
    if (noticeBoard)
        noticeBoard->reset();
    if (containerFrame)
        containerFrame->setStyleSheet(kDarkContainer);
    memberCount.stop(this);
    if (reconnectBar)
        reconnectBar->showBar(false);
    if (memberListView) {
        memberListView->reset();
        showImFrame();
    }
    // The pop-up is kept for the next class on this page: the panel is not
    // built again, so a deleted pop-up would leave screen share without chat.
    if (chatView) {
        unshareScreen();
        chatView->hide();
    }
}
