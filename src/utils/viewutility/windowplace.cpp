#include "windowplace.h"

#include "utils/mac/machelper.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

Q_LOGGING_CATEGORY(lcWindowPlace, "classdesk.utils.windowplace")

namespace {

// Set on a top-level widget at each move: whether the window system told
// it (a notice), not the program (a request still on its way).
const char kPlaceHeard[] = "classdesk.placeHeard";

// The window system counts device pixels; Qt scales them about the screen's
// corner.
QPoint inQtPixels(const QPoint &shown, const QScreen *screen)
{
    const QPoint corner = screen->geometry().topLeft();
    return (QPointF(corner) + QPointF(shown - corner) / screen->devicePixelRatio()).toPoint();
}

void takePlaceOnScreen(QWindow *window)
{
    if (!window->isExposed() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    QWidget *widget = QWidget::find(window->winId());
    if (!widget || !widget->isWindow() || !widget->property(kPlaceHeard).toBool())
        return;
    const QRect shown = machelper::getMacWindowRect(static_cast<unsigned int>(window->winId()));
    const QScreen *screen = window->screen();
    if (shown.isNull() || !screen)
        return;
    const QPoint place = inQtPixels(shown.topLeft(), screen);
    // A pixel apart is the rounding of a scaled screen.
    if ((place - widget->pos()).manhattanLength() <= 1)
        return;
    qCInfo(lcWindowPlace).noquote()
            << widget->metaObject()->className() << widget->objectName() << "stands at" << place
            << "on the screen, not at" << widget->pos();
    widget->move(place);
}

class PlaceFollower : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow())
                widget->setProperty(kPlaceHeard, event->spontaneous());
        } else if (event->type() == QEvent::Expose && watched->isWindowType()) {
            takePlaceOnScreen(static_cast<QWindow *>(watched));
        }
        return false;
    }
};

} // namespace

void windowplace::followWindowSystem(QCoreApplication *application)
{
    static QPointer<QObject> follower;
    if (follower)
        return;
    follower = new PlaceFollower(application);
    application->installEventFilter(follower);
}
