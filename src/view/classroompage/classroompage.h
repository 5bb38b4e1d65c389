#pragma once

#include "model/classtypes.h"

#include <QFrame>

class ActorsPreviewFrame;
class ClassBoard;
class ClassEntry;
class ExploreFrame;
class FloatExploreFrame;
class LuClassBoardHeaderBar;

/*
 * The main window's central widget while the user is in a class. It owns no
 * class logic: it picks the header bar, board, side panel, tool bar and seats
 * for the user's role and the class type, wires them, and runs the page side
 * of leaving a class. The header bar and the board are its children, the
 * panels children of the board's content frame; the seats are placed by the
 * board or the side panel. GUI thread only.
 */
class ClassRoomPage : public QFrame
{
    Q_OBJECT

public:
    explicit ClassRoomPage(QWidget *parent);
    ~ClassRoomPage() override;

    // Builds and wires every part on the first call; later calls only
    // refresh the parts. The page stays disabled until the board is ready.
    void setup();
    void setupWithoutCreate();
    bool isClassBordReady() const { return m_classBoardReadyFlag; }
    void showFullScreen();
    void showNormal();
    // The same-city teacher's main-stream switch, shown on the tool bar.
    void setFloatExploreFrameStatus(bool switched);
    void setFloatExploreFrameToolStatus(bool enabled);

    // The parts; null while absent.
    LuClassBoardHeaderBar *getHeaderBar() const { return m_headerBar; }
    ClassBoard *getClassBoard() const { return m_classBoard; }
    ExploreFrame *getExploreFrame() const { return m_exploreFrame; }
    FloatExploreFrame *getFloatExploreFrame() const { return m_floatExploreFrame; }
    ActorsPreviewFrame *getActorsPreviewFrame() const { return m_actorsPreviewFrame; }
    // The page has started to leave its class (it is deleted after).
    bool isLeaving() const { return m_leaveReason != eLeaveFromNone; }

public Q_SLOTS:
    void leave(const ClassEntry *entry, eLeaveFrom reason);
    void classStarted(const ClassEntry *entry);
    void classEnd(const ClassEntry *entry);
    // Docks the tool bar to the right edge of the board's content, left of
    // the side panel.
    void dockFloatExploreFrame();
    void classBoardReady();
    void exploreFrameWidthChanged();
    void leftImSession();
    void userDeleted(const QString &userId);
    void onClassStatusUpdated(const ClassEntry *entry);
    void onWindowMoved();

Q_SIGNALS:
    // The page has finished leaving; the main window goes on.
    void signal_leaveClassRoom(eLeaveFrom reason);
    void signal_classRoomReady();

private:
    void createParts();
    void createClassBoard(bool teacher, bool student, bool largeGroup);
    void createExploreFrames(bool teacher, bool student, bool largeGroup);
    void createActorsPreviewFrame(bool teacher, bool student, bool largeGroup);
    void logParts() const;
    void attachActorsPreviewFrame();
    void connectParts(bool teacher);
    void connectTeacherTools();
    void reset();
    // Hides the side panel of the class types that show it only in class.
    bool exploreFrameFollowsClassStatus() const;

    bool m_setupDone = false;
    ExploreFrame *m_exploreFrame = nullptr;
    FloatExploreFrame *m_floatExploreFrame = nullptr;
    LuClassBoardHeaderBar *m_headerBar = nullptr;
    ClassBoard *m_classBoard = nullptr;
    ActorsPreviewFrame *m_actorsPreviewFrame = nullptr;
    bool m_classStartedFlag = false;
    bool m_classBoardReadyFlag = false;
    eLeaveFrom m_leaveReason = eLeaveFromNone;
    int m_appMode = 0;
};
