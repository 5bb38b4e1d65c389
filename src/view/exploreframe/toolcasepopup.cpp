#include "view/exploreframe/toolcasepopup.h"

#include "classtools/classtoolregistry.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "utils/utility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/smallclassdockexploreframe.h"
#include "view/exploreframe/xroompopup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kItemHeight = 34;
constexpr int kXRoomWidth = 200;
constexpr int kXRoomHeight = 423;
constexpr int kXRoomGap = 4;

// A small class open to all its students: neither a partial nor a super
// small class, nor a large-group class.
bool isOpenSmallClass(const ClientContext &context)
{
    const QString mode = context.getParameter(QStringLiteral("smallClassMode"));
    return context.appMode == AppModeSmallClass && mode != QLatin1String("partial")
           && mode != QLatin1String("super")
           && context.smallClassMode != QLatin1String("largeGroupClass");
}

bool isTeacherSharing()
{
    return roomaccess::mainWindow() && roomaccess::isScreenShared();
}

QStringList placedToolsFor(const ClientContext &context)
{
    const ClassEntry *entry = context.currentClass;
    if (!entry)
        return {};
    const bool roomTools = context.appMode == AppMode1vsN || isOpenSmallClass(context);
    if (entry->status == 1) {
        if (roomTools && context.getParameter(QStringLiteral("gatherEnable")) == QLatin1String("1"))
            return {ToolName::mass};
        return {};
    }
    if (entry->status != 2)
        return {};
    const bool sharing = isTeacherSharing();
    const bool exercises = !sharing && !g_is_lightweight && entry->lessonType != 2;
    QStringList tools;
    if (context.appMode == AppMode1vs1) {
        if (exercises)
            tools << ToolName::exercises;
        return tools << ToolName::dice << ToolName::timer;
    }
    if (roomTools) {
        if (!sharing) {
            tools << ToolName::xspace << ToolName::mass;
            if (exercises)
                tools << ToolName::exercises;
        }
        return tools << ToolName::onlineTest << ToolName::redPacket << ToolName::dice
                     << ToolName::responder << ToolName::timer << ToolName::randomRollCall;
    }
    if (context.appMode == AppModeLargeClass) {
        tools << ToolName::onlineTest << ToolName::timer;
        if (!sharing)
            tools << ToolName::localMedia;
        return tools;
    }
    return {ToolName::onlineTest, ToolName::redPacket, ToolName::dice, ToolName::timer};
}

// The tools the case places itself, then the registered tools that say
// when they are offered.
QStringList toolsFor(const ClientContext &context)
{
    QStringList tools = placedToolsFor(context);
    for (const ClassToolKind &kind : ClassToolRegistry::kinds()) {
        if (kind.offered && !tools.contains(kind.name) && kind.offered(context))
            tools << kind.name;
    }
    return tools;
}

void toolCasePopUpMetricpost(const QString &event)
{
    MetricpostManager::instance()->metricpost(event);
}

} // namespace

QFrame *addToolMenuPanel(QFrame *centerFrame)
{
    auto *outer = new QVBoxLayout(centerFrame);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(centerFrame);
    panel->setObjectName(QStringLiteral("smallclasstoolpopview"));
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    panel->setStyleSheet(QStringLiteral(
            "#smallclasstoolpopview {background-color: rgb(69,73,97);border-radius:10px;}"));
    outer->addWidget(panel);
    return panel;
}

ToolCasePopUp::ToolCasePopUp(QWidget *parent)
    : BasePopupView(parent)
{}

ToolCasePopUp::~ToolCasePopUp() = default;

void ToolCasePopUp::setToolButtonShow()
{
    const ClientContext *context = ClientContext::clientContext;
    m_toolList = context ? toolsFor(*context) : QStringList{};
    m_itemHeight = kItemHeight;
}

void ToolCasePopUp::setSelfDefineLayout(QFrame *centerFrame)
{
    if (!centerFrame)
        return;
    setToolButtonShow();
    QFrame *frame = addToolMenuPanel(centerFrame);

    auto *items = new QVBoxLayout(frame);
    items->setSpacing(0);
    items->setContentsMargins(0, 4, 0, 4);
    for (const QString &name : qAsConst(m_toolList))
        addToolButton(items, name);

    setFixedSize(centerFrame->layout()->sizeHint());
}

SmallClassDockExploreFrameButton *ToolCasePopUp::createControlButton(const QString &name,
                                                                     const QString &icon,
                                                                     const QString &textKey,
                                                                     bool checkable)
{
    auto *button = new SmallClassDockExploreFrameButton(nullptr);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(getItemHeight());
    button->setCheckable(checkable);
    button->setText(UISettings::soleInstance()->getString(textKey));
    button->setToolTip(QString());
    const QString image = QStringLiteral(":/icon/images/toolsetsubbtn/%1.png").arg(icon);
    button->setImage(image, image);
    button->setStyleSheet(QStringLiteral("QToolButton:hover{background-color: rgba(222, 228, "
                                         "255,40%);}QToolButton {color: rgb(224, 225, "
                                         "236);background-color:transparent; border:none;}"));
    // By name, so that a subclass's handler receives the click.
    connect(button, SIGNAL(clicked()), this, SLOT(slot_BtnClicked()));
    button->adjustSize();
    return button;
}

void ToolCasePopUp::addToolButton(QVBoxLayout *layout, const QString &name)
{
    layout->addWidget(createControlButton(name, name, name, true));
    layout->addStretch(1);
}

void ToolCasePopUp::addSeparator(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *line = new QLabel;
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->setFixedSize(width(), 1);
    line->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,38);"));
    row->addWidget(line, 0, Qt::AlignHCenter);
    layout->addLayout(row);
}

void ToolCasePopUp::setMarkLabelVisible(const QString &name, bool visible)
{
    if (auto *item = findChild<SmallClassDockExploreFrameButton *>(name)) {
        item->setMarkLabelPosition(SmallClassDockExploreFrameButton::MarkOnIcon);
        item->setMarkLabelVisible(visible);
    }
}

bool ToolCasePopUp::event(QEvent *event)
{
    // The special-room menu beside this one takes the focus: this one stays.
    if (event->type() == QEvent::WindowDeactivate && m_xSpaceOpen)
        return true;
    return BasePopupView::event(event);
}

void ToolCasePopUp::slot_BtnClicked()
{
    using Slot = void (ToolCasePopUp::*)();
    static const QList<QPair<QString, Slot>> handlers{
            {ToolName::xspace, &ToolCasePopUp::slot_XSpaceBtnClicked},
            {ToolName::mass, &ToolCasePopUp::slot_MassBtnClicked},
            {ToolName::onlineTest, &ToolCasePopUp::slot_OnlineTestBtnClicked},
            {ToolName::redPacket, &ToolCasePopUp::slot_RedPacketBtnClicked},
            {ToolName::dice, &ToolCasePopUp::slot_DiceBtnClicked},
            {ToolName::responder, &ToolCasePopUp::slot_ResponderBtnClicked},
            {ToolName::timer, &ToolCasePopUp::slot_TimerBtnClicked},
            {ToolName::randomRollCall, &ToolCasePopUp::slot_RandomRollCallBtnClicked},
            {ToolName::exercises, &ToolCasePopUp::slot_ExercisesBtnClicked},
            {ToolName::localMedia, &ToolCasePopUp::slot_OpenLocalMediaBtnClicked},
    };
    const QObject *item = sender();
    if (!item)
        return;
    for (const auto &handler : handlers) {
        if (handler.first == item->objectName()) {
            (this->*handler.second)();
            return;
        }
    }
    if (ClassToolRegistry::named(item->objectName())) {
        hide();
        Q_EMIT NotificationCenter::instance()->signal_classToolClicked(item->objectName());
    }
}

void ToolCasePopUp::slot_XSpaceBtnClicked()
{
    m_xSpaceOpen = true;
    auto *rooms = new XRoomPopUp(roomaccess::mainWindow());
    rooms->setAttribute(Qt::WA_DeleteOnClose);
    rooms->setInitWidth(kXRoomWidth);
    rooms->setInitHeigh(kXRoomHeight);
    rooms->setup();
    int y = this->y();
    const QWidget *window = rooms->parentWidget();
    if (window && y + rooms->height() > window->height())
        y = window->height() - rooms->height();
    rooms->move(x() - kXRoomGap - (rooms->width() - 1), y);
    rooms->show();
    connect(rooms, &BasePopupView::signal_popClose, this, &ToolCasePopUp::slot_XSpaceClosed);
    connect(rooms,
            &XRoomPopUp::signal_cancelCoursewareAuth,
            this,
            &ToolCasePopUp::slot_cancelCoursewareAuth);
}

void ToolCasePopUp::slot_XSpaceClosed()
{
    m_xSpaceOpen = false;
    hide();
}

void ToolCasePopUp::slot_MassBtnClicked()
{
    hide();
    Q_EMIT NotificationCenter::instance()->signal_massClicked();
}

void ToolCasePopUp::slot_OnlineTestBtnClicked()
{
    hide();
    Q_EMIT NotificationCenter::instance()->signal_onlineTest();
}

void ToolCasePopUp::slot_RedPacketBtnClicked()
{
    hide();
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return;
    if (context->appMode == AppMode1vsN || isOpenSmallClass(*context)) {
        Q_EMIT NotificationCenter::instance()->signal_redPacketClicked();
    } else if (context->appMode == AppModeSmallClass && context->currentClass
               && context->currentClass->sameCity) {
        Q_EMIT NotificationCenter::instance()->signal_OpenNormalRedPacket(1);
    }
}

void ToolCasePopUp::slot_DiceBtnClicked()
{
    hide();
    Q_EMIT NotificationCenter::instance()->signal_diceClicked();
}

void ToolCasePopUp::slot_ResponderBtnClicked()
{
    toolCasePopUpMetricpost(MetricpostEvent::PC_Quickquestion_Click);
    hide();
    Q_EMIT NotificationCenter::instance()->signal_responderClicked();
}

void ToolCasePopUp::slot_TimerBtnClicked()
{
    hide();
    Q_EMIT NotificationCenter::instance()->signal_timerClicked();
}

void ToolCasePopUp::slot_RandomRollCallBtnClicked()
{
    toolCasePopUpMetricpost(MetricpostEvent::PC_Randomcall_Click);
    hide();
    Q_EMIT NotificationCenter::instance()->signal_randomRollCall();
}

void ToolCasePopUp::slot_ExercisesBtnClicked()
{
    toolCasePopUpMetricpost(MetricpostEvent::PC_Exercises_Entrance_Click);
    // The guide mark goes once the teacher has found the exercises.
    auto *item = findChild<SmallClassDockExploreFrameButton *>(ToolName::exercises);
    if (item && item->isMarkLabelVisible()) {
        item->setMarkLabelVisible(false);
        StateLocalSaver::saveGuideVisible(QStringLiteral("0"));
    }
    hide();
    Q_EMIT NotificationCenter::instance()->signal_showExercise();
}

void ToolCasePopUp::slot_OpenLocalMediaBtnClicked()
{
    hide();
    Q_EMIT NotificationCenter::instance()->signal_openLocalMedia();
}

void ToolCasePopUp::slot_cancelCoursewareAuth()
{
    // Cleaning reports whether a student held the right and has lost it.
    if (roomaccess::cleanAuthorizeCoursewareState())
        roomaccess::setAuthorizeCourseware(QString(), false);
}
