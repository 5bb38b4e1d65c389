#pragma once

#include <QString>
#include <QtGlobal>

class QLabel;
class QPoint;
class QSize;
class QWidget;

namespace UiHelper {

// The main window, on whose screen windows are centred; the main window sets
// itself when made. Not owned; forgotten when it is deleted.
void setMainWindow(QWidget *window);

// Centres window on the screen that shows the main window, else on the
// primary screen. Nothing for a null window.
void centerWindow(QWidget *window);
// Centres a top-level window over `over` (global coordinates, halves rounded
// down), kept inside the screen that shows `over`; a child window is centred
// in `over`'s area. A null `over` behaves as the one-argument form.
void centerWindow(QWidget *window, QWidget *over);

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
