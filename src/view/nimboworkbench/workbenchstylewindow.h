#pragma once

#include "view/headview/globaldragbar.h"

#include <QObject>

class DragEdgeBase;
class QWidget;

/*
 * The frameless window chrome the workbench and the web view windows share,
 * around their WorkbenchStyleDragBar: the strip's buttons reach the window's
 * slots, a maximised window is not resized by its edges, and the style
 * sheet's background is painted. GUI thread.
 */
namespace WorkbenchStyleWindow {

// Connects the strip's close, maximise, minimise, restore and refresh
// buttons to the window's slots of those names.
template<class Window>
void connectTitleStrip(GlobalDragBar *strip, Window *window)
{
    QObject::connect(strip, &GlobalDragBar::signal_closeClicked, window, &Window::CloseWindow);
    QObject::connect(strip, &GlobalDragBar::signal_maxClicked, window, &Window::slot_maxClicked);
    QObject::connect(strip, &GlobalDragBar::signal_minClicked, window, &Window::slot_minClicked);
    QObject::connect(
            strip, &GlobalDragBar::signal_resetClicked, window, &Window::slot_resetClicked);
    QObject::connect(
            strip, &GlobalDragBar::signal_refreshClicked, window, &Window::slot_refreshClicked);
}

void maximize(QWidget *window, DragEdgeBase *edges);
void restore(QWidget *window, DragEdgeBase *edges);
// Paints the background the window's style sheet gives it.
void paintStyledBackground(QWidget *window);

} // namespace WorkbenchStyleWindow
