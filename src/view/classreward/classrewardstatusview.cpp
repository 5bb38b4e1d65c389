#include "classrewardstatusview.h"

#include "view/common/ninepatch.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace {

constexpr int kTextInset = 5;

} // namespace

ClassRewardStatusView::ClassRewardStatusView(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_background(
              QSharedPointer<QImage>::create(QStringLiteral(":/icon/images/icon_reward_count.png")))
    , m_ninePatch(QSharedPointer<TNinePatch>::create(*m_background))
{
    setFixedSize(24, 15);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("ClassRewardStatusView { color: white; font-size:12px; }"));
}

void ClassRewardStatusView::setRewardCount(int count)
{
    if (count == m_rewardCount)
        return;
    m_rewardCount = count;
    update();
}

void ClassRewardStatusView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    if (m_ninePatch->isValid()) {
        try {
            m_ninePatch->SetImageSize(width(), height());
            m_ninePatch->Draw(painter, 0, 0);
        } catch (NinePatchException *error) {
            // Thrown by pointer: the catcher owns it.
            const std::unique_ptr<NinePatchException> owned(error);
            // A badge smaller than its fixed parts shows the count alone.
        }
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(kTextInset, 0, -kTextInset, 0),
                     Qt::AlignCenter,
                     QStringLiteral("%1").arg(m_rewardCount));
}
