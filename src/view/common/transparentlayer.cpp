#include "transparentlayer.h"

#include "utils/viewutility/translucency.h"
#include "windowshape.h"

#include <QChildEvent>
#include <QPainter>

TransparentLayer::TransparentLayer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("transparentLayer"));
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    updateMouseArea();
}

void TransparentLayer::SetTransparent(bool transparent, bool temporary)
{
    Q_UNUSED(temporary)
    m_transparent = transparent;
    updateMouseArea();
}

bool TransparentLayer::event(QEvent *event)
{
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType()) {
            if (event->type() == QEvent::ChildAdded)
                child->installEventFilter(this);
            updateMouseArea();
        }
    }
    return QWidget::event(event);
}

bool TransparentLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
    } else if (watched->parent() == this) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            updateMouseArea();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TransparentLayer::updateMouseArea()
{
    if (!m_transparent) {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        clearMask();
        return;
    }
    const QRegion children = windowshape::shownChildren(this);
    // An empty mask would be no mask at all: with no child shown the whole
    // layer lets the mouse through.
    setAttribute(Qt::WA_TransparentForMouseEvents, children.isEmpty());
    if (children.isEmpty())
        clearMask();
    else
        setMask(children);
}

ScreenMask::ScreenMask(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("screenMask"));
    translucency::makeTranslucent(this);
}

void ScreenMask::setMessage(const QString &message)
{
    m_message = message;
    update();
}

void ScreenMask::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
    if (m_message.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(40, 0, -40, 0), Qt::AlignCenter | Qt::TextWordWrap, m_message);
}
