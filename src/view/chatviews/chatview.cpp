#include "view/chatviews/chatview.h"

#include "notificationcenter.h"
#include "utils/viewutility/translucency.h"
#include "view/chatviews/chatwindowpanel.h"
#include "view/common/roomaccess.h"

#include <QLayout>
#include <QPushButton>

namespace {
constexpr int kChatViewWidth = 340;
constexpr int kChatViewHeight = 590;
} // namespace

ChatView::ChatView(QWidget *parent)
    : MoveableFrame(parent)
{
    translucency::makeTranslucent(this);
    SetTrackVisible(true, true);
    setObjectName(QStringLiteral("chatDialog"));
    const ChatWindowPanel panel = buildChatWindowPanel(this, kChatViewWidth);
    m_contentFrame = panel.content;
    connect(panel.closeButton, &QPushButton::clicked, this, &ChatView::slot_close);
    hide();
    setFixedSize(kChatViewWidth, kChatViewHeight);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_showSmallClassChatView,
            this,
            &ChatView::slot_showChatView);
}

void ChatView::attachImFrame(QFrame *frame)
{
    QLayout *layout = m_contentFrame->layout();
    if (!layout || !frame)
        return;
    m_attachedFrame = frame;
    layout->addWidget(frame);
    frame->show();
}

void ChatView::detachImFrame()
{
    QLayout *layout = m_contentFrame->layout();
    if (!layout)
        return;
    if (m_attachedFrame)
        layout->removeWidget(m_attachedFrame);
    m_attachedFrame = nullptr;
}

void ChatView::slot_showChatView(bool visible)
{
    const QWidget *mainWindow = roomaccess::mainWindow();
    if (visible && mainWindow && roomaccess::isScreenShared())
        FrameBase::show();
    else
        FrameBase::hide();
}

void ChatView::slot_close()
{
    close();
}
