#pragma once

#include <QMetaObject>
#include <QtGlobal>

#include <functional>

class QObject;
class QString;
class QWidget;
class ScribbleRoom;
class TransparentLayer;
class WhiteBoardPanel;
class ClassBoardHeaderBar;
class smallblackBoardManager;

/*
 * What code outside the rooms asks of the class room: the main window as the
 * parent and position reference of its windows, its state, and the class
 * room page's and board's parts. Each answer is safe before the room is made
 * and after it goes: a part reads null, a state false. From the moment the
 * class room page starts to leave its class, its parts read null too.
 * Callers include this header instead of the main window's, the class room
 * page's or a board's, so that a window or a service does not depend on the
 * whole room. GUI thread only.
 */
namespace roomaccess {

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

// The class room page, as a widget to place windows by.
QWidget *classRoomPage();
// The class room page's seat strip and its side panel.
QWidget *seatContainer();
QWidget *exploreFrame();
// Calls handler, while context lives, with each record type (0 the class,
// 1 a shared screen) the class room's teacher's board reports from now on;
// an invalid connection when the room holds no teacher's board.
QMetaObject::Connection onRecordTypeChange(QObject *context, std::function<void(int)> handler);
// The board's parts.
QWidget *slideFrame();
WhiteBoardPanel *whiteBoardPanel();
ScribbleRoom *whiteboardRoom();
// Docks the floating tool bar into the class room page.
void dockFloatExploreFrame();

// --- What the class tools and the offline courseware ask -------------------
// (answered by the views centre: the gathering mode lines its seats up under
// the class room page's header bar; the offline courseware manager's toasts
// are the main window's modal tip.)

// The class room page's header bar while the room's views are attached.
ClassBoardHeaderBar *classHeaderBar();
// The manager's toasts reach the main window's tip, queued, once however
// often this is called; nothing without a main window.
void routeOfflineCoursewareToasts(smallblackBoardManager *manager);

} // namespace roomaccess
