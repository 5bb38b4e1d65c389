#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QtGlobal>

#include <functional>

class ActorsPreviewFrame;
class CoreVideoFrame;
class ExercisesImSession;
class FloatExploreFrame;
class FrameBase;
class PreviewFrame;
class QObject;
class QWidget;
class ScribbleFrame;
class ScribbleRoom;
class WhiteBoardPanel;

/*
 * What the class tools, seats and pop-ups ask of the class board: its parts,
 * the few things they have it do, and, for the teacher's and the student's
 * boards, what only those boards do. "The board" is the board of the class
 * room while the room's views are attached (MainViewsCenter's): from the end
 * of the room's building until the room starts to leave, so that code running
 * during a leave finds nothing rather than a board being torn down. Without a
 * board (or without a board of the kind asked), a part reads null, a question
 * false and a request does nothing. Callers include this header instead of the
 * boards' own, so that a feature depends on what it asks rather than on the
 * whole board. GUI thread only.
 */
namespace boardaccess {

// --- Any class board -----------------------------------------------------------------

// The board as a widget: its size and its place on the screen.
QWidget *board();
// Calls `handler` after each change of the board's size (on `type`'s terms) for
// as long as both the board and `context` live; an invalid connection without a
// board.
QMetaObject::Connection onSizeChanged(QObject *context,
                                      std::function<void()> handler,
                                      Qt::ConnectionType type = Qt::AutoConnection);

QWidget *contentFrame();
QWidget *slideFrame();
// The widget the board's class tools sit on (null where the board has none).
QWidget *toolParentWidget();
ActorsPreviewFrame *seatContainer();
FloatExploreFrame *floatExploreFrame();
ScribbleFrame *scribbleFrame();
ScribbleRoom *scribbleRoom();
WhiteBoardPanel *whiteBoardPanel();
// The seat of `userId` on the board's stage.
CoreVideoFrame *coreVideoFrame(const QString &userId);

// Shows a toast of the UI text `key` over the board for `ms` milliseconds.
void toastTip(const QString &key, int ms);
// Hands the board's whiteboard room to `frame`'s tools.
void lendScribbleRoom(ScribbleFrame *frame);
// The stage shows a seat at all / shows the seat of `userId`.
bool isCoreVideoRunning();
bool isActorCoreVideoRunning(const QString &userId);
// The board lays out its content again for the seats' new height.
void adjustContentSizeAndPos();
// The seats' stage state changed.
void seatUpStatusChanged();
// The gathering view covers the board's content while it is open.
void tempHideContentOnGatherOpen();
void recoverDisplayContentOnGatherStop();

// The content frame and the seat container of the board the main window
// shows, whatever the room's state: for windows that cover that content.
QWidget *shownContentFrame();
QWidget *shownSeatContainer();

// --- The teacher's board -------------------------------------------------------------

// The board is a teacher's.
bool hasTeacherBoard();
bool isSeatUp(const QString &userId);
void seatUp(const QString &userId, bool up);
void groupSeatUp(const QList<QString> &userIds, bool up);
void setAuthorizeCourseware(const QString &targetId, bool flag);
// Ends every student's authorisation to the courseware; true when one was on.
bool cleanAuthorizeCoursewareState();
// Tells the teacher that no more than `num` seats can float.
void popOutOfMaxAuthorizeStreamNumHint(int num);
void saveBlackBoardForExercises(const QString &path);
FrameBase *refreshFrame();
void playClassRewardList(const QList<QString> &userIds, int count);
// A hand-up click on `seat` (in the strip / floating) reaches the board.
void relayHandUpClicks(PreviewFrame *seat);
void relayFloatHandUpClicks(PreviewFrame *seat);
// Shows (or takes away) the shadow mask of the teacher's board that holds
// `widget`, if one does.
void showShadowMaskOfBoardHolding(const QObject *widget, bool show);

// --- The student's board -------------------------------------------------------------

// The exercises session's start, teaching, answer end, correct answer and
// close reach `board` if it is a student's board (once each, however often
// this is called).
void followExercises(QWidget *board, ExercisesImSession *session);

} // namespace boardaccess
