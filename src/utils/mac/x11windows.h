#pragma once

#include <QRect>
#include <QVector>

/*
 * What the window manager says of X11 windows, for machelper and ns_winutility.
 * Every function needs the xcb platform: available() tells; without it the
 * answers are empty and requests are not sent. Run on the GUI thread (Qt's own
 * X connection).
 */
namespace ns_x11windows {

bool available();
quint32 rootWindow();

// A window the window manager lists as managed (_NET_CLIENT_LIST); without a
// window manager's list, any existing window.
bool exists(quint32 window);
// Minimised: hidden by the window manager or in the iconic state.
bool isMinimised(quint32 window);
// Mapped and viewable.
bool isViewable(quint32 window);
// The window's outer frame in root coordinates (_NET_FRAME_EXTENTS added to
// the window's own rectangle); null when the window cannot be read.
QRect frameGeometry(quint32 window);
// Asks the window manager to activate the window (_NET_ACTIVE_WINDOW).
void requestActivation(quint32 window);
// Adds or removes _NET_WM_STATE_ABOVE: a request to the window manager for a
// mapped window, the window's own property (read when it is mapped) otherwise.
void setKeptAbove(quint32 window, bool above);
// Sets WM_TRANSIENT_FOR to the owner (the root window: the window's group, all
// windows of its program); 0 removes it.
void setTransientFor(quint32 window, quint32 owner);
// The managed windows from the bottom of the stack to its top
// (_NET_CLIENT_LIST_STACKING); empty without a window manager's list.
QVector<quint32> stackingOrder();
// Asks the window manager to put the window at the bottom of its layer;
// nothing happens without one.
void lower(quint32 window);
// Asks the window manager to put the window at the top of its layer.
void raiseToTop(quint32 window);
// An empty input shape lets every click through; clearing restores the
// window's whole area.
bool setInputPassThrough(quint32 window, bool passThrough);
// The primary RandR output, else the first one driving a screen; 0 for none.
quint32 primaryOutput();

// One display mode an output offers.
struct DisplayMode
{
    quint32 id = 0;
    int width = 0;
    int height = 0;
    double refreshRate = 0.0;
    // RandR's mode flags (interlace, double scan, ...).
    quint32 flags = 0;
};
// The modes of an output in the server's order; none for an unknown output.
QVector<DisplayMode> outputModes(quint32 output);
// Drives the output with the mode where it stands, growing the screen when
// the mode reaches past it; false when the server refuses or the output
// drives nothing.
bool setOutputMode(quint32 output, const DisplayMode &mode);

} // namespace ns_x11windows
