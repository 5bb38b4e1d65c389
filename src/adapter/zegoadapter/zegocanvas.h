#pragma once

class QEvent;
class QObject;
class QWidget;

/*
 * Seat canvases as the kit gets them. A seat canvas says with its dynamic
 * property "painted" whether it has painted yet; the kit may draw into it
 * only afterwards, and again whenever its window is re-created. Canvases stay
 * ordinary widgets (a native child window would hide what lies over it), so
 * the kit's view is the widget itself.
 */
namespace zegocanvas {

// False only for a canvas whose "painted" exists and is false.
bool hasPainted(const QWidget *canvas);

enum class Change {
    None,
    Painted,   // "painted" just became true
    Recreated, // the canvas's window id changed
};
// What an event watched on an object means for the canvas; None for the
// events of any other object.
Change changeOf(const QWidget *canvas, const QObject *watched, const QEvent *event);

// The view to hand the kit for the canvas, kept in its property "winId".
void *kitView(QWidget *canvas);

} // namespace zegocanvas
