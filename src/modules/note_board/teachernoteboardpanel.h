#pragma once

#include "modules/note_board/noteboardpanel.h"

#include <QBasicTimer>

/*
 * The teacher's note board: its scroll bar shows when the canvas is taller
 * than the panel, and once a second it announces a changed scroll position
 * (signal_syncNoteBordPos with everyone as the target), so the students'
 * panels follow. GUI thread.
 */
class TeacherNoteBoardPanel : public NoteBoardPanel
{
    Q_OBJECT

public:
    explicit TeacherNoteBoardPanel(QWidget *parent);

    void setCurrentDoc(const QString &docId, int page) override;
    // Saving and restoring the note's writing come with the whiteboard
    // engine's drawing contexts; until then there is nothing to save.
    virtual void serializeNote() {}
    virtual void unserializeNote() {}

    static constexpr int positionTimerMs = 1000;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void slot_scrollVBarValueChanged(int value);

    QBasicTimer m_positionTimer;
    // The last offset announced, one for the whole program.
    static int s_lastAnnouncedOffset;
};
