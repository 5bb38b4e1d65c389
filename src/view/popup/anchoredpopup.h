#pragma once

#include <Qt>

class QEvent;
class QWidget;

/*
 * What the small anchored pop-ups of the class room share: their window
 * (frameless, translucent, deleted on close), their place beside the button
 * that opened them, and closing when their window loses activation. Global
 * coordinates; GUI thread.
 */
namespace AnchoredPopup {

// Qt::Window | Qt::FramelessWindowHint plus extraFlags, a translucent
// background, deletion on close and, when transparentSheet, the style sheet
// "background-color: transparent;".
void makeWindow(QWidget *popup, Qt::WindowFlags extraFlags, bool transparentSheet);

// The left edge that centres a popup of that width on the anchor: the width
// difference halved by an arithmetic shift.
int centredLeft(const QWidget *anchor, int popupWidth);
// The anchor's global top plus its height plus gap.
int below(const QWidget *anchor, int gap);
// Moves popup centred on the anchor, gap px below it.
void placeCentredBelow(QWidget *popup, const QWidget *anchor, int gap);

// A window deactivation closes popup: true when event was that (handled).
bool closeOnDeactivation(QWidget *popup, QEvent *event);

// The dark panel of the header bar's pop-ups, painted on popup: an arrow
// pointing up at the top centre (5 px high) over a rounded rectangle filling
// the rest.
void paintArrowPanel(QWidget *popup);

} // namespace AnchoredPopup
