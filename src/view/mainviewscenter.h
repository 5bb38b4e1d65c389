#pragma once

#include <QObject>

class ActorsPreviewFrame;
class ClassBoard;
class ClassBoardHeaderBar;
class ClassRoomPage;
class ExploreFrame;
class FloatExploreFrame;
class MainWindow;
class ScribbleFrame;
class TransparentLayer;

/*
 * The registry through which class tools reach the class room's views. The
 * class-room getters answer only while the views are attached, from the
 * main window building the class room page until the page starts to leave,
 * so that code running during a leave sees null rather than views being torn
 * down. The window's getters answer whenever the window exists. GUI thread.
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

    // The class room page and board on show: the registry's attached ones,
    // null without the registry. The room's narrow face answers through
    // these alone, so that all its answers share one rule for null.
    static ClassRoomPage *pageOnShow();
    static ClassBoard *boardOnShow();

    void attachViews();
    void detachViews();

    MainWindow *getMainwindow() const;
    TransparentLayer *getTransparentLayer() const;

    ClassRoomPage *getClassRoomPage() const;
    ClassBoard *getClassBoard() const;
    ClassBoardHeaderBar *getClassHeaderBar() const;
    ActorsPreviewFrame *getActorsPreviewFrame() const;
    ExploreFrame *getExploreFrame() const;
    FloatExploreFrame *getFloatExploreFrame() const;
    ScribbleFrame *getScribbleFrame() const;

private:
    bool m_attached = false;
};
