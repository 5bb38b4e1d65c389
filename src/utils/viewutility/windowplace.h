#pragma once

class QCoreApplication;

namespace windowplace {

// From now on every top-level widget window of the application takes, each
// time it is exposed, the place the window system shows it at, when Qt holds
// another it heard from the window system: a window manager taking a window
// over puts it in a frame of its own first and only then at its place, and a
// configure notice read in between (late, on a loaded machine) leaves Qt,
// and whatever is placed from Qt's idea, at the frame's first place. A place
// the program asked for and the window system has not yet answered is left
// to its answer; no correction while a mouse button is held (a drag the
// window system follows late). Once per application; GUI thread.
void followWindowSystem(QCoreApplication *application);

} // namespace windowplace
