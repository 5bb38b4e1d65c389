#pragma once

#include <QString>

#include <functional>

/*
 * How the web views draw. Where the machine's OpenGL is hardware-backed they
 * draw through it; where it is emulated in software (a virtual machine, a
 * remote desktop, a thin client, Xvfb) or missing, through Qt Quick's
 * software back end: a window holding an OpenGL-drawn view is composed by
 * OpenGL as a whole on every repaint, which emulated OpenGL pays for with
 * every core the machine has. GUI thread.
 */
namespace WebRendering {

enum class Kind { None, Software, OpenGL };

// Names the environment variable that forces a kind ("software" or "opengl").
extern const char kForceVariable[];

// Decides once, before the first web view or Qt Quick window, and logs the
// choice with its reason; later calls return the same kind. Needs the
// application object.
Kind choose();

// The kind for a forced value (kForceVariable's, empty when not set), the
// platform's name and the OpenGL renderer's name, asked of renderer() only
// when the first two leave the choice open (empty when no OpenGL context
// could be made); *reason gets why, for the log.
Kind decide(const QString &forced,
            const QString &platform,
            const std::function<QString()> &renderer,
            QString *reason);

// True for the renderer names of OpenGL emulated on the processor.
bool isSoftwareRenderer(const QString &renderer);

} // namespace WebRendering
