#pragma once

#include <QWidget>

/*
 * The program's first window, the schedule and login web page. Not built
 * yet: only what the launch-URL loader calls on it.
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
