#pragma once

#include "modules/note_board/noteboardpanel.h"

#include <QBasicTimer>

/*
 * The teacher's note board: its scroll bar shows when the canvas is taller
 * than the panel, and once a second it announces a changed scroll position
 * (signal_syncNoteBordPos with everyone as the target), so the students'
 * panels follow. Its writing is kept in the class-state store and drawn
 * again when the note is opened. GUI thread.
 */
class TeacherNoteBoardPanel : public NoteBoardPanel
{
    Q_OBJECT

public:
    explicit TeacherNoteBoardPanel(QWidget *parent);

    void setCurrentDoc(const QString &docId, int page) override;
    // The current page's writing into the class-state store, when the
    // room is entered and a class is current.
    void serializeNote() override;
    // Asks the store for the current page's writing; it is drawn again when
    // the answer comes.
    void unserializeNote() override;

    // The announcement interval of panels made from now on; tests shorten it.
    static void setPositionIntervalMs(int milliseconds) { s_positionIntervalMs = milliseconds; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void slot_scrollVBarValueChanged(int value);
    void slot_readscribbledata_finished(QString page_id, QString doc_url, QByteArray data);

    QBasicTimer m_positionTimer;
    // The last offset announced, one for the whole program.
    static int s_lastAnnouncedOffset;
    static int s_positionIntervalMs;
};
