#include "view/classboard/studentclassboard.h"

// The operations of the board's areas still to be built: documents, float
// seats, the class tools and the screen share. Each does nothing, or what the
// shared board does, until its area's own file defines it and its entry here goes.

// --- Documents and scribble modes ---

void StudentClassBoard::onLineDocumentMouseEvent(const QString &command)
{
    Q_UNUSED(command)
}

void StudentClassBoard::load_loadend(bool ok)
{
    Q_UNUSED(ok)
}
