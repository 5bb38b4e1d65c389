#pragma once

#include "view/common/transparentlayer.h"

#include <QMainWindow>
#include <QPointer>

class QLabel;
class ClassEntry;
class ClassRoomPage;
class SchedulePage;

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

public slots:
    // Ends the client.
    void exitApp();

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

    // Schedule page links (i82 least versions; the main window's own work
    // replaces the bodies).
public:
    // The schedule page that made this window; not owned.
    void setSchedulePage(SchedulePage *page);
    SchedulePage *getSchedulePage() const;
public slots:
    void joinClassRoom(const ClassEntry *entry);
    void currentUserChanged();
    void slot_directJoinFromWeb();

private:
    QPointer<SchedulePage> m_schedulePage;
    // End of the schedule page links.
};
