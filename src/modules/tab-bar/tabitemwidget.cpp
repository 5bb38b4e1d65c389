#include "modules/tab-bar/tabitemwidget.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcTabBar)

namespace {

constexpr int kTabItemWidgetCloseButtonSize = 16;
constexpr int kCloseButtonBottomMargin = 10;
constexpr int kTitleMaxWidth = 115;
const QPoint kTitleOrigin(15, -8);

QString itemStyle(bool selected)
{
    const QString normal
            = selected ? QStringLiteral("tab_bar_item_press") : QStringLiteral("tab_bar_item");
    const QString hover = selected ? QStringLiteral("tab_bar_item_press")
                                   : QStringLiteral("tab_bar_item_hover");
    const QString colour
            = selected ? QStringLiteral("white") : QStringLiteral("rgba(255,255,255,0.5)");
    return QStringLiteral("QPushButton{background-color:transparent;}"
                          "QToolTip{background-color:white;color:black;}"
                          "QPushButton{border-image:url(':/icon/images/%1.png');"
                          "font-size:13px;color:%3;}"
                          "QPushButton:hover{border-image:url(':/icon/images/%2.png');}"
                          "QPushButton:pressed{border-image:url(':/icon/images/%2.png');}")
            .arg(normal, hover, colour);
}

QString closeButtonStyle(bool selected)
{
    const QString normal = selected ? QStringLiteral(
                                   "border-image:url(':/icon/images/tab_bar_close_button.png');")
                                    : QStringLiteral("border-image:none;");
    return QStringLiteral("QPushButton{background-color:transparent;}"
                          "QPushButton{%1}"
                          "QPushButton:hover{border-image:url("
                          "':/icon/images/tab_bar_close_button_hover.png');}"
                          "QPushButton:pressed{border-image:url("
                          "':/icon/images/tab_bar_close_button_press.png');}")
            .arg(normal);
}

} // namespace

TabItemWidget::TabItemWidget(QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("tab_item_widget"));
    setFixedSize(tabWidth, tabHeight);
    setFlat(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, kCloseButtonBottomMargin);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignHCenter);
    layout->addStretch();
    m_closeButton = new QPushButton(this);
    // The name the tab's close button has always had.
    m_closeButton->setObjectName(QStringLiteral("tab_bar_prev_button"));
    m_closeButton->setFixedSize(kTabItemWidgetCloseButtonSize, kTabItemWidgetCloseButtonSize);
    m_closeButton->setFlat(true);
    layout->addWidget(m_closeButton, 0, Qt::AlignHCenter | Qt::AlignBottom);
    connect(m_closeButton, &QPushButton::clicked, this, &TabItemWidget::closeButtonClicked);
    setStyleMode(false);
}

void TabItemWidget::setTitle(const QString &title)
{
    m_title = title;
    setToolTip(title);
    update();
}

void TabItemWidget::setStyleMode(bool selected)
{
    if (!m_closeButton)
        return;
    setStyleSheet(itemStyle(selected));
    m_closeButton->setStyleSheet(closeButtonStyle(selected));
    m_selected = selected;
}

void TabItemWidget::setShowCloseButton(bool show)
{
    m_closeButton->setVisible(show);
}

void TabItemWidget::closeButtonClicked()
{
    qCInfo(lcTabBar) << "closeButtonClicked";
    Q_EMIT signal_tabClose(m_id);
}

void TabItemWidget::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QString text = painter.fontMetrics().elidedText(m_title, Qt::ElideRight, kTitleMaxWidth);
    if (m_hovered)
        painter.setPen(Qt::white);
    else
        painter.setPen(palette().color(QPalette::ButtonText));
    // Turned a quarter to the right: the title reads downwards.
    painter.rotate(90);
    painter.drawText(kTitleOrigin, text);
}

void TabItemWidget::enterEvent(QEvent *event)
{
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void TabItemWidget::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}
