#include "view/previewcontainer/transparentbuttonwidget.h"
#include "utils/viewutility/translucency.h"

#include <QPainter>
#include <QPushButton>

TransparentButtonWidget::TransparentButtonWidget(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    translucency::makeTranslucent(this);
}

QPushButton *TransparentButtonWidget::createButton(const QSize &size, const QString &styleSheet)
{
    button = new QPushButton(this);
    button->setStyleSheet(styleSheet);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, &TransparentButtonWidget::onPageBtnClick);
    setFixedSize(size);
    button->setFixedSize(size);
    return button;
}

void TransparentButtonWidget::onPageBtnClick()
{
    Q_EMIT signal_pageClick();
}

void TransparentButtonWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 0));
    painter.drawRect(rect());
}
