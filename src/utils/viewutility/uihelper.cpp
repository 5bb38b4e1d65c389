#include "uihelper.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace {

// Integer halves rounded down, also for negative differences.
int halfDown(int value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

QPointer<QWidget> &mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

QScreen *screenOfMainWindow()
{
    const QWidget *window = mainWindow();
    if (window && window->isVisible())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

// The part CLASSDESK_ROOM_GEOMETRY names, so that two clients on one
// screen (a teacher and a student trying the program out) sit side by side;
// a malformed value, or one outside the area, is ignored.
QRect roomPart(const QRect &available)
{
    const QString value = qEnvironmentVariable("CLASSDESK_ROOM_GEOMETRY");
    if (value.isEmpty())
        return available;
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(value);
    const QRect part = match.hasMatch() ? QRect(match.captured(3).toInt(),
                                                match.captured(4).toInt(),
                                                match.captured(1).toInt(),
                                                match.captured(2).toInt())
                                                  .translated(available.topLeft())
                                                  .intersected(available)
                                        : QRect();
    if (part.isEmpty()) {
        static bool told = false;
        if (!std::exchange(told, true))
            qWarning().noquote()
                    << "CLASSDESK_ROOM_GEOMETRY is no WxH+X+Y within the screen, ignored:" << value;
        return available;
    }
    return part;
}

} // namespace

namespace UiHelper {

QRect roomArea(const QScreen *screen)
{
    return screen ? roomPart(screen->availableGeometry()) : QRect();
}

QRect roomArea()
{
    return roomArea(screenOfMainWindow());
}

QPoint keptInside(const QRect &rect, const QRect &area)
{
    int x = rect.x();
    int y = rect.y();
    if (x + rect.width() > area.x() + area.width())
        x = area.x() + area.width() - rect.width();
    if (y + rect.height() > area.y() + area.height())
        y = area.y() + area.height() - rect.height();
    return QPoint(qMax(x, area.x()), qMax(y, area.y()));
}

void setMainWindow(QWidget *window)
{
    mainWindow() = window;
}

void centerWindow(QWidget *window)
{
    if (!window)
        return;
    const QRect area = roomArea();
    if (area.isNull())
        return;
    const QSize size = window->frameGeometry().size();
    // Not shown yet, a window's frame is a pixel short of the window.
    const QRect centred(QPoint(area.x() + halfDown(area.width() - size.width()),
                               area.y() + halfDown(area.height() - size.height())),
                        size.expandedTo(window->size()));
    // One larger than the room's part (the start page in half the screen)
    // reaches beyond the part, but not beyond the screen, where its title
    // bar's buttons would be out of reach.
    const QScreen *screen = screenOfMainWindow();
    window->move(screen ? keptInside(centred, screen->availableGeometry()) : centred.topLeft());
}

void centerWindow(QWidget *window, QWidget *over)
{
    if (!window)
        return;
    if (!over) {
        centerWindow(window);
        return;
    }
    const QPoint offset(halfDown(over->width() - window->width()),
                        halfDown(over->height() - window->height()));
    const QPoint globalTopLeft = over->mapToGlobal(offset);
    if (!window->isWindow()) {
        moveToGlobal(window, globalTopLeft);
        return;
    }
    const QScreen *screen = over->screen();
    const QRect area = screen ? roomArea(screen) : QRect(globalTopLeft, window->size());
    moveToGlobal(window, keptInside(QRect(globalTopLeft, window->size()), area));
}

QSize boundedToScreen(const QWidget *window, const QSize &size)
{
    const QScreen *screen = window && window->isVisible() ? window->screen() : screenOfMainWindow();
    const QSize wanted = size.expandedTo(QSize(0, 0));
    return screen ? wanted.boundedTo(screen->availableGeometry().size()) : wanted;
}

void moveToGlobal(QWidget *widget, const QPoint &globalTopLeft)
{
    if (!widget)
        return;
    if (!widget->isWindow()) {
        widget->move(widget->parentWidget()->mapFromGlobal(globalTopLeft));
        return;
    }
    // move() places the window frame; the frame's offset is known once shown.
    const QPoint frameOffset = widget->mapToGlobal(QPoint(0, 0)) - widget->pos();
    widget->move(globalTopLeft - frameOffset);
}

QString makeImageButtonSheetStyle(const QString &iconPath, const QString &hoverColour, int radius)
{
    return QStringLiteral(
                   "QPushButton {image: url('%1'); border: none; background-color:transparent;} "
                   "QPushButton:hover{image: url('%2'); background-color:%3; border-radius:%4px;} "
                   "QToolTip{background-color:white;color:black;}")
            .arg(iconPath, iconPath, hoverColour, QString::number(radius));
}

void setElidedTextToLabel(QLabel *label, const QString &text, int delta)
{
    if (!label)
        return;
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width() + delta));
}

void setWidgetOpacity(QWidget *widget, qreal opacity)
{
    if (widget->isWindow()) {
        widget->setWindowOpacity(opacity);
        return;
    }
    if (opacity >= 1.0) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    widget->setGraphicsEffect(effect);
}

} // namespace UiHelper
