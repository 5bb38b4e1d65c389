#include "view/maskframe/snapmaskframe.h"

#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcSnapMask, "classdesk.view.snapmask")

SnapMaskFrame::SnapMaskFrame(QWidget *parent)
    : MaskFrameBase(parent)
{}

void SnapMaskFrame::createBtnFrame()
{
    m_btnFrame = new QFrame(this);
    m_btnFrame->setObjectName(QStringLiteral("tstbtnframe"));
    m_btnFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_btnFrame->setStyleSheet(QStringLiteral(
            "QFrame#tstbtnframe{border-radius: 4px;background-color:rgba(0, 0, 0, 60%);}"));
    m_btnFrame->setFixedSize(m_btnFrameWidth, m_btnFrameHeight);
    m_btnFrame->setMouseTracking(true);
    auto *layout = new QHBoxLayout(m_btnFrame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    const struct
    {
        const char *name;
        void (SnapMaskFrame::*action)();
    } buttons[] = {
            {"snapsavebtn", &SnapMaskFrame::savesnap},
            {"snapcancelbtn", &SnapMaskFrame::cancelsnap},
            {"snapsendbtn", &SnapMaskFrame::sendsnap},
    };
    for (const auto &button : buttons) {
        QToolButton *tool = createActionButton(QLatin1String(button.name), QString());
        tool->setMouseTracking(true);
        layout->addWidget(tool, 0, Qt::AlignVCenter);
        connect(tool, &QToolButton::clicked, this, button.action);
    }
    m_btnFrame->hide();
}

bool SnapMaskFrame::judgeOperateState(QPoint p)
{
    if (MaskFrameBase::judgeOperateState(p))
        return true;
    // Anywhere else a press starts a new selection.
    m_operateState = NewSelection;
    setCursor(Qt::CrossCursor);
    return false;
}

bool SnapMaskFrame::updateCaptureRect()
{
    switch (m_operateState) {
    case MoveSelection:
        return MaskFrameBase::updateCaptureRect();
    case ResizeCorner:
        updateCaptureRectCornerScale();
        return true;
    case ResizeEdge:
        updateCaptureRectBorderScale();
        return true;
    case NewSelection: {
        // A press that hardly moved is a click, not a selection.
        const QPoint moved = m_currentPoint - m_pressPoint;
        if (qAbs(moved.x()) <= 2 * m_borderWidth || qAbs(moved.y()) <= 2 * m_borderWidth)
            return false;
        generateResultPos(m_pressPoint, m_currentPoint);
        return true;
    }
    default:
        return false;
    }
}

void SnapMaskFrame::updateCaptureRectCornerScale()
{
    // The corner opposite the dragged one stays; the selection may flip over.
    const Sides &from = m_pressSides;
    QPoint fixed;
    switch (m_corner) {
    case 0:
        fixed = QPoint(from.right, from.bottom);
        break;
    case 1:
        fixed = QPoint(from.right, from.top);
        break;
    case 2:
        fixed = QPoint(from.left, from.bottom);
        break;
    default:
        fixed = QPoint(from.left, from.top);
        break;
    }
    generateResultPos(fixed, m_currentPoint);
}

void SnapMaskFrame::updateCaptureRectBorderScale()
{
    // Opposite edges stay this far apart at least.
    const int gap = 2 * m_borderWidth + 1;
    const Sides &from = m_pressSides;
    const QPoint moved = m_currentPoint - m_pressPoint;
    Sides to = from;
    bool limited = false;
    // The dragged side within [low, high]; limited when it had to be kept there.
    auto bounded = [&limited](int wanted, int low, int high) {
        const int kept = qMax(qMin(wanted, high), low);
        limited = limited || kept != wanted;
        return kept;
    };
    switch (m_edge) {
    case 0:
        to.left = bounded(from.left + moved.x(), 0, from.right - gap);
        break;
    case 1:
        to.top = bounded(from.top + moved.y(), 0, from.bottom - gap);
        break;
    case 2:
        to.right = bounded(from.right + moved.x(), from.left + gap, width());
        break;
    default:
        to.bottom = bounded(from.bottom + moved.y(), from.top + gap, height());
        break;
    }
    setSides(to);
    if (!limited)
        return;
    // The cursor goes back onto the edge where it stopped.
    if (m_edge == 0 || m_edge == 2) {
        const int applied = (m_edge == 0 ? to.left - from.left : to.right - from.right);
        moveCursorTo(QPoint(m_pressPoint.x() + applied, m_currentPoint.y()));
    } else {
        const int applied = (m_edge == 1 ? to.top - from.top : to.bottom - from.bottom);
        moveCursorTo(QPoint(m_currentPoint.x(), m_pressPoint.y() + applied));
    }
}

void SnapMaskFrame::cancelSelect()
{
    qCInfo(lcSnapMask) << "Snap:SnapMaskFrame::cancelSelect";
    emit selectedSnap(QPoint(0, 0), QPoint(0, 0));
}

void SnapMaskFrame::cancelsnap()
{
    qCInfo(lcSnapMask) << "Snap:SnapMaskFrame::cancelsnap";
    emit selectedSnap(QPoint(0, 0), QPoint(0, 0));
}

void SnapMaskFrame::sendsnap()
{
    emit selectedSnap(selectionTopLeft(), selectionBottomRight());
    report(QStringLiteral("send_pic"));
}

void SnapMaskFrame::savesnap()
{
    emit savepicture(selectionTopLeft(), selectionBottomRight());
    report(QStringLiteral("save_pic"));
}

void SnapMaskFrame::slot_delayShowSmallClassChat()
{
    emit NotificationCenter::instance()->signal_showSmallClassChatView(true);
}

void SnapMaskFrame::report(const QString &buttonName)
{
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("51"),
                           QStringLiteral("printscreen"),
                           {{QStringLiteral("btn_name"), buttonName}},
                           QStringLiteral("snapshot_frame_btn_click"),
                           0);
}
