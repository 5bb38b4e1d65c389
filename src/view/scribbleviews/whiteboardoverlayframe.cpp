#include "view/scribbleviews/whiteboardoverlayframe.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QWheelEvent>

Q_LOGGING_CATEGORY(lcOverlayFrame, "classdesk.view.whiteboardoverlay")

namespace {

// One notch of a common mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

// The wheel turns one way at a time: whichever axis moved.
int singleDirectionDelta(const QWheelEvent *wheel)
{
    const QPoint delta = wheel->angleDelta();
    return delta.y() != 0 ? delta.y() : delta.x();
}

} // namespace

bool WhiteBoardOverlayFrame::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        Q_EMIT signal_wheelScrolled(singleDirectionDelta(static_cast<QWheelEvent *>(event))
                                    / kWheelNotch);
        break;
    case QEvent::KeyPress:
        Q_EMIT signal_keyed(static_cast<QKeyEvent *>(event)->key());
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QPoint pos = mouse->localPos().toPoint();
            qCInfo(lcOverlayFrame).noquote().nospace()
                    << "WhiteBoardOverlayFrame::event:x=" << pos.x() << ",y=" << pos.y();
            Q_EMIT signal_clicked(pos);
        }
        setFocus(Qt::OtherFocusReason);
        break;
    }
    default:
        break;
    }
    return QFrame::event(event);
}
