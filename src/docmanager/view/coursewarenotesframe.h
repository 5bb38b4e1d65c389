#pragma once

#include "view/common/framebase.h"

#include <QPointer>

class QTextEdit;

/*
 * The speaker notes of the courseware page: a floating read-only text box,
 * 150 pixels high, with a close button. Until notes are set, and for a
 * page without notes, it shows the no-notes hint. GUI thread.
 */
class CoursewareNotesFrame : public FrameBase
{
    Q_OBJECT

public:
    // A tracked tool window over the class room, frameless and see-through.
    explicit CoursewareNotesFrame(QWidget *parent);

    QString notes() const { return m_notes; }
    QTextEdit *notesView() const;

    void initView();
    // Setting the notes shown already changes nothing.
    void setNotes(const QString &notes);
    void hideWindow();
    // The analytics event of the window opened or closed; closingMethod 1
    // is the page bar's toggle, 2 the window's own close button.
    void report(bool show, int closingMethod);

Q_SIGNALS:
    void signal_hide();

protected Q_SLOTS:
    void slot_hide();

private:
    QString m_notes;
    QString m_noNotesHint;
    QPointer<QTextEdit> m_notesView;
};
