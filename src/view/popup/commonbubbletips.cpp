#include "view/popup/commonbubbletips.h"

#include "utils/viewutility/translucency.h"
#include "view/common/roomaccess.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int kBubbleHeight = 51;
// The bubble is this much wider than its text.
const int kTextPadding = 100;
const int kTopOffset = 17;

} // namespace

void CommonBubbleTips::showTips(const QString &text, const QPoint &point, int placement, int ms)
{
    auto *bubble = new CommonBubbleTips(roomaccess::mainWindow());
    bubble->setAttribute(Qt::WA_DeleteOnClose);
    bubble->_setup();
    bubble->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    bubble->setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    bubble->m_placement = placement;
    bubble->_setText(text);
    bubble->_updateSizeAndPos(point);
    bubble->show();
    QTimer::singleShot(ms, bubble, [bubble] {
        bubble->close();
        bubble->deleteLater();
    });
}

CommonBubbleTips::CommonBubbleTips(QWidget *parent)
    : QWidget(parent)
{}

void CommonBubbleTips::_setup()
{
    if (m_setup)
        return;
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setFixedHeight(kBubbleHeight);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    setAutoFillBackground(true);
    translucency::makeTranslucent(this);

    // The card fills the bubble through a layout, so that it has its size
    // before the bubble shows: the shape an opaque bubble is cut to is taken
    // from it then.
    m_background = new QFrame(this);
    m_background->setStyleSheet(
            QStringLiteral("QFrame{background-color:#454961; border-radius:6px}"));
    auto *cardLayout = new QVBoxLayout(this);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(m_background);
    auto *layout = new QVBoxLayout(m_background);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_label = new QLabel(m_background);
    m_label->setObjectName(QStringLiteral("LabelBubble"));
    // The text is the system's own; peers' texts never reach a bubble as markup.
    m_label->setTextFormat(Qt::PlainText);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_label);

    hide();
    m_setup = true;
}

void CommonBubbleTips::_setText(const QString &text)
{
    m_text = text;
    m_label->setText(text);
}

void CommonBubbleTips::_updateSizeAndPos(const QPoint &point)
{
    const int textWidth = m_label->fontMetrics().horizontalAdvance(m_text);
    const int width = textWidth + kTextPadding;
    const int left = (m_placement & kEndAtPoint) ? point.x() - width : point.x();
    setGeometry(left, point.y() + kTopOffset, width, kBubbleHeight);
}

void CommonBubbleTips::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    hide();
}

CommonBubbleTips *CommonBubbleTipsPool::get()
{
    auto *bubble = new CommonBubbleTips(roomaccess::mainWindow());
    bubble->setAttribute(Qt::WA_DeleteOnClose);
    bubble->_setup();
    return bubble;
}
