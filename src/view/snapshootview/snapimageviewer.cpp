#include "view/snapshootview/snapimageviewer.h"

SnapImageViewer::SnapImageViewer(QWidget *parent, const QString &url)
    : FrameBase(parent)
    , m_url(url)
{}

void SnapImageViewer::showImage(const QString &, const QString &, int, int) {}

// --- OverlayStackLayout ----------------------------------------------------------------

namespace {

const char kPositionOffset[] = "positionOffset";

QPoint offsetOf(const QWidget *widget)
{
    return widget->property(kPositionOffset).toPoint();
}

// The preferred length, kept within the widget's own bounds.
int boundedHint(int hint, int minimum, int maximum)
{
    return qMin(qMax(hint, minimum), maximum);
}

// Where the widget's span [start, start + length) goes along one axis of the
// area [areaStart, areaStart + areaLength): at the far end, centred or at the
// near end, by an alignment flag that stands alone.
int alignedStart(int areaStart,
                 int areaLength,
                 int length,
                 Qt::Alignment alignment,
                 Qt::Alignment farEnd,
                 Qt::Alignment centre)
{
    if (alignment == farEnd)
        return areaStart + areaLength - length;
    if (alignment == centre)
        return areaStart + (areaLength - length) / 2;
    return areaStart;
}

} // namespace

OverlayStackLayout::OverlayStackLayout(QWidget *parent)
    : QStackedLayout(parent)
{
    QStackedLayout::setStackingMode(QStackedLayout::StackAll);
    doLayout();
}

OverlayStackLayout::OverlayStackLayout(QLayout *parentLayout)
    : QStackedLayout(parentLayout)
{
    QStackedLayout::setStackingMode(QStackedLayout::StackAll);
    doLayout();
}

int OverlayStackLayout::insertWidget(int index, QWidget *widget, Qt::Alignment alignment)
{
    const int inserted = QStackedLayout::insertWidget(index, widget);
    if (inserted >= 0)
        setAlignment(widget, alignment);
    return inserted;
}

int OverlayStackLayout::insertWidget(int index,
                                     QWidget *widget,
                                     Qt::Alignment alignment,
                                     const QPoint &offset)
{
    const int inserted = insertWidget(index, widget, alignment);
    if (inserted >= 0)
        setOffset(widget, offset);
    return inserted;
}

void OverlayStackLayout::setGeometry(const QRect &rect)
{
    if (rect == geometry())
        return;
    // The stacked layout's own geometry would stretch every widget over the area.
    QLayout::setGeometry(rect);
    doLayout();
}

void OverlayStackLayout::setStackingMode(QStackedLayout::StackingMode mode)
{
    if (mode == stackingMode())
        return;
    QStackedLayout::setStackingMode(mode);
    if (mode == QStackedLayout::StackAll)
        doLayout();
}

void OverlayStackLayout::setOffset(QWidget *widget, const QPoint &offset) const
{
    const QVariant current = widget->property(kPositionOffset);
    if (current.isValid() && current.toPoint() == offset)
        return;
    widget->setProperty(kPositionOffset, offset);
    doLayout();
}

void OverlayStackLayout::doLayout() const
{
    for (int index = 0; index < count(); ++index) {
        QLayoutItem *item = itemAt(index);
        QWidget *widget = item ? item->widget() : nullptr;
        if (!widget)
            continue;
        const QRect area
                = widget->testAttribute(Qt::WA_LayoutOnEntireRect) ? geometry() : contentsRect();
        const QSize hint = widget->sizeHint();
        QRect placed(
                area.topLeft(),
                QSize(boundedHint(hint.width(), widget->minimumWidth(), widget->maximumWidth()),
                      boundedHint(
                              hint.height(), widget->minimumHeight(), widget->maximumHeight())));
        const QPoint offset = offsetOf(widget);
        const QSizePolicy policy = widget->sizePolicy();
        const int roomX = area.width() - offset.x();
        const int roomY = area.height() - offset.y();
        if ((policy.horizontalPolicy() & QSizePolicy::ExpandFlag) || roomX < placed.width())
            placed.setWidth(roomX);
        if ((policy.verticalPolicy() & QSizePolicy::ExpandFlag) || roomY < placed.height())
            placed.setHeight(roomY);

        const Qt::Alignment alignment = item->alignment();
        if (placed.width() - offset.x() < area.width())
            placed.moveLeft(alignedStart(area.left(),
                                         area.width(),
                                         placed.width(),
                                         alignment & Qt::AlignHorizontal_Mask,
                                         Qt::AlignRight,
                                         Qt::AlignHCenter));
        if (placed.height() - offset.y() < area.height())
            placed.moveTop(alignedStart(area.top(),
                                        area.height(),
                                        placed.height(),
                                        alignment & Qt::AlignVertical_Mask,
                                        Qt::AlignBottom,
                                        Qt::AlignVCenter));
        placed.translate(offset);
        widget->setGeometry(placed);
        if (widget->testAttribute(Qt::WA_AlwaysStackOnTop))
            widget->raise();
    }
}

void OverlayStackLayout::setSenderOffset(const QPoint &offset) const
{
    if (auto *widget = qobject_cast<QWidget *>(sender()))
        setOffset(widget, offset);
}

void OverlayStackLayout::setSenderAlignment(Qt::Alignment alignment)
{
    // The layout is laid out again on its next activation.
    if (auto *widget = qobject_cast<QWidget *>(sender()))
        setAlignment(widget, alignment);
}
