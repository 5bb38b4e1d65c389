#pragma once

#include "classtools/classtool.h"

#include <QSharedPointer>
#include <QSize>
#include <QString>

class ImSessionNoteBoard;
class ImSessionToolBase;
class NoteBoardPanel;
class OnlineDocCommand;

/*
 * The note board beside the courseware: a second drawing surface that
 * shares the board's content row with the courseware. The board's class
 * tool of that kind, with the board as parent; GUI thread.
 *
 * Its panel is built on first use, for the side that uses it first: the
 * teacher's note button (changeMode) or the teacher's note mode reaching a
 * student (receive). While the class runs the teacher's side keeps every
 * student's copy in step with two online-document commands: the note mode
 * (whether the note area shows, with the sizes a student scales it by) and
 * the note position (the panel's place, movable area and scroll). A
 * student's copy follows them; they reach it inside the online-document
 * channel, which the student's board reads and hands on.
 */
class NoteBoardTool : public ClassTool
{
    Q_OBJECT

public:
    explicit NoteBoardTool(QObject *parent = nullptr);
    ~NoteBoardTool() override;

    // The teacher's note button: opens the note area, or closes it when it
    // is open.
    void openForTeacher(ClassToolHost &host) override;
    // A student's board hands on the teacher's "syncNoteMode" or
    // "syncNotePos" online-document command; anything else is logged.
    void receive(ClassToolHost &host, const QString &type, const QString &command) override;

    // The teacher opens (building the panel the first time) or closes the
    // note area; opening an open area closes it.
    void changeMode(ClassToolHost &host, bool open);
    // The note area shows beside the courseware and takes the drawing, or
    // hides and the drawing goes back to the whiteboard; nothing before the
    // panel is built.
    void showArea(ClassToolHost &host);
    void hideArea(ClassToolHost &host);

    // The teacher's side sends the note mode and position, or one of them,
    // to targetId (everyone when empty); only while the class runs and
    // once the panel is built.
    void sync(ClassToolHost &host, const QString &targetId);
    void syncMode(ClassToolHost &host, const QString &targetId);
    void syncPlace(ClassToolHost &host, const QString &targetId);

    // Keeps the teacher's writing on the note for a later return.
    void save();
    // The next note mode a student's side hears fits its panel anew.
    void forgetTeacherCanvas();

    // The panel; null until it is built.
    NoteBoardPanel *panel() const { return m_noteBoardPanel; }
    // The panel while it shows; else null.
    QWidget *shownPanel() const;
    // The note area was opened last, not closed.
    bool areaShown() const { return m_noteAreaShown; }
    // The teacher's note session for the in-class session; null until the
    // teacher's panel is built.
    ImSessionToolBase *session() const;

private:
    // Whose note board the board holds: the teacher's own, or a student's
    // copy of the teacher's.
    enum class Side { Teacher, Student };

    void setUp(ClassToolHost &host, Side side);
    // The teacher's panel moving and a user asking for the class state send
    // the note's mode and place.
    void keepStudentsInStep(ClassToolHost &host);
    // A student's side follows the teacher's note mode and scroll.
    void followMode(ClassToolHost &host, const OnlineDocCommand &command, const QString &text);
    void followPlace(const OnlineDocCommand &command);
    void placeTeacherPanel(ClassToolHost &host);
    void areaChanged(ClassToolHost &host);
    // The teacher's note, by class and teacher.
    QString noteId(const ClassToolHost &host) const;
    // The student's panel size for the teacher's panel of pw x ph.
    QSize fitStudentPanel(const ClassToolHost &host, int pw, int ph, int headerHeight) const;

    Side m_side = Side::Teacher;
    NoteBoardPanel *m_noteBoardPanel = nullptr;
    QSharedPointer<ImSessionNoteBoard> m_noteBoardImSession;
    bool m_noteAreaShown = false;
    bool m_hasScribbleRoom = false;
    // The teacher's canvas the student's panel was last fitted to.
    int m_lastNoteContentWidth = 0;
    int m_lastNoteContentHeight = 0;
};
