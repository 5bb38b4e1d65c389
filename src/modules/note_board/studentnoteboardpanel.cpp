#include "modules/note_board/studentnoteboardpanel.h"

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
    if (docId.isEmpty() || docId == m_currentNoteId || !roomReady())
        return;
    makeCurrent(docId, page);
}

void StudentNoteBoardPanel::setScrollOffset(int h, int v)
{
    Q_UNUSED(h)
    // Single precision, truncated toward zero, as the teacher's side scales.
    verticalScrollBar()->setValue(static_cast<int>(static_cast<float>(v) * m_scrollRatio));
}
