#include "view/smallclasschatview/smallclasschatview.h"

#include "notificationcenter.h"
#include "utils/viewutility/translucency.h"
#include "view/chatviews/chatwindowpanel.h"
#include "view/exploreframe/imframe.h"

#include <QLoggingCategory>
#include <QPushButton>

namespace {

Q_LOGGING_CATEGORY(lcSmallClassChat, "classdesk.view.smallclasschat")

const int kPanelWidth = 340;
const int kPanelHeight = 590;
// Asked for by adjustSize(); the fixed height keeps the panel at kPanelHeight.
const int kAdjustedHeight = 592;

} // namespace

SmallClassChatView *SmallClassChatView::s_soleChatDialog = nullptr;

SmallClassChatView::SmallClassChatView(QWidget *parent)
    : MoveableFrame(parent)
{
    translucency::makeTranslucent(this);
    SetTrackVisible(true, false);
    setObjectName(QStringLiteral("chatDialog"));

    const ChatWindowPanel panel = buildChatWindowPanel(this, kPanelWidth);
    connect(panel.closeButton, &QPushButton::clicked, this, &SmallClassChatView::slot_hideFrame);
    m_imFrame = new ImFrame(panel.content);
    m_imFrame->setup();
    m_imFrame->setFixedWidth(kPanelWidth);
    m_imFrame->setObjectName(QStringLiteral("imFrame"));
    panel.layout->addWidget(m_imFrame, 0, Qt::AlignHCenter);

    hide();
    setFixedWidth(kPanelWidth);
    setFixedHeight(kPanelHeight);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_showSmallClassChatView,
            this,
            &SmallClassChatView::slot_showSmallClassChatView);
    s_soleChatDialog = this;
    SetWindowLevel(4);
}

SmallClassChatView::~SmallClassChatView()
{
    if (s_soleChatDialog == this)
        s_soleChatDialog = nullptr;
    qCDebug(lcSmallClassChat) << "life-cycle:SmallClassChatView::~SmallClassChatView";
}

void SmallClassChatView::toggleView()
{
    setVisible(isHidden());
}

void SmallClassChatView::adjustSize()
{
    resize(kPanelWidth, kAdjustedHeight);
}

void SmallClassChatView::reset()
{
    if (m_imFrame)
        m_imFrame->reset();
}

void SmallClassChatView::slot_hideFrame()
{
    hide();
    Q_EMIT signal_hide();
}

void SmallClassChatView::slot_showSmallClassChatView(bool bshow)
{
    setVisible(bshow);
}
