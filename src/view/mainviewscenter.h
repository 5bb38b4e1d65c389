#pragma once

#include <QObject>

/*
 * The registry through which class tools reach the class room's views. The
 * class room is not built yet, so it holds no views. GUI thread.
 */
class MainViewsCenter : public QObject
{
    Q_OBJECT

public:
    static MainViewsCenter *viewsCenter;

    // Creates the registry once.
    static void initialize();
    // Deletes it.
    static void uninitialize();
};
