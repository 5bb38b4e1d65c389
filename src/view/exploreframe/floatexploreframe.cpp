#include "view/exploreframe/floatexploreframe.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/contextcontrollers.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "profile.h"
#include "report/modules/reportcommonlog.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/common/windowshape.h"
#include "view/exploreframe/rewardpopviewright.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/exploreframe/usertoolcasepopup.h"
#include "view/moveablewindow/moveableframe.h"
#include "view/popup/saveblackboradpopview.h"
#include "view/previewcontainer/smallclasschangelayoutbtn.h"
#include "view/smallclasschatview/smallclasschatview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcFloatExploreFrame, "classdesk.exploreframe")

namespace {

const int kFloatExploreFrameButtonWidth = 40;
const int kFloatExploreFrameButtonHeight = 32;
// The slide animation's tick.
const int kSweepIntervalMs = 15;
// The user-management menu: its width, one row's height and the spacing
// above and below the rows.
const int kUserMenuWidth = 120;
const int kUserMenuRowHeight = 34;
const int kUserMenuSpacing = 8;
// The menus stand left of their buttons, shifted left by this.
const int kMenuOffsetX = -12;
// The reward pop-up's top above its anchor's.
const int kRewardPopRaise = 14;

QString tipText(const QString &key)
{
    return UISettings::soleInstance()->getString(key);
}

QWidget *floatExploreFrameMainWindow()
{
    return roomaccess::mainWindow();
}

} // namespace

FloatExploreFrame::FloatExploreFrame(QWidget *parent)
    : FrameBase(parent)
{
    translucency::makeTranslucent(this, translucency::Fallback::Background);
    SetTrackVisible(true, false);
}

FloatExploreFrame::~FloatExploreFrame()
{
    if (m_sweepTimer)
        m_sweepTimer->stop();
    if (m_smallClassChatView) {
        m_smallClassChatView->close();
        m_smallClassChatView->deleteLater();
        m_smallClassChatView = nullptr;
    }
}

void FloatExploreFrame::setup()
{
    qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::setup";
    if (m_setupDone) {
        qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::setup:already setup,ret";
        return;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("QToolTip {background-color:white; color: black;}"));
    m_container = new QFrame(this);
    m_container->setGeometry(0, 0, Constants::floatExploerFrameCtrlBarWidth, height());
    auto *containerLayout = new QHBoxLayout(m_container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(0);

    m_controlBar = setupControlBar();
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The offset spacer: its height moves the column down.
    m_offsetSpacer = new QFrame;
    m_offsetSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_offsetSpacer->setFixedHeight(1);
    column->addWidget(m_offsetSpacer);
    column->addWidget(m_controlBar, 0, Qt::AlignVCenter);
    containerLayout->addLayout(column);

    m_sideArea = new QFrame(this);
    m_sideArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_sideArea->hide();
    containerLayout->addWidget(m_sideArea);
    auto *sideLayout = new QVBoxLayout(m_sideArea);
    sideLayout->setSpacing(0);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    if (appcontext::appModeOrNone() == AppMode1vsN
        || appcontext::appModeOrNone() == AppModeSmallClass)
        createSmallClassChatView();
    createFloatCloudBoxFrame();
    if (studentRankShown()) {
        m_rankHolder = new QFrame;
        m_rankHolder->hide();
        m_rankHolder->setStyleSheet(
                UISettings::soleInstance()->getBackground(QStringLiteral("floatExploreFrame")));
        m_rankHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        sideLayout->addWidget(m_rankHolder);
        auto *rankLayout = new QVBoxLayout(m_rankHolder);
        rankLayout->setContentsMargins(20, 20, 20, 20);
        createStudentRankFrame();
    }
    setFixedWidth(Constants::floatExploerFrameCtrlBarWidth);
    if (appcontext::appModeOrNone() == AppMode1vsN
        || appcontext::appModeOrNone() == AppModeSmallClass)
        connectUnreadCount();
    // The bar stands over the board's right edge, full height: it shows, and
    // takes clicks on, its column and the slid-out side area alone.
    WindowShape::follow(this, {m_controlBar, m_sideArea});

    m_sweepTimer = new QTimer(this);
    m_sweepTimer->setInterval(kSweepIntervalMs);
    connect(m_sweepTimer, &QTimer::timeout, this, &FloatExploreFrame::singleStepMove);
    connectHub();
    enableForTeacherUntilRestored();
    m_setupDone = true;
}

void FloatExploreFrame::connectHub()
{
    NotificationCenter *center = NotificationCenter::instance();
    connect(center,
            &NotificationCenter::signal_classStatusUpdated,
            this,
            &FloatExploreFrame::classStatusUpdated);
    connect(center, &NotificationCenter::signal_classEnd, this, &FloatExploreFrame::classEnd);
    connect(center,
            &NotificationCenter::signal_classStarted,
            this,
            &FloatExploreFrame::classStarted);
    if (appcontext::appModeOrNone() == AppMode1vsN
        || appcontext::appModeOrNone() == AppModeSmallClass)
        connect(center,
                &NotificationCenter::signal_ChatBtnClicked,
                this,
                &FloatExploreFrame::slot_ChatBtnClicked);
    connect(center,
            &NotificationCenter::signal_LargeClassSignInViewVisible,
            this,
            &FloatExploreFrame::slot_largeClassSignInViewVisible);
    // The hub passes the actor by reference: a direct connection.
    connect(center,
            &NotificationCenter::signal_unmuteActor,
            this,
            &FloatExploreFrame::slot_unmuteActor,
            Qt::DirectConnection);
    connect(center,
            &NotificationCenter::signal_muteAllAudio,
            this,
            &FloatExploreFrame::toggleMuteAllAudio);
    connect(center,
            &NotificationCenter::signal_authorizeAll,
            this,
            &FloatExploreFrame::toggleAuthorizeAll);
    connect(center,
            &NotificationCenter::signal_rewardAll,
            this,
            &FloatExploreFrame::toggleAwardPartialUser);
    if (appcontext::currentUserIsTeacher())
        connect(center,
                &NotificationCenter::signal_enable_user_operate,
                this,
                &FloatExploreFrame::enableUserOperate);
}

void FloatExploreFrame::enableForTeacherUntilRestored()
{
    const int status = appcontext::currentClassStatus();
    if (!appcontext::currentUserIsTeacher() || (status != 1 && status != 2))
        return;
    // The join sequence restores the class's documents first; the bar takes
    // clicks once it has, which it reports through the hub.
    setEnabled(getSerializationCenter()->isRecoverDocDone());
}

QStringList FloatExploreFrame::listedButtons()
{
    return Profile::instance()->getStringArray(QStringLiteral("ui.controlBar.buttons"));
}

bool FloatExploreFrame::studentRankShown()
{
    return listedButtons().contains(QLatin1String("studentRank"))
           && appcontext::parameter(QStringLiteral("smallClassMode")) == QLatin1String("partial");
}

QFrame *FloatExploreFrame::createControlBarFrame()
{
    auto *bar = new QFrame(m_container ? m_container : this);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    bar->setFixedWidth(Constants::floatExploerFrameCtrlBarWidth);
    bar->setVisible(true);
    bar->setStyleSheet(
            QStringLiteral("QFrame {background-color: rgba(59,63,82,255);"
                           "border-top-left-radius:10px;border-bottom-left-radius:10px;}"));
    auto *layout = new QVBoxLayout(bar);
    layout->setSpacing(10);
    return bar;
}

QToolButton *FloatExploreFrame::addToColumn(QLayout *column, QToolButton *button)
{
    column->addWidget(button);
    column->setAlignment(button, Qt::AlignHCenter);
    return button;
}

QFrame *FloatExploreFrame::setupControlBar()
{
    QFrame *bar = createControlBarFrame();
    QLayout *column = bar->layout();
    const QStringList listed = listedButtons();
    const auto has = [&listed](const char *word) {
        return listed.contains(QLatin1String(word));
    };
    const User *user = appcontext::currentUser();
    const bool teacher = user && user->isTeacher();
    const bool student = user && user->isStudent();
    const bool assistant = user && user->isAssistant();
    const int mode = appcontext::appModeOrNone();
    const ClassEntry *entry = appcontext::currentClass();
    const auto add = [this,
                      column](const char *name, const char *icon, const char *tip, bool checkable) {
        return addToColumn(
                column,
                createControlButton(
                        QLatin1String(name), QLatin1String(icon), QLatin1String(tip), checkable));
    };

    if (mode == AppMode1vsN || mode == AppModeSmallClass)
        addLayoutChangeButton(column);
    if (teacher && has("muteAllAudio") && mode == AppModeSmallClass) {
        QToolButton *button
                = add("muteAllAudioButton", "icon_lu_all_audio_muted_new", "muteAllAudio", true);
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::toggleMuteAllAudio);
    }
    if (teacher && (has("authorizeAll") || has("rewardAll"))) {
        QToolButton *button = add("userMarButton", "icon_lu_user_mgr", "userMarTip", false);
        button->hide();
        connect(button,
                &QToolButton::clicked,
                this,
                &FloatExploreFrame::slot_onClickUserToolCaseBtn);
    }
    if (teacher && has("cloudbox")) {
        QToolButton *button = add("cloudboxButton", "icon_lu_cloudbox", "openPPT", false);
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::toggleCloudbox);
    }
    if (teacher && mode == AppModeSmallClass
        && !(entry && (entry->sameCity || entry->isLiteWeightClassEntry()))) {
        QToolButton *button
                = add("studentGroupButton", "icon_lu_student_group", "StudentList", false);
        // The grouping dialog belongs to the docked tool bar, which declares
        // the slot; other bars keep the button without an action.
        if (metaObject()->indexOfSlot("slot_studentGroupBtnClicked()") >= 0)
            connect(button, SIGNAL(clicked(bool)), this, SLOT(slot_studentGroupBtnClicked()));
    }
    if (studentRankShown()) {
        QToolButton *button = add("studentRankButton", "icon_lu_student_rank", "studentRank", true);
        button->hide();
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::toggleStudentRank);
    }
    if (teacher) {
        QToolButton *button
                = add("signInButton", "icon_lu_student_signIn", "largeClassSignIn", true);
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::onSignIn);
    }
    if (teacher && has("shareScreen")) {
        QToolButton *button = add("shareScreenButton", "share_screen_ico", "shareScreen", false);
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::onShareScreen);
    }
    if (has("saveblackboard") && !assistant && (mode != AppModeSmallClass || teacher)
        && (mode != AppModeLargeClass || !student)) {
        QToolButton *button = add("saveblackboard", "save_blackboard", "saveBlackBoardTip", false);
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::slot_saveSingleBlackBoard);
    }
    if (has("message") && appcontext::currentClassStatus() != 3
        && (mode != AppModeSmallClass || teacher))
        addToColumn(column, createMessageButton());
    if (teacher) {
        QToolButton *button = add("toolcase", "toolsetsubbtn/toolset_btn", "toolcase", true);
        button->hide();
        button->setChecked(false);
        connect(button, &QToolButton::clicked, this, &FloatExploreFrame::slot_onClickToolCaseBtn);
    }
    if (column->count() == 0)
        bar->hide();
    return bar;
}

void FloatExploreFrame::addLayoutChangeButton(QLayout *column)
{
    const bool teacher = appcontext::currentUserIsTeacher();
    // An assistant's seats of a large-group class are the students' row,
    // which has no other layout: a switch there would do nothing.
    const bool assistant = appcontext::currentUser() && appcontext::currentUser()->isAssistant()
                           && !appcontext::isLargeGroupClass();
    if (m_changeLayoutBtn || !(teacher || (assistant && appcontext::currentClassStatus() != 3)))
        return;
    // The teacher's shows once the class runs; the assistant's at once.
    m_changeLayoutBtn = new SmallclassChangeLayoutBtn;
    m_changeLayoutBtn->Init(50, 60, teacher);
    m_changeLayoutBtn->setVisible(!teacher);
    column->addWidget(m_changeLayoutBtn);
    column->setAlignment(m_changeLayoutBtn, Qt::AlignHCenter);
    connect(m_changeLayoutBtn,
            &SmallclassChangeLayoutBtn::signal_pageClick,
            this,
            &FloatExploreFrame::onChangeLayoutClicked);
}

QToolButton *FloatExploreFrame::createMessageButton()
{
    QToolButton *button = createControlButton(QStringLiteral("messageButton"),
                                              QStringLiteral("icon_lu_chat"),
                                              QStringLiteral("message"),
                                              false);
    connect(button, &QToolButton::clicked, this, &FloatExploreFrame::onChat);
    // The unread badge sits in the button's top right corner.
    m_unreadChatMsgLabel = new QLabel;
    m_unreadChatMsgLabel->setObjectName(QStringLiteral("unreadChatMsgLabel"));
    m_unreadChatMsgLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_unreadChatMsgLabel->setAttribute(Qt::WA_TranslucentBackground, false);
    m_unreadChatMsgLabel->setFixedHeight(16);
    m_unreadChatMsgLabel->setMinimumWidth(24);
    m_unreadChatMsgLabel->setAlignment(Qt::AlignCenter);
    m_unreadChatMsgLabel->setStyleSheet(QStringLiteral(
            "#unreadChatMsgLabel { border-radius:8px; background-color: "
            "#ff4d44;color:white;font-size:10px;padding-left:2px;padding-right:2px;}"));
    m_unreadChatMsgLabel->hide();
    auto *badgeLayout = new QHBoxLayout(button);
    badgeLayout->setSpacing(0);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(m_unreadChatMsgLabel, 0, Qt::AlignRight | Qt::AlignTop);
    return button;
}

QToolButton *FloatExploreFrame::createControlButton(const QString &objectName,
                                                    const QString &iconName,
                                                    const QString &tipKey,
                                                    bool checkable)
{
    auto *button = new QToolButton;
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(kFloatExploreFrameButtonWidth, kFloatExploreFrameButtonHeight);
    button->setToolTip(tipText(tipKey));
    button->setCheckable(checkable);
    button->installEventFilter(this);
    button->setStyleSheet(
            QStringLiteral("QToolButton:hover{background-color: "
                           "rgba(222,228,255,50);border-radius:6px;}QToolButton {image: "
                           "url(':/icon/images/%1.png'); background-color:transparent; "
                           "border:none;}QToolButton:checked{background-color: "
                           "rgba(222,228,255,50);border-radius:6px;}QToolButton:press{"
                           "background-color: rgba(222,228,255,50);border-radius:6px;}"
                           "QToolButton { background-position:center; width: %2px; "
                           "height:%3px;} QToolTip{background-color:white;color:black;}")
                    .arg(iconName,
                         QString::number(kFloatExploreFrameButtonWidth),
                         QString::number(kFloatExploreFrameButtonHeight)));
    return button;
}

void FloatExploreFrame::updateControlButton(const QString &objectName,
                                            const QString &iconName,
                                            const QString &tipKey,
                                            bool checkable)
{
    auto *button = findChild<QToolButton *>(objectName);
    if (!button)
        return;
    button->setToolTip(tipText(tipKey));
    button->setCheckable(checkable);
    button->setStyleSheet(
            QStringLiteral("QToolButton {image: url(':/icon/images/%1.png'); "
                           "background-color:transparent; border:none;}QToolButton:hover{"
                           "background-color: rgba(222,228,255,50);border-radius:6px;}"
                           "QToolButton:checked{background-color: "
                           "rgba(222,228,255,50);border-radius:6px;}QToolButton:press{"
                           "background-color: rgba(222,228,255,50);border-radius:6px;}"
                           "QToolButton { background-position:center; }QToolTip{"
                           "background-color:white;color:black;}")
                    .arg(iconName));
}

void FloatExploreFrame::updateAllButtonsState()
{
    updateToggleMuteAllAudionButton();
}

void FloatExploreFrame::updateToggleMuteAllAudionButton()
{
    const ClientContext *context = ClientContext::clientContext;
    auto *controller
            = context ? qobject_cast<TeacherClassController *>(context->classController) : nullptr;
    if (!controller)
        return;
    const bool allMuted = controller->isAllAudioMuted();
    const MuteAllIcons icons = muteAllIcons();
    updateControlButton(QStringLiteral("muteAllAudioButton"),
                        allMuted ? icons.allMuted : icons.notAllMuted,
                        allMuted ? QStringLiteral("unmuteAllAudio")
                                 : QStringLiteral("muteAllAudio"),
                        false);
}

FloatExploreFrame::MuteAllIcons FloatExploreFrame::muteAllIcons() const
{
    return {QStringLiteral("icon_lu_all_audio_unmuted_new"),
            QStringLiteral("icon_lu_all_audio_muted_new")};
}

void FloatExploreFrame::setControlButtonChecked(const QString &objectName, bool checked)
{
    if (auto *button = findChild<QToolButton *>(objectName))
        button->setChecked(checked);
}

void FloatExploreFrame::setButtonVisible(const QString &objectName, bool visible)
{
    if (auto *button = findChild<QWidget *>(objectName))
        button->setVisible(visible);
}

void FloatExploreFrame::setControlBarOffset(int pixels)
{
    if (m_offsetSpacer)
        m_offsetSpacer->setFixedHeight(pixels);
}

void FloatExploreFrame::ShowSmallclassChangeLayouBtn(bool visible)
{
    if (m_changeLayoutBtn)
        m_changeLayoutBtn->setVisible(visible);
}

void FloatExploreFrame::classStatusUpdated(const ClassEntry *entry)
{
    if (!entry)
        return;
    const int status = entry->status;
    const bool open = status != 3 && status != 4;
    const bool ongoing = status == 2;
    setButtonVisible(QStringLiteral("muteAllAudioButton"), open);
    setButtonVisible(QStringLiteral("userMarButton"), ongoing);
    setButtonVisible(QStringLiteral("cloudboxButton"), open);
    setButtonVisible(QStringLiteral("onlineTestButton"), ongoing);
    setButtonVisible(QStringLiteral("shareScreenButton"), ongoing);
    setButtonVisible(QStringLiteral("toolcase"), ongoing);
    setButtonVisible(QStringLiteral("studentGroupButton"), ongoing);
    setButtonVisible(QStringLiteral("studentRankButton"), ongoing);
    // The assistant's layout switch stays as built.
    if (m_changeLayoutBtn && appcontext::currentUserIsTeacher())
        m_changeLayoutBtn->setVisible(ongoing);
    // The roll call follows the current class, whichever record was passed.
    const ClassEntry *current = appcontext::currentClass();
    const bool signIn = appcontext::currentUserIsTeacher() && current
                        && current->getClassMode() == 2 && current->status == 2;
    setButtonVisible(QStringLiteral("signInButton"), signIn);
    setButtonVisible(QStringLiteral("signIn"), signIn);
    setButtonVisible(QStringLiteral("saveblackboard"), status == 1 || status == 2);
    if (appcontext::appModeOrNone() == AppMode1vs1)
        setButtonVisible(QStringLiteral("snapShotButton"), open);
    updateControlbarVisible();
    if (m_container && m_container->layout())
        m_container->layout()->activate();
}

void FloatExploreFrame::classStarted(const ClassEntry *entry)
{
    if (entry)
        classStatusUpdated(entry);
}

void FloatExploreFrame::classEnd(const ClassEntry *entry)
{
    if (!entry)
        return;
    if (entry->status == 3) {
        shrinkFrame();
        onHideCloudbox();
        if (m_changeLayoutBtn)
            m_changeLayoutBtn->hide();
    }
    classStatusUpdated(entry);
}

void FloatExploreFrame::updateControlbarVisible()
{
    if (!m_controlBar || !m_controlBar->layout())
        return;
    QLayout *layout = m_controlBar->layout();
    bool anyShown = false;
    for (int i = 0; i < layout->count() && !anyShown; ++i) {
        const QWidget *widget = layout->itemAt(i)->widget();
        anyShown = widget && !widget->isHidden();
    }
    m_controlBar->setVisible(anyShown);
}

void FloatExploreFrame::reset()
{
    if (m_cloudBoxWindow)
        m_cloudBoxWindow->removeEventFilter(this);
    if (m_smallClassChatView) {
        m_smallClassChatView->reset();
        m_smallClassChatView->hide();
    }
    updateControlbarVisible();
    m_bStreamOpened = false;
    onHideCloudbox();
    m_keepOpen = false;
}

void FloatExploreFrame::hideMenus()
{
    if (m_toolCasePop)
        m_toolCasePop->hide();
    if (m_userToolCasePop)
        m_userToolCasePop->hide();
    if (m_saveBoardPop)
        m_saveBoardPop->show(false, nullptr);
}

void FloatExploreFrame::hideTools()
{
    hideMenus();
    if (m_rewardPop)
        m_rewardPop->hide();
}

bool FloatExploreFrame::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        m_keepOpen = false;
        break;
    case QEvent::WindowDeactivate:
        // A window the bar opened itself takes the activation: the bar
        // stays as it is once.
        if (!m_keepOpen)
            shrinkFrame();
        m_keepOpen = false;
        return true;
    default:
        break;
    }
    return FrameBase::event(event);
}

bool FloatExploreFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
        && watched->metaObject() == &QToolButton::staticMetaObject) {
        static_cast<QToolButton *>(watched)->click();
        return true;
    }
    if (event->type() == QEvent::Resize && watched->isWidgetType()
        && watched->objectName() == QLatin1String("cloudBoxFrame")) {
        auto *window = static_cast<QWidget *>(watched);
        if (auto *background = window->findChild<QWidget *>(QStringLiteral("cloudBoxBgFrame")))
            background->resize(window->size());
    }
    return FrameBase::eventFilter(watched, event);
}

void FloatExploreFrame::resizeEvent(QResizeEvent *event)
{
    FrameBase::resizeEvent(event);
    if (m_container && m_container->height() != height())
        m_container->resize(m_container->width(), height());
}

// The buttons' actions.

void FloatExploreFrame::toggleMuteAllAudio()
{
    qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::toggleMuteAllAudio:";
    TeacherClassController *controller = appcontext::teacherController();
    if (!controller)
        return;
    // While the share carries the computer's sound, the students'
    // microphones stay closed.
    if (!appcontext::newScreenshare() && controller->isAllAudioMuted()
        && controller->isScreenSharing() && controller->isShareComputerSound()) {
        popTipDialogWithKey(QStringLiteral("ShareScreenCannotMuteTipsText"),
                            true,
                            floatExploreFrameMainWindow());
        return;
    }
    controller->toggleMuteAllAudio();
    updateToggleMuteAllAudionButton();
}

void FloatExploreFrame::slot_unmuteActor(QString &actorId)
{
    if (actorId == QLatin1String("all"))
        toggleMuteAllAudio();
}

void FloatExploreFrame::toggleAuthorizeAll(bool authorize)
{
    qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::toggleAuthorizeAll:";
    TeacherClassController *controller = appcontext::teacherController();
    if (!controller)
        return;
    if (!controller->isAllUsersAuthorized()) {
        const int maximum = controller->getMaxAuthorizeNum();
        if (UserManager::soleInstance->getJoinedStudents().size() > maximum) {
            QString text = tipText(QStringLiteral("authMaxNumberTip"));
            if (text.isEmpty())
                text = QStringLiteral("error:%1");
            popTipDialog(text.arg(maximum), true, floatExploreFrameMainWindow());
            return;
        }
    }
    controller->authorizeAllUsers(authorize);
}

void FloatExploreFrame::onRevokeAuthorizeAllUsers()
{
    if (TeacherClassController *controller = appcontext::teacherController())
        controller->revokeAuthorizeAllUsers();
}

void FloatExploreFrame::refuseWhileStreamOpened(const QString &buttonName)
{
    popTipDialog(tipText(QStringLiteral("openstreamTip")), true, this);
    setControlButtonChecked(buttonName, false);
}

void FloatExploreFrame::slot_saveSingleBlackBoard()
{
    qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::slot_saveSingleBlackBoard"
                                << m_bStreamOpened;
    if (m_bStreamOpened) {
        refuseWhileStreamOpened(QStringLiteral("saveblackboard"));
        return;
    }
    hideTools();
    const User *user = appcontext::currentUser();
    if (!user)
        return;
    const ClassEntry *entry = appcontext::currentClass();
    // A student, and everyone in an experience lesson, saves the current
    // page at once; the teacher chooses in a menu.
    if (user->isStudent() || (entry && entry->lessonType == 2)) {
        Q_EMIT NotificationCenter::instance()->signal_saveSingleBlackBoard();
        return;
    }
    if (!user->isTeacher())
        return;
    if (!m_saveBoardPop) {
        m_saveBoardPop = new SaveBlackboradPopView(floatExploreFrameMainWindow());
        m_saveBoardPop->setup();
    }
    if (auto *button = findChild<QToolButton *>(QStringLiteral("saveblackboard")))
        m_saveBoardPop->show(true, button);
}

void FloatExploreFrame::onShareScreen()
{
    qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::onShareScreen";
    if (m_bStreamOpened) {
        refuseWhileStreamOpened(QStringLiteral("shareScreenButton"));
        return;
    }
    hideTools();
    const ClassController *controller = appcontext::classController();
    if (controller && controller->isScreenSharing())
        return;
    shareScreen(true);
    Q_EMIT signal_shareScreen();
}

void FloatExploreFrame::onDocNavListHidden()
{
    qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::onDocNavListHidden";
    if (m_bStreamOpened)
        refuseWhileStreamOpened(QStringLiteral("shareScreenButton"));
}

void FloatExploreFrame::shareScreen(bool sharing)
{
    const ClassEntry *entry = appcontext::currentClass();
    if (!entry || (entry->status != 1 && entry->status != 2))
        return;
    const int mode = appcontext::appModeOrNone();
    ClassController *controller = appcontext::classController();
    if (sharing && mode == AppModeLargeClass && entry->needLianMai && controller
        && controller->isLianMai()) {
        // A co-host on stage keeps the large class's bar as it is; with the
        // backup mix stream only the students' bars.
        const bool backupMix
                = appcontext::parameter(QStringLiteral("backupMixStream")) == QLatin1String("true");
        if (!backupMix || (appcontext::currentUser() && appcontext::currentUser()->isStudent()))
            return;
    }
    if (mode == AppModeLargeClass) {
        setButtonVisible(QStringLiteral("shareScreenButton"), !sharing);
        return;
    }
    const ClassEntry *bound = controller ? controller->getClassEntry() : nullptr;
    setButtonVisible(
            QStringLiteral("toolcase"),
            !(sharing && mode == AppModeSmallClass && bound && bound->getClassMode() == 9));
    for (const char *name : {"snapShotButton",
                             "cloudboxButton",
                             "onlineTestButton",
                             "shareScreenButton",
                             "studentRankButton",
                             "saveblackboard"})
        setButtonVisible(QLatin1String(name), !sharing);
    onHideCloudbox();
}

void FloatExploreFrame::onSignIn()
{
    hideTools();
    const QString button = QStringLiteral("signInButton");
    // One roll call at a time: the board opens the sign-in view once.
    if (m_signInPending) {
        setControlButtonChecked(button, true);
        return;
    }
    m_signInPending = true;
    Q_EMIT NotificationCenter::instance()->signal_LargeClassSignIn();
    setControlButtonChecked(button, true);
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("83"),
                           QStringLiteral("Roll_call"),
                           {},
                           QStringLiteral("Roll_call"),
                           0);
}

void FloatExploreFrame::slot_largeClassSignInViewVisible(bool visible)
{
    setControlButtonChecked(QStringLiteral("signInButton"), visible);
    m_signInPending = false;
}

bool FloatExploreFrame::menuClickOpens(const QString &buttonName)
{
    hideTools();
    qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::slot_onClickToolCaseBtn";
    // The open menu closed itself as the click took the activation, or
    // hideTools() just hid it: the click only ends the menu.
    if (m_menuOpen) {
        m_menuOpen = false;
        return false;
    }
    qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::slot_onClickToolCaseBtn create";
    setControlButtonChecked(buttonName, true);
    return true;
}

void FloatExploreFrame::showMenu(BasePopupView *menu,
                                 const QString &anchorName,
                                 int dy,
                                 void (FloatExploreFrame::*closed)())
{
    connect(menu, &BasePopupView::signal_popClose, this, closed, Qt::QueuedConnection);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setup();
    menu->showPopUp(findChild<QWidget *>(anchorName), ePopUpLeft, kMenuOffsetX, dy);
    // Without its anchor the menu never shows; the flag is set all the same,
    // so the next click only clears it.
    if (menu->isHidden())
        menu->deleteLater();
    m_menuOpen = true;
}

void FloatExploreFrame::slot_onClickUserToolCaseBtn(bool checked)
{
    Q_UNUSED(checked)
    if (!menuClickOpens(QStringLiteral("userMarButton")))
        return;
    auto *menu = new UserToolCasePopup(floatExploreFrameMainWindow());
    m_userToolCasePop = menu;
    menu->setInitWidth(kUserMenuWidth);
    // As high as the rows the menu holds.
    menu->setInitHeigh(kUserMenuSpacing
                       + kUserMenuRowHeight * int(UserToolCasePopup::rowNames().size()));
    showMenu(menu,
             QStringLiteral("userMarButton"),
             2,
             &FloatExploreFrame::slot_onHideUserToolCaseBtn);
}

void FloatExploreFrame::slot_onHideUserToolCaseBtn()
{
    // The click that closed this menu may have checked the tool case.
    slot_onHideToolCaseBtn();
}

void FloatExploreFrame::slot_onClickToolCaseBtn(bool checked)
{
    Q_UNUSED(checked)
    if (!menuClickOpens(QStringLiteral("toolcase")))
        return;
    auto *menu = new ToolCasePopUp(floatExploreFrameMainWindow());
    m_toolCasePop = menu;
    const int mode = appcontext::appModeOrNone();
    int dy = (mode == AppMode1vsN || mode == AppModeSmallClass) ? -34 : 2;
    // The large class's teacher has the local-media row too.
    if (listedButtons().contains(QLatin1String("openLocalMedia"))
        && appcontext::currentUserIsTeacher() && mode == AppModeLargeClass
        && appcontext::parameter(QStringLiteral("backupMixStream")) != QLatin1String("true"))
        dy -= 17;
    showMenu(menu, QStringLiteral("toolcase"), dy, &FloatExploreFrame::slot_onHideToolCaseBtn);
}

void FloatExploreFrame::slot_onHideToolCaseBtn()
{
    qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::slot_onHideToolCaseBtn";
    setControlButtonChecked(QStringLiteral("toolcase"), false);
    m_menuOpen = false;
}

void FloatExploreFrame::toggleAwardPartialUser()
{
    qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::toggleAwardPartialUser.";
    hideMenus();
    if (m_rewardPop) {
        m_rewardPop->hide();
        if (m_rewardPop->wndStatus()) {
            m_rewardPop->closeWnd();
            return;
        }
    } else {
        m_rewardPop = new RewardPopViewRight(floatExploreFrameMainWindow());
        m_rewardPop->setupView();
        connect(m_rewardPop,
                &RewardPopViewRight::signal_closed,
                this,
                &FloatExploreFrame::onRewardPopClosed);
    }
    const bool largeGroup
            = appcontext::appModeOrNone() == AppModeSmallClass && appcontext::isLargeGroupClass();
    const QString anchorName
            = largeGroup ? QStringLiteral("rewardAllButton") : QStringLiteral("userMarButton");
    if (const auto *anchor = findChild<QToolButton *>(anchorName)) {
        // The pop-up's right edge meets the control bar's left edge.
        const QPoint anchorTopLeft = anchor->mapToGlobal(QPoint(0, 0));
        const int x = anchorTopLeft.x() - (m_rewardPop->width() - 1)
                      - Constants::floatExploerFrameCtrlBarWidth / 2 + anchor->width() / 2;
        UiHelper::moveToGlobal(m_rewardPop, QPoint(x, anchorTopLeft.y() - kRewardPopRaise));
        // The pop-up takes the activation from the bar.
        m_keepOpen = true;
        m_rewardPop->show();
    }
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("58"),
                           QStringLiteral("reward_all"),
                           {},
                           QStringLiteral("click_reward_all"),
                           0);
}

void FloatExploreFrame::closeUnusedWnd()
{
    if (m_rewardPop)
        m_rewardPop->closeWnd();
}

void FloatExploreFrame::onChangeLayoutClicked()
{
    qCInfo(lcFloatExploreFrame) << "FloatExploreFrame::onChangeLayoutClicked";
    Q_EMIT NotificationCenter::instance()->signal_switchLayout();
}

void FloatExploreFrame::onOpenLocalMedia()
{
    Q_EMIT NotificationCenter::instance()->signal_openLocalMedia();
}
