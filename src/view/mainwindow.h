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

    // Covers the window with a mask showing text while on, e.g. during a
    // refresh of the class room.
    void maskScreen(bool on, const QString &text);

    // Tracks the modal dialog the window is showing; null clears the tracking.
    void onDialogShown(QWidget *dialog);
    // The tracked dialog while it still exists, else null.
    QWidget *shownDialog() const { return m_shownDialog; }

public slots:
    // Ends the client.
    void exitApp();

private:
    QPointer<QWidget> m_shownDialog;
};
