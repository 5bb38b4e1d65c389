#include "dicedialog.h"

#include "view/common/uisettings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

const int kDieSize = 120;

// Pip centres on a 3 x 3 grid (0..2) for each face.
const QVector<QPoint> &pipsOf(int face)
{
    static const QVector<QPoint> faces[6] = {
            {{1, 1}},
            {{0, 0}, {2, 2}},
            {{0, 0}, {1, 1}, {2, 2}},
            {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
            {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
            {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
    };
    return faces[qBound(1, face, 6) - 1];
}

// The die: a rounded square with the pips of its face property.
class DieFace : public QWidget
{
public:
    using QWidget::QWidget;

    void setFace(int face)
    {
        m_face = face;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 2));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box, 14, 14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_face == 1 ? QColor(0xf0, 0x41, 0x3b) : QColor(0x33, 0x33, 0x33));
        const qreal step = box.width() / 4;
        const qreal radius = box.width() / 11;
        for (const QPoint &pip : pipsOf(m_face))
            painter.drawEllipse(
                    QPointF(box.left() + step * (pip.x() + 1), box.top() + step * (pip.y() + 1)),
                    radius,
                    radius);
    }

private:
    int m_face = 1;
};

} // namespace

DiceDialog::DiceDialog(QWidget *parent, bool roller)
    : BaseDragFrameEx(parent)
    , m_roller(roller)
{
    SetTrackVisible(true, false);
    setTitle(UISettings::soleInstance()->getString(QStringLiteral("dice")));
    setFrameSize(240, 220);
    setHasCloseButton(roller);
}

void DiceDialog::setSelfDefineLayout(QFrame *content)
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 44, 16, 16);
    auto *die = new DieFace(content);
    m_die = die;
    die->setObjectName(QStringLiteral("diceFace"));
    die->setFixedSize(kDieSize, kDieSize);
    if (m_roller) {
        die->setCursor(Qt::PointingHandCursor);
        die->installEventFilter(this);
    }
    layout->addWidget(die, 0, Qt::AlignCenter);
    showFace(m_face);
}

void DiceDialog::roll(int number)
{
    m_target = qBound(1, number, 6);
    m_framesLeft = tumbleFrames;
    m_tumble.start(m_frameMs, this);
}

void DiceDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_tumble.timerId()) {
        BaseDragFrameEx::timerEvent(event);
        return;
    }
    if (--m_framesLeft > 0) {
        showFace(QRandomGenerator::global()->bounded(1, 7));
        return;
    }
    m_tumble.stop();
    showFace(m_target);
    emit signal_rollFinished(m_target);
}

bool DiceDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_die && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !isRolling())
        emit signal_rollRequested();
    return BaseDragFrameEx::eventFilter(watched, event);
}

void DiceDialog::showFace(int face)
{
    m_face = face;
    if (m_die)
        static_cast<DieFace *>(m_die)->setFace(face);
}
