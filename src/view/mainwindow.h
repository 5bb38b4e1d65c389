#pragma once

#include "view/classboard/leavereason.h"
#include "view/common/transparentlayer.h"

#include <QMainWindow>
#include <QPointer>

class QCloseEvent;
class QLabel;
class ClassRoomPage;

/*
 * The program's main window. Reached through the static mainWindow, set while
 * the window exists.
 */
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static MainWindow *mainWindow;

    // Reloads the schedule page when it is shown.
    void reloadSchedulePage();

    // Covers the window with a mask showing text while on, e.g. during a
    // refresh of the class room.
    void maskScreen(bool on, const QString &text);

    // Tracks the modal dialog the window is showing; null clears the tracking.
    void onDialogShown(QWidget *dialog);
    // The tracked dialog while it still exists, else null.
    QWidget *shownDialog() const { return m_shownDialog; }
    // Closes the tracked dialog, when one is open, and forgets it.
    void closeModalDialog();

    // Centres the normal window's rectangle on the current geometry; the
    // window modes come with the main window's own work.
    void updateNormalRect() {}

    // The class room page while in class, else null.
    ClassRoomPage *getClassRoomPage() const;
    // Builds a new class room page as the central widget, replacing the
    // previous one, and hands the class room's views out.
    void setupClassRoomPage();

signals:
    // The full-screen window moved: the class room docks its tool bar again.
    void signal_windowMoved();

    // Leaving, re-joining and exiting
public slots:
    // The class room page has left: decides, 1 ms later, by the reason.
    void classRoomLeft(eLeaveFrom reason);
    // The window's side of a leave; also called when no page exists.
    void leaveClassRoom(eLeaveFrom reason);
    // Joins the current class again after a refresh, an engine change, a
    // display change or a new teacher.
    void reJoinCurrentClassRoom();
    // Enters the class another start of the program handed over: leaves the
    // open class first, then reads the other start's launch URL.
    void reenterClass();
    void currentUserChanged();
    // Ends the client: leaves the class first when one is open.
    void exitApp();

public:
    // Starts a leave the way the class board does it, or leaves directly
    // when there is no class room page.
    void forceLeaveClassRoom(eLeaveFrom reason);
    void postLeaveClassRoom();
    void slotLeavedClassRoom();
    void destroyClassRoomPage();
    // The close box while in class: asks, then leaves with the app-close reason.
    void forceClose(QCloseEvent *event, QWidget *widget);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void resetClassRoomServices();
    void decideAfterLeave(eLeaveFrom reason);
    void resizeToNormalWindowCentred();
    void enterHandedOverClass(const QString &launchUrl);
    void enterClass(const QString &classRecord, const QString &savedSignature);
    // An assistant's new token from the "user" record; false stops the re-entry.
    bool takeAssistantToken(const QString &userRecord);

    // A re-entry from another start is running.
    bool m_reentering = false;
    // exitApp() has started; never cleared.
    bool m_exiting = false;
    // The open class is being left for a re-entry.
    bool m_leaving = false;
    // End of leaving, re-joining and exiting

public:
    // The overlay over the whole window that hosts the class room's floating
    // frames; made once by the class room page, removed when it goes.
    void create_transparent_layer();
    void clear_transparent_layer();
    TransparentLayer *transparentLayer() const { return m_transparentLayer; }

private:
    QPointer<TransparentLayer> m_transparentLayer;
    QPointer<QWidget> m_shownDialog;
    QPointer<QLabel> m_screenMask;
    QPointer<ClassRoomPage> m_classRoomPage;
};
