#include "view/chatviews/chatview.h"

#include <QVBoxLayout>

namespace {
constexpr int kWidth = 340;
constexpr int kHeight = 520;
} // namespace

ChatView::ChatView(QWidget *parent)
    : FrameBase(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    resize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void ChatView::attachImFrame(QFrame *imArea)
{
    if (!imArea || imArea == m_imArea)
        return;
    m_imArea = imArea;
    layout()->addWidget(imArea);
    imArea->show();
}

QFrame *ChatView::detachImFrame()
{
    QFrame *area = m_imArea;
    m_imArea = nullptr;
    if (area)
        layout()->removeWidget(area);
    return area;
}
