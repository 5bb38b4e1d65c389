#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QtGlobal>

#include <functional>

class ActorsPreviewFrame;
class ClassBoardHeaderBar;
class CoreVideoFrame;
class ExercisesImSession;
class FloatExploreFrame;
class FrameBase;
class PreviewFrame;
class QObject;
class QWidget;
class ScribbleFrame;
class ScribbleRoom;
class TransparentLayer;
class WhiteBoardPanel;
class smallblackBoardManager;

/*
 * What code outside the rooms asks of the main window and the class room it
 * shows: the window as the parent and position reference of its windows, its
 * state, and the class room page's and board's parts, with the few things
 * they have the board do. Callers include this header instead of the main
 * window's, the class room page's or a board's, so that a window or a service
 * depends on what it asks rather than on the whole room. GUI thread only.
 *
 * When an answer is null: the main window's answers need only the main
 * window. Every answer about the class room needs a class room on show: from
 * the end of the class room page's building (the main window attaching the
 * room's views) until the page starts to leave its class. Outside that span,
 * and for a board of another kind than the one asked for, a part reads null,
 * a question false, a connection invalid, and a request does nothing; so code
 * running while the room is built or torn down finds nothing rather than
 * half a room, and every caller checks.
 */
namespace roomaccess {

// --- The main window ---------------------------------------------------------------

// The main window: parent and position reference of the room's windows.
QWidget *mainWindow();
// The main window is there and minimised.
bool isMinimized();
// The main window shares the screen.
bool isScreenShared();
void activateMainWindow();
// Shows the main window again after it was minimised.
void restoreMainWindow();
// The main window shows the update dialog.
bool isUpdateDialogShown();
// The main window's full-window layer that floating windows sit on.
TransparentLayer *transparentLayer();
// Tells the main window which modal dialog is over it (null: none).
void onDialogShown(QWidget *dialog);
QWidget *shownDialog();
// Shows (or takes away) the main window's mask with its message.
void maskScreen(bool shown, const QString &message);
// Closes the modal dialog over the main window, if any.
void closeModalDialog();
// Leaves the class and quits the program, as closing the main window does.
void exitApp();
// Calls `handler` with the main window's new state whenever it changes, for
// as long as `context` lives; an invalid connection without a main window.
QMetaObject::Connection onWindowStateChanged(QObject *context,
                                             std::function<void(Qt::WindowStates)> handler);
// The offline courseware manager's toasts reach the main window's tip,
// queued, once however often this is called.
void routeOfflineCoursewareToasts(smallblackBoardManager *manager);

// --- The class room on show ----------------------------------------------------------

// The class room page, as a widget to place windows by.
QWidget *classRoomPage();
// The page's header bar, that the gathering mode lines its seats up under.
ClassBoardHeaderBar *classHeaderBar();
// The page's side panel.
QWidget *exploreFrame();
// Docks the floating tool bar into the class room page.
void dockFloatExploreFrame();

// The board as a widget: its size and its place on the screen.
QWidget *board();
// Calls `handler` after each change of the board's size (on `type`'s terms) for
// as long as both the board and `context` live.
QMetaObject::Connection onSizeChanged(QObject *context,
                                      std::function<void()> handler,
                                      Qt::ConnectionType type = Qt::AutoConnection);
QWidget *contentFrame();
QWidget *slideFrame();
// The seat strip the board shares with the page.
ActorsPreviewFrame *seatContainer();
// The widget the board's class tools sit on (null where the board has none).
QWidget *toolParentWidget();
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

// --- The teacher's board -------------------------------------------------------------

// The board is a teacher's.
bool hasTeacherBoard();
// Calls handler, while context lives, with each record type (0 the class,
// 1 a shared screen) the teacher's board reports from now on.
QMetaObject::Connection onRecordTypeChange(QObject *context, std::function<void(int)> handler);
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
// `widget`, if one does (whether or not that board is on show).
void showShadowMaskOfBoardHolding(const QObject *widget, bool show);

// --- The student's board -------------------------------------------------------------

// The exercises session's start, teaching, answer end, correct answer and
// close reach `board` if it is a student's board (once each, however often
// this is called).
void followExercises(QWidget *board, ExercisesImSession *session);

} // namespace roomaccess
