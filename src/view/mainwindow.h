#pragma once

#include <QMainWindow>

/*
 * The program's one class-room window, reached through mainWindow; code that
 * finds it null does nothing.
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

public slots:
    // Ends the client.
    void exitApp();
};
