#pragma once

#include <QWidget>

/*
 * The program's first window, where the schedule and login web page will
 * show. The embedded browser is not built yet: the window stays empty and
 * says so in the log. GUI thread.
 */
class SchedulePage : public QWidget
{
    Q_OBJECT

public:
    explicit SchedulePage(QWidget *parent = nullptr);

    // Leads the user of a launch URL read by the running program into the
    // start page. Not built yet: logs and does nothing.
    void macDirectCallFromWeb();
};
