#pragma once

#include <QMainWindow>
#include <QPointer>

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

    // Tracks the modal dialog the window is showing; null clears the tracking.
    void onDialogShown(QWidget *dialog);
    // The tracked dialog while it still exists, else null.
    QWidget *shownDialog() const { return m_shownDialog; }

    // Centres the normal window's rectangle on the current geometry; the
    // window modes come with the main window's own work.
    void updateNormalRect() {}

public slots:
    // Ends the client.
    void exitApp();

private:
    QPointer<QWidget> m_shownDialog;
};
