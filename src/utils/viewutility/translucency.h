#pragma once

class QWidget;

/*
 * Frameless top-level windows drawn with clear or half-clear pixels (cards
 * with rounded corners or a shadow, web windows, pop-ups). A translucent
 * window shows what lies beneath it only where a compositing manager runs.
 * Without one (plain window managers, Xvfb) its clear pixels are black, and a
 * browser view inside it cannot draw at all once its window was made without
 * an alpha channel. So such a window is translucent only with a compositor,
 * decided before its native window is made (a later change reaches Qt's
 * surface format but not the X window). Veils and animations over the whole
 * room are no such window: they are drawn inside the window beneath. GUI
 * thread.
 */
namespace translucency {

// Whether a compositing manager draws this display's translucent windows;
// always on platforms other than X11, where the system composes windows.
bool compositorRunning();

// Makes window translucent where a compositor runs; without one it stays
// opaque and its clear pixels show its own background instead.
void makeTranslucent(QWidget *window);

} // namespace translucency
