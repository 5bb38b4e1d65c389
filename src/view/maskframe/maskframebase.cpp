#include "view/maskframe/maskframebase.h"

#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/uisettings.h"
#include "view/maskframe/snappopupview.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// Gaps around the selection, in pixels.
const int kBarGap = 6;       // between the selection, the action bar and the tip frame
const int kSizeTipGap = 3;   // between the size tip and the selection above it
const int kHandleReach = 2;  // how far outside its handle a press still takes it
const int kTipsShownMax = 2; // the tip frame shows while it was shown this often at most

const char kTipLabelStyle[] = "QLabel {font-family:MicrosoftYaHei;font-size: 12px;color:white;}";

QLabel *tipIcon(QWidget *parent, const QString &image, int size)
{
    auto *icon = new QLabel(parent);
    icon->setFixedSize(size, size);
    icon->setPixmap(
            QPixmap(image).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return icon;
}

QLabel *maskFrameBaseTipText(QWidget *parent, const QString &textKey, int height)
{
    auto *text = new QLabel(UISettings::soleInstance()->getString(textKey), parent);
    text->setFixedHeight(height);
    text->setStyleSheet(QLatin1String(kTipLabelStyle));
    return text;
}

} // namespace

MaskFrameBase::MaskFrameBase(QWidget *parent)
    : QFrame(parent)
    , m_borderWidth(Constants::captureBorderWidth)
    , m_handleSize(10 * Constants::ratioScale)
    , m_buttonSize(16 * Constants::ratioScale)
    , m_btnFrameWidth(120 * Constants::ratioScale)
    , m_btnFrameHeight(40 * Constants::ratioScale)
    , m_sizeTipWidth(71 * Constants::ratioScale)
    , m_sizeTipHeight(27 * Constants::ratioScale)
    , m_tipFrameHeight(86 * Constants::ratioScale)
{
    setFocusPolicy(Qt::ClickFocus);
}

MaskFrameBase::~MaskFrameBase() = default;

void MaskFrameBase::setup()
{
    setMouseTracking(true);
    setObjectName(QStringLiteral("shtcenterframe"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("QFrame#shtcenterframe{background:rgba(100, 100, 100 ,0);}"));

    m_captureAreaFrame = new QFrame(this);
    m_captureAreaFrame->setObjectName(QStringLiteral("captureareaframe"));
    m_captureAreaFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_captureAreaFrame->setMouseTracking(true);

    installEventFilter(this);

    m_cursorHint.reset(new SnapPopupView(this));
    m_cursorHint->setup();

    createBtnFrame();
    createBtnTipFrame();
    createSizeTipFrame();
    adjustCaptureArea();
}

void MaskFrameBase::showMask()
{
    setCursor(Qt::CrossCursor);
    show();
    activateWindow();
    raise();
    setFocus();
    if (m_cursorHint) {
        m_cursorHint->show(QCursor::pos());
        m_cursorHint->raise();
    }
}

void MaskFrameBase::reset()
{
    m_pressPoint = QPoint();
    m_currentPoint = QPoint();
    setSides(Sides());
    m_pressSides = Sides();
    m_operateState = NewSelection;
    m_edge = 0;
    m_corner = 0;
    m_pressing = false;
    // Handles of the last selection must not be hit on the next one.
    m_handles.clear();
    for (QWidget *part : {static_cast<QWidget *>(m_btnFrame),
                          static_cast<QWidget *>(m_btnTipFrame),
                          static_cast<QWidget *>(m_sizeTipFrame),
                          static_cast<QWidget *>(m_cursorHint.data())}) {
        if (part)
            part->hide();
    }
    adjustCaptureArea();
    hide();
}

QToolButton *MaskFrameBase::createActionButton(const QString &objectName, const QString &tipKey)
{
    return ::createActionButton(m_btnFrame, objectName, tipKey, m_buttonSize, m_buttonSize);
}

void MaskFrameBase::createBtnFrame() {}

void MaskFrameBase::createBtnTipFrame()
{
    if (m_btnTipFrame)
        return;
    m_btnTipFrame = new QFrame(this);
    m_btnTipFrame->setObjectName(QStringLiteral("btnTipFrame"));
    m_btnTipFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_btnTipFrame->setStyleSheet(QStringLiteral(
            "QFrame#btnTipFrame{border-radius: 4px;background-color:rgba(0, 0, 0, 60%);}"));
    m_btnTipFrame->setFixedHeight(m_tipFrameHeight);
    m_btnTipFrame->setMouseTracking(true);
    auto *grid = new QGridLayout(m_btnTipFrame);
    grid->setContentsMargins(18, 20, 18, 20);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(22);
    grid->addWidget(tipIcon(m_btnTipFrame,
                            QStringLiteral(":/icon/images/snap_btn_select.png"),
                            m_buttonSize),
                    0,
                    0);
    grid->addWidget(maskFrameBaseTipText(
                            m_btnTipFrame, QStringLiteral("screenshotSendBtnTip"), m_buttonSize),
                    0,
                    1);
    grid->addWidget(
            tipIcon(m_btnTipFrame, QStringLiteral(":/icon/images/snap_btn_down.png"), m_buttonSize),
            1,
            0);
    grid->addWidget(maskFrameBaseTipText(
                            m_btnTipFrame, QStringLiteral("screenshotSaveBtnTip"), m_buttonSize),
                    1,
                    1);
    m_btnTipFrame->adjustSize();
    m_btnTipFrame->hide();
    // A stored value that is not a number counts as never shown.
    m_tipsShownCount = StateLocalSaver::getScreenshotTipsVisible().toInt();
}

void MaskFrameBase::createSizeTipFrame()
{
    m_sizeTipFrame = new QFrame(this);
    m_sizeTipFrame->setObjectName(QStringLiteral("sharebtnframe"));
    m_sizeTipFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_sizeTipFrame->setFixedSize(m_sizeTipWidth, m_sizeTipHeight);
    m_sizeTipFrame->setMouseTracking(true);
    auto *layout = new QHBoxLayout(m_sizeTipFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sizeTipLabel = new QLabel(m_sizeTipFrame);
    m_sizeTipLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_sizeTipLabel->setStyleSheet(
            QStringLiteral("border-radius: 4px;color:rgb(255,255,255);background:rgba(0, 0, 0, "
                           "60%);padding:0px 0px 0px 0px;font-size: 12px;"));
    m_sizeTipLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_sizeTipLabel);
    m_sizeTipFrame->hide();
}

void MaskFrameBase::setSides(const Sides &sides)
{
    m_left = sides.left;
    m_top = sides.top;
    m_right = sides.right;
    m_bottom = sides.bottom;
}

// --- pointer -------------------------------------------------------------------------

bool MaskFrameBase::judgeOperateState(QPoint p)
{
    if (m_pressing)
        return false;
    if (judgeUponBtnFrame(p)) {
        m_operateState = OverButtons;
        setCursor(Qt::ArrowCursor);
        return true;
    }
    if (hitAnchor(p))
        return true;
    if (QRect(QPoint(m_left, m_top), QPoint(m_right, m_bottom)).contains(p)) {
        m_operateState = MoveSelection;
        setCursor(Qt::SizeAllCursor);
        return true;
    }
    return false;
}

bool MaskFrameBase::judgeUponBtnFrame(QPoint p)
{
    if (!m_btnFrame || !m_btnFrame->isVisible())
        return false;
    const QPoint corner = m_btnFrame->pos();
    return QRect(corner, corner + QPoint(m_btnFrameWidth, m_btnFrameHeight)).contains(p);
}

bool MaskFrameBase::hitAnchor(QPoint p)
{
    // Handle key: the operate state, the edge or corner it drags, its cursor.
    struct Grip
    {
        int state;
        int edgeOrCorner;
        Qt::CursorShape cursor;
    };
    static const Grip grips[] = {
            {ResizeCorner, 0, Qt::SizeFDiagCursor},
            {ResizeCorner, 2, Qt::SizeBDiagCursor},
            {ResizeCorner, 1, Qt::SizeBDiagCursor},
            {ResizeCorner, 3, Qt::SizeFDiagCursor},
            {ResizeEdge, 0, Qt::SizeHorCursor},
            {ResizeEdge, 1, Qt::SizeVerCursor},
            {ResizeEdge, 2, Qt::SizeHorCursor},
            {ResizeEdge, 3, Qt::SizeVerCursor},
    };
    bool hit = false;
    // Every zone is tried: where zones overlap, the highest key wins.
    for (auto handle = m_handles.cbegin(); handle != m_handles.cend(); ++handle) {
        const QRect zone
                = handle.value().adjusted(-kHandleReach, -kHandleReach, kHandleReach, kHandleReach);
        if (!zone.contains(p))
            continue;
        const Grip &grip = grips[handle.key()];
        m_operateState = grip.state;
        if (grip.state == ResizeCorner)
            m_corner = grip.edgeOrCorner;
        else
            m_edge = grip.edgeOrCorner;
        setCursor(grip.cursor);
        hit = true;
    }
    return hit;
}

void MaskFrameBase::restrictMouseMove(QPoint &p)
{
    bool clamped = false;
    if (p.x() <= 0) {
        clamped = p.x() < 0;
        p.setX(0);
    } else if (p.x() >= width()) {
        clamped = p.x() > width();
        p.setX(width());
    }
    if (p.y() < 1) {
        clamped = clamped || p.y() < 0;
        p.setY(0);
    } else if (p.y() >= height()) {
        clamped = clamped || p.y() > height();
        p.setY(height());
    }
    if (clamped)
        moveCursorTo(p);
}

void MaskFrameBase::moveCursorTo(QPoint p)
{
    QCursor::setPos(mapToGlobal(p));
}

void MaskFrameBase::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    if (event->buttons() == Qt::RightButton) {
        reset();
        cancelSelect();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPoint = event->pos();
    m_pressing = true;
    m_pressSides = sides();
}

void MaskFrameBase::mouseMoveEvent(QMouseEvent *event)
{
    QFrame::mouseMoveEvent(event);
    if (!m_cursorHint)
        return;
    m_currentPoint = event->pos();
    m_cursorHint->show(event->globalPos());
    restrictMouseMove(m_currentPoint);
    if (m_pressing) {
        if (m_btnFrame)
            m_btnFrame->hide();
        if (m_btnTipFrame)
            m_btnTipFrame->hide();
        if (updateCaptureRect())
            adjustCaptureArea();
        return;
    }
    judgeOperateState(m_currentPoint);
}

void MaskFrameBase::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_cursorHint)
        return;
    m_pressing = false;
    m_currentPoint = event->pos();
    const QPoint moved = m_currentPoint - m_pressPoint;
    if (qAbs(moved.x()) > m_borderWidth || qAbs(moved.y()) > m_borderWidth
        || m_operateState >= MoveSelection) {
        adjustCaptureArea();
        showBtnFrame();
        m_cursorHint->hide();
        return;
    }
    showBtnFrame();
}

void MaskFrameBase::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    if (m_cursorHint)
        m_cursorHint->show();
}

void MaskFrameBase::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    if (m_cursorHint)
        m_cursorHint->hide();
}

bool MaskFrameBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        reset();
        cancelSelect();
    }
    return QFrame::eventFilter(watched, event);
}

void MaskFrameBase::cancelSelect() {}

// --- the selection -------------------------------------------------------------------

bool MaskFrameBase::updateCaptureRect()
{
    // A selection this small is taken for a slip of the pointer, not a move.
    if (m_right - m_left < 2 * m_borderWidth || m_bottom - m_top < 2 * m_borderWidth)
        return false;
    updateCaptureRectMove();
    return true;
}

void MaskFrameBase::updateCaptureRectMove()
{
    const QPoint wanted = m_currentPoint - m_pressPoint;
    const Sides &from = m_pressSides;
    const int dx = wanted.x() > 0 ? qMin(wanted.x(), width() - from.right)
                                  : qMax(wanted.x(), -from.left);
    const int dy = wanted.y() > 0 ? qMin(wanted.y(), height() - from.bottom)
                                  : qMax(wanted.y(), -from.top);
    setSides({from.left + dx, from.top + dy, from.right + dx, from.bottom + dy});
    if (dx != wanted.x() || dy != wanted.y())
        moveCursorTo(m_pressPoint + QPoint(dx, dy));
}

void MaskFrameBase::generateResultPos(QPoint a, QPoint b)
{
    setSides({qMin(a.x(), b.x()), qMin(a.y(), b.y()), qMax(a.x(), b.x()), qMax(a.y(), b.y())});
}

void MaskFrameBase::adjustCaptureArea()
{
    if (width() == 0 || height() == 0 || !m_captureAreaFrame)
        return;
    m_captureAreaFrame->setGeometry(
            QRect(QPoint(m_left, m_top), QPoint(m_right - 1, m_bottom - 1)));
    if (m_captureAreaFrame->isHidden())
        m_captureAreaFrame->show();
    m_captureAreaFrame->raise();
    update();
    showSizeIipFrame();
}

void MaskFrameBase::showSizeIipFrame()
{
    if (isSelectionEmpty() || !m_sizeTipFrame)
        return;
    m_sizeTipLabel->setText(QStringLiteral("%1*%2").arg(QString::number(m_right - m_left),
                                                        QString::number(m_bottom - m_top)));
    m_sizeTipFrame->move(sizeTipPlace());
    m_sizeTipFrame->show();
    m_sizeTipFrame->raise();
}

QPoint MaskFrameBase::sizeTipPlace() const
{
    if (m_top - m_sizeTipHeight > 2 * m_borderWidth)
        return {m_left, m_top - m_sizeTipHeight - kSizeTipGap};
    if (m_bottom + m_sizeTipHeight + 1 < height())
        return {m_left, m_bottom};
    // No room above or below: inside, clear of the border.
    return {m_left + m_borderWidth + kSizeTipGap, m_top + m_borderWidth + kSizeTipGap};
}

void MaskFrameBase::showBtnFrame()
{
    if (!m_btnFrame || isSelectionEmpty())
        return;
    const bool withTips = m_btnTipFrame && m_tipsShownCount <= kTipsShownMax;
    const int tipFrameHeight = m_btnTipFrame ? m_btnTipFrame->height() : 0;
    const int tipRoom = withTips ? tipFrameHeight + kBarGap : 0;
    int x = m_right - m_btnFrameWidth;
    if (x <= 0)
        x = m_left;
    int barY = 0;
    int tipY = 0;
    if (m_bottom + kBarGap < height() - m_btnFrameHeight - tipRoom) {
        barY = m_bottom + kBarGap;
        tipY = barY + m_btnFrameHeight + kBarGap;
    } else {
        barY = m_top - m_btnFrameHeight - kBarGap;
        tipY = barY - kBarGap - tipFrameHeight;
    }
    // No room above or below: inside the selection, off its right border.
    if (barY <= tipRoom) {
        x -= kBarGap;
        barY = m_bottom - m_btnFrameHeight - kBarGap;
        tipY = barY - kBarGap - tipFrameHeight;
    }
    m_btnFrame->move(x, barY);
    m_btnFrame->show();
    m_btnFrame->raise();
    if (!withTips)
        return;
    m_btnTipFrame->move(x, tipY);
    m_btnTipFrame->show();
    m_btnTipFrame->raise();
    if (m_operateState == NewSelection) {
        ++m_tipsShownCount;
        StateLocalSaver::saveScreenshotTipsVisible(QString::number(m_tipsShownCount));
    }
}

// --- painting ------------------------------------------------------------------------

void MaskFrameBase::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int selectionWidth = m_right - m_left + 1;
    const int selectionHeight = m_bottom - m_top + 1;
    QPainterPath dimmed;
    dimmed.addRect(rect());
    QPainterPath selected;
    selected.addRect(m_left, m_top, selectionWidth, selectionHeight);
    painter.fillPath(dimmed.subtracted(selected), QColor(0, 0, 0, 100));
    painter.drawPath(dimmed.subtracted(selected));

    if (!isSelectionEmpty()) {
        painter.setPen(QPen(QColor(82, 128, 251, 255),
                            m_borderWidth,
                            Qt::SolidLine,
                            Qt::SquareCap,
                            Qt::BevelJoin));
        painter.setBrush(Qt::transparent);
        painter.drawRect(m_left, m_top, selectionWidth, selectionHeight);
        painter.setBrush(Qt::white);
        const int half = m_handleSize / 2;
        const int shift = m_borderWidth / 2;
        const QPoint corners[] = {
                {m_left - half, m_top - half},
                {m_right - half, m_top - half},
                {m_left - half, m_bottom - half},
                {m_right - half, m_bottom - half},
                {m_left - half, m_top - half + selectionHeight / 2},
                {m_left - half + selectionWidth / 2, m_top - half},
                {m_right - half + shift, m_top - half + selectionHeight / 2},
                {m_left - half + selectionWidth / 2, m_bottom - half + shift},
        };
        for (int key = 0; key < 8; ++key) {
            const QRect square(corners[key], QSize(m_handleSize, m_handleSize));
            painter.drawEllipse(square);
            m_handles.insert(key, square);
        }
    }
    painter.end();
    QFrame::paintEvent(event);
}

void MaskFrameBase::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    adjustCaptureArea();
}
