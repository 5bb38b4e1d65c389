#include "modules/note_board/teachernoteboardpanel.h"

#include <QScrollBar>
#include <QTimerEvent>

int TeacherNoteBoardPanel::s_lastAnnouncedOffset = 0;

TeacherNoteBoardPanel::TeacherNoteBoardPanel(QWidget *parent)
    : NoteBoardPanel(parent)
{
    QScrollBar *bar = verticalScrollBar();
    connect(bar,
            &QScrollBar::valueChanged,
            this,
            &TeacherNoteBoardPanel::slot_scrollVBarValueChanged);
    m_positionTimer.start(positionTimerMs, Qt::CoarseTimer, this);
}

void TeacherNoteBoardPanel::setCurrentDoc(const QString &docId, int page)
{
    if (docId.isEmpty() || docId == m_currentNoteId || !roomReady())
        return;
    makeCurrent(docId, page);
    if (page != -1)
        unserializeNote();
}

void TeacherNoteBoardPanel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_positionTimer.timerId()) {
        NoteBoardPanel::timerEvent(event);
        return;
    }
    if (m_scrollVOffset == s_lastAnnouncedOffset)
        return;
    s_lastAnnouncedOffset = m_scrollVOffset;
    Q_EMIT signal_syncNoteBordPos(QString());
}

void TeacherNoteBoardPanel::slot_scrollVBarValueChanged(int value)
{
    m_scrollVOffset = value;
}
