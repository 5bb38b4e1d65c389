#include "view/exploreframe/studentlargeclassexploreframe.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/contextcontrollers.h"
#include "controller/handsuphandler.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/chatviews/noticeboardframe.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/imframe.h"
#include "view/exploreframe/largeclasspanelparts.h"
#include "view/popup/commonbubbletips.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {
Q_LOGGING_CATEGORY(lcStudentLargeClassPanel, "classdesk.exploreframe")

const QString kButtonAtCreation = QStringLiteral(
        "QPushButton {image: url(':/icon/images/large_class_handup'); border:none; "
        "background:transparent;} QPushButton:hover{image: "
        "url(':/icon/images/large_class_handup_hover');} "
        "QToolTip{background-color:white;color:black;}");
const QString kHandDown = QStringLiteral(
        "QPushButton {image: url(':/icon/images/large_class_handup'); border:none; "
        "background:transparent;} QPushButton:hover{image: "
        "url(':/icon/images/large_class_handup_hover');}");
const QString kHandUp = QStringLiteral(
        "QPushButton {image: url(':/icon/images/large_class_handup_hover'); border:none; "
        "background:transparent;} QPushButton:hover{image: "
        "url(':/icon/images/large_class_handup_hover');}");
const QString kStudentTransparentContainer
        = QStringLiteral("#containerFrame{background:transparent;}");
// As the seat picture has always been written.
const QString kSeatPicture = QStringLiteral(
        "#containerFrame{background-color:#0F0F14; {image: "
        "url(':/bkg/images/bg_large_class_seat.png');background-position:center; width: 50px; "
        "height:50px; border:none;}");

constexpr int kStudentKeepContainerRecordMode = 4;
constexpr int kHandKeepMs = 60000;
constexpr int kCountdownStart = 60;
constexpr int kStudentCountdownTickMs = 1000;
constexpr int kBubblePlacement = 6;
constexpr int kBubbleMs = 5000;

double g_countdownScale = 1.0;

bool streamTalkEnabled()
{
    const ClassController *controller = appcontext::classController();
    return controller && controller->isStreamTalkEnabled();
}

bool linkMicActive()
{
    const ClassController *controller = appcontext::classController();
    return controller && controller->isLianMai();
}

QBoxLayout *withoutMargins(QBoxLayout *layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}
} // namespace

void StudentLargeClassExploreFrame::setCountdownScale(double scale)
{
    g_countdownScale = scale;
}

StudentLargeClassExploreFrame::~StudentLargeClassExploreFrame()
{
    memberCount.stop(this);
    if (countdownTimerId > 0)
        killTimer(countdownTimerId);
}

void StudentLargeClassExploreFrame::setup()
{
    if (m_setupDone)
        return;
    QFrame *titleBar = createImTitleBar();
    QLabel *line = largeclasspanel::newTitleLine(this);
    m_imFrame = createImFrame();
    noticeBoard = createNoticeBoardFrame();
    messageFrame = largeclasspanel::newMessageFrame(this, noticeBoard, m_imFrame);

    containerFrame = largeclasspanel::newSeatContainer(this, Qt::Horizontal);
    containerFrame->installEventFilter(this);
    const ClassEntry *entry = appcontext::currentClass();
    if (entry && entry->status == kClassFinished
        && entry->recordMode != kStudentKeepContainerRecordMode)
        containerFrame->hide();

    QBoxLayout *layout = withoutMargins(new QVBoxLayout(this));
    layout->addWidget(containerFrame);
    layout->addWidget(titleBar);
    layout->addWidget(line);
    layout->addWidget(messageFrame);

    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_classStatusUpdated,
            this,
            &StudentLargeClassExploreFrame::classStatusUpdated);
    connect(hub,
            &NotificationCenter::signal_classEnd,
            this,
            &StudentLargeClassExploreFrame::classEnd);
    connect(hub,
            &NotificationCenter::signal_memberCountChanged,
            this,
            &StudentLargeClassExploreFrame::onMemeberChanged);
    connect(hub,
            &NotificationCenter::signal_enableStreamTalk,
            this,
            &StudentLargeClassExploreFrame::onEnableStreamTalk);
    connect(hub,
            &NotificationCenter::signal_streamTalkStateChanged,
            this,
            &StudentLargeClassExploreFrame::onStreamTalkStateChanged);
    m_setupDone = true;
}

QFrame *StudentLargeClassExploreFrame::createImTitleBar()
{
    auto *titleBar = new QFrame(this);
    titleBar->setStyleSheet(QStringLiteral("background-color: rgba(59,63,82,255);"));
    titleBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titleBar->setFixedHeight(50);
    QBoxLayout *row = withoutMargins(new QHBoxLayout(titleBar));
    row->addSpacing(14);
    headCountLabel = createHeadCountLabel();
    setShowMemberCount(0);
    headCountLabel->setFixedHeight(20);
    row->addWidget(headCountLabel, 0, Qt::AlignLeft);
    row->addStretch(1);

    countdownLabel = new QLabel(titleBar);
    countdownLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    countdownLabel->setFixedHeight(22);
    countdownLabel->setStyleSheet(QStringLiteral("background:transparent;"));
    countdownLabel->hide();
    row->addWidget(countdownLabel, 0, Qt::AlignVCenter);
    row->addSpacing(2);

    handsUpButton = new QPushButton(titleBar);
    handsUpButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    handsUpButton->setFixedSize(30, 30);
    handsUpButton->setStyleSheet(kButtonAtCreation);
    handsUpButton->hide();
    handsUpButton->setToolTip(uiText("requestVideoChat"));
    row->addWidget(handsUpButton, 0, Qt::AlignRight);
    row->addSpacing(14);
    connect(handsUpButton,
            &QPushButton::pressed,
            this,
            &StudentLargeClassExploreFrame::handsUpBtnPress);
    connect(handsUpButton,
            &QPushButton::released,
            this,
            &StudentLargeClassExploreFrame::handsUpBtnRelease);
    return titleBar;
}

QLabel *StudentLargeClassExploreFrame::createHeadCountLabel()
{
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("largeclass-memeber-count"));
    return label;
}

NoticeBoardFrame *StudentLargeClassExploreFrame::createNoticeBoardFrame()
{
    NoticeBoardFrame *board = largeclasspanel::newNoticeBoard(
            m_imController ? m_imController->getChatChannel() : nullptr, false);
    board->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return board;
}

void StudentLargeClassExploreFrame::attachActorsPreviewFrame(ActorsPreviewFrame *frame)
{
    ExploreFrame::attachActorsPreviewFrame(frame);
    if (!frame || !containerFrame)
        return;
    actorsPreviewFrame = frame;
    largeclasspanel::holdSeats(containerFrame, frame);
    connect(frame,
            &ActorsPreviewFrame::signal_previewNumChanged,
            this,
            &StudentLargeClassExploreFrame::onPreviewNumChanged,
            Qt::UniqueConnection);
}

void StudentLargeClassExploreFrame::onPreviewNumChanged(int num)
{
    qCInfo(lcStudentLargeClassPanel)
            << "StudentLargeClassExploreFrame::onPreviewNumChanged:" << num;
    if (!containerFrame)
        return;
    containerFrame->setStyleSheet(num == 0 && linkMicActive() ? kSeatPicture
                                                              : kStudentTransparentContainer);
    if (actorsPreviewFrame && actorsPreviewFrame->isWindow()) {
        actorsPreviewFrame->move(containerFrame->mapToGlobal(QPoint(0, 0)));
        actorsPreviewFrame->setFixedSize(containerFrame->size());
    }
}

void StudentLargeClassExploreFrame::resizeEvent(QResizeEvent *)
{
    largeclasspanel::fitSeatContainer(containerFrame, width());
}

void StudentLargeClassExploreFrame::onMemeberChanged(int num)
{
    if (memberCount.changed(this, num))
        setShowMemberCount(num);
}

void StudentLargeClassExploreFrame::setShowMemberCount(int count)
{
    if (!headCountLabel)
        return;
    headCountLabel->setText(uiText("membercountfmt").arg(count));
    qCInfo(lcStudentLargeClassPanel) << "LargeClassExploreFrame::countLabel setText";
}

void StudentLargeClassExploreFrame::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == countdownTimerId && countdownTimerId != 0) {
        const int left = countdownSeconds--;
        if (left < 1)
            countdownLabel->hide();
        else
            countdownLabel->setText(QStringLiteral("(%1s)").arg(countdownSeconds));
        return;
    }
    if (memberCount.isTimer(event->timerId()) && memberCount.expired(this))
        setShowMemberCount(memberCount.latest());
}

void StudentLargeClassExploreFrame::classStarted(const ClassEntry *classEntry)
{
    ExploreFrame::classStarted(classEntry);
    classStatusUpdated(classEntry);
}

void StudentLargeClassExploreFrame::classEnd(const ClassEntry *entry)
{
    ExploreFrame::classEnd(entry);
    classStatusUpdated(entry);
}

void StudentLargeClassExploreFrame::classStatusUpdated(const ClassEntry *entry)
{
    const bool offered = entry && entry->status == kClassOngoing && streamTalkEnabled();
    if (handsUpButton)
        handsUpButton->setVisible(offered);
    if (!offered)
        disableHandup();
}

void StudentLargeClassExploreFrame::classBoardReady()
{
    ExploreFrame::classBoardReady();
}

bool StudentLargeClassExploreFrame::isHandUp() const
{
    return handsUpHandler && handsUpHandler->isRaised();
}

void StudentLargeClassExploreFrame::onEnableStreamTalk(bool enabled)
{
    if (!enabled) {
        disableHandup();
        if (containerFrame)
            containerFrame->setStyleSheet(kStudentTransparentContainer);
        return;
    }
    if (!handsUpButton)
        return;
    const ClassEntry *entry = appcontext::currentClass();
    const bool offered = entry && entry->status == kClassOngoing && streamTalkEnabled();
    handsUpButton->setVisible(offered);
    handsUpButton->setEnabled(true);
    if (offered)
        CommonBubbleTips::showTips(uiText("handupToTalkPopTip"),
                                   handsUpButton->mapToGlobal(QPoint(handsUpButton->width() + 10,
                                                                     handsUpButton->height() - 1)),
                                   kBubblePlacement,
                                   kBubbleMs);
}

void StudentLargeClassExploreFrame::onStreamTalkStateChanged(bool talking)
{
    if (talking) {
        if (handsUpButton)
            handsUpButton->setEnabled(false);
        if (actorsPreviewFrame)
            onPreviewNumChanged(actorsPreviewFrame->previewCount());
        return;
    }
    if (isHandUp())
        handsUpHandler->press();
    if (handsUpButton)
        handsUpButton->setEnabled(true);
    if (containerFrame)
        containerFrame->setStyleSheet(kStudentTransparentContainer);
}

void StudentLargeClassExploreFrame::handsUpBtnPress()
{
    if (!handsUpHandler) {
        handsUpHandler = std::make_unique<HandsUpHandler>(kHandKeepMs);
        connect(handsUpHandler.get(),
                &HandsUpHandler::signal_handsUp,
                this,
                &StudentLargeClassExploreFrame::onHandsUpUpdated);
    }
    handsUpHandler->press();
    if (handsUpHandler->isRaised()) {
        handsUpButton->setStyleSheet(kHandUp);
        showHandupClock();
    }
}

void StudentLargeClassExploreFrame::handsUpBtnRelease()
{
    if (handsUpHandler)
        handsUpHandler->release();
    if (isHandUp())
        return;
    if (handsUpButton)
        handsUpButton->setStyleSheet(kHandDown);
    hideHandupClock();
}

void StudentLargeClassExploreFrame::onHandsUpUpdated(bool handsUp)
{
    qCInfo(lcStudentLargeClassPanel)
            << "StudentLargeClassExploreFrame::onHandsUpUpdated:" << (handsUp ? "true" : "false");
    if (!handsUpButton || handsUpButton->isHidden())
        return;
    if (handsUp) {
        ReportStudentHandsUp(true);
        return;
    }
    handsUpBtnRelease();
    ReportStudentHandsUp(false);
}

void StudentLargeClassExploreFrame::cancelLargeClassHandsUp()
{
    if (!isHandUp())
        return;
    handsUpHandler->reset();
    handsUpButton->setStyleSheet(kHandDown);
    hideHandupClock();
}

void StudentLargeClassExploreFrame::disableHandup()
{
    if (handsUpHandler)
        handsUpHandler->reset();
    hideHandupClock();
    if (handsUpButton) {
        handsUpButton->hide();
        handsUpButton->setStyleSheet(kHandDown);
    }
}

void StudentLargeClassExploreFrame::showHandupClock()
{
    if (countdownTimerId > 0)
        killTimer(countdownTimerId);
    countdownTimerId
            = startTimer(qMax(1, int(kStudentCountdownTickMs * g_countdownScale)), Qt::CoarseTimer);
    countdownSeconds = kCountdownStart;
    countdownLabel->setText(QStringLiteral("(%1s)").arg(kCountdownStart));
    countdownLabel->show();
    handsUpButton->setToolTip(uiText("cancelRequestVideoChat"));
}

void StudentLargeClassExploreFrame::hideHandupClock()
{
    if (countdownTimerId > 0)
        killTimer(countdownTimerId);
    countdownTimerId = 0;
    countdownSeconds = 0;
    if (countdownLabel)
        countdownLabel->hide();
    if (handsUpButton)
        handsUpButton->setToolTip(uiText("requestVideoChat"));
}

void StudentLargeClassExploreFrame::reset()
{
    ExploreFrame::reset();
    memberCount.stop(this);
    hideHandupClock();
    if (handsUpButton)
        handsUpButton->hide();
    if (containerFrame)
        containerFrame->setStyleSheet(kStudentTransparentContainer);
}
