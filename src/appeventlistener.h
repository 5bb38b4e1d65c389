#pragma once

#include <QObject>

/*
 * Hears the application quitting and does the clean-up that needs the event
 * loop still alive: reporting, the media engine and the client log stop, and
 * the exit's log upload starts. GUI thread.
 */
class AppEventListener : public QObject
{
    Q_OBJECT

public:
    explicit AppEventListener(QObject *parent = nullptr);

public slots:
    void onAppExit();
    void onLastWindowClose();
};
