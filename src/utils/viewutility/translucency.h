#pragma once

class QRegion;
class QWidget;

/*
 * Frameless top-level windows drawn with clear or half-clear pixels (cards
 * with rounded corners or a shadow, web windows, pop-ups). A translucent
 * window shows what lies beneath it only where a compositing manager runs.
 * Without one (plain window managers, Xvfb) its clear pixels are black, and a
 * browser view inside it cannot draw at all once its window was made without
 * an alpha channel. So such a window is translucent only with a compositor,
 * decided before its native window is made (a later change reaches Qt's
 * surface format but not the X window). Without one it is opaque, and a
 * window that draws less than its rectangle is cut (QWidget::setMask) to what
 * it draws, so that the screen beneath shows and takes the clicks around it.
 * Veils and animations over the whole room are no such window: they are
 * drawn inside the window beneath. GUI thread.
 */
namespace translucency {

// Whether a compositing manager draws this display's translucent windows;
// always on platforms other than X11, where the system composes windows.
bool compositorRunning();

// What an opaque window shows in place of its clear pixels.
enum class Fallback {
    // Its own background: for windows that fill their rectangle, and for
    // browser views, whose pixels a picture of the window does not hold.
    Background,
    // The screen beneath: the window is cut to the pixels it draws at least
    // half opaque, followed as it is shown, resized, laid out or drawn
    // again (a new text or picture, a part shown or hidden). A shape the
    // window sets itself (its own setMask) is left alone.
    DrawnShape,
};

// Makes window translucent where a compositor runs; without one it stays
// opaque and shows the fallback in its clear pixels.
void makeTranslucent(QWidget *window, Fallback fallback = Fallback::DrawnShape);

// The mask (QWidget::setMask) of a window that shows nothing and takes no
// click: an empty region would be no mask at all, so it keeps one pixel
// outside the window.
QRegion nothingShown();

// The pixels of widget (its own drawing and its children's) at least half
// opaque, in its coordinates; its background (a style sheet's too) is not
// drawn, and its mask does not clip them.
QRegion drawnArea(QWidget *widget);

} // namespace translucency
