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

    // A launch URL was parsed and the context holds its user and class.
    void macDirectCallFromWeb();

Q_SIGNALS:
    void signal_directCallFromWeb();
};
