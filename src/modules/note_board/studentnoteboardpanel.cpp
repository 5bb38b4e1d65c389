#include "modules/note_board/studentnoteboardpanel.h"

#include "scribble/windows/scribbleroom.h"

#include <QPushButton>
#include <QScrollBar>

StudentNoteBoardPanel::StudentNoteBoardPanel(QWidget *parent)
    : NoteBoardPanel(parent)
{
    closeButton()->hide();
    verticalScrollBar()->setEnabled(false);
}

void StudentNoteBoardPanel::setCurrentDoc(const QString &docId, int page)
{
    // The same note again is drawn anew when its drawing went meanwhile.
    if (docId.isEmpty() || (docId == m_currentNoteId && getScribbleContext()) || !roomReady())
        return;
    makeCurrent(docId, page);
    showCurrentNote();
}

void StudentNoteBoardPanel::setScrollOffset(int h, int v)
{
    Q_UNUSED(h)
    // Single precision, truncated toward zero, as the teacher's side scales.
    verticalScrollBar()->setValue(static_cast<int>(static_cast<float>(v) * m_scrollRatio));
}
