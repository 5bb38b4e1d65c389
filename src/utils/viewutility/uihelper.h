#pragma once

#include <QString>
#include <QtGlobal>

class QLabel;
class QPoint;
class QRect;
class QScreen;
class QSize;
class QWidget;

namespace UiHelper {

// The main window, on whose screen windows are centred; the main window sets
// itself when made. Not owned; forgotten when it is deleted.
void setMainWindow(QWidget *window);

// The part of the screen's available area the class room is given:
// CLASSDESK_ROOM_GEOMETRY ("WxH+X+Y", measured from the available area's top
// left) when it names a part within it, else all of it. Null without a
// screen. Every window the room opens is placed inside it.
QRect roomArea(const QScreen *screen);
// The room's part of the screen that shows the main window, else of the
// primary screen.
QRect roomArea();

// Centres window in the room's part of the screen that shows the main
// window, else of the primary screen. Nothing for a null window.
void centerWindow(QWidget *window);
// Centres a top-level window over `over` (global coordinates, halves rounded
// down), kept inside the room's part of the screen that shows `over`; a
// child window is centred in `over`'s area. A null `over` behaves as the
// one-argument form.
void centerWindow(QWidget *window, QWidget *over);
// Moves rect inside area: left and top win when rect is the larger.
QPoint keptInside(const QRect &rect, const QRect &area);

// A size a page asked its window to take, no larger than the available area
// of the screen that shows window (else the main window's, else the
// primary); negative sides become 0. Unchanged without a screen.
QSize boundedToScreen(const QWidget *window, const QSize &size);

// Moves widget so that its own top-left corner (inside any window frame)
// lands on a global point.
void moveToGlobal(QWidget *widget, const QPoint &globalTopLeft);

// The style sheet of an image button whose hover state adds a rounded
// background of the given colour.
QString makeImageButtonSheetStyle(const QString &iconPath, const QString &hoverColour, int radius);

// Sets a widget's opacity, 0.0 to 1.0: a window's own opacity, or an opacity
// effect on a child widget, on which window opacity shows nothing.
void setWidgetOpacity(QWidget *widget, qreal opacity);

// Sets text elided at its right end to fit the label's width plus delta.
void setElidedTextToLabel(QLabel *label, const QString &text, int delta);

} // namespace UiHelper
