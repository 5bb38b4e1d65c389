#pragma once

#include "classtools/classtool.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>

class FloatPreviewFrame;
class GatherCloudParam;
class GatherImSession;
class GatherMusicPlayer;
class GatherView;
class PreviewVideoHolder;

// A student's place in the gather grid.
struct GatherSeatPos
{
    int row = 0;
    int column = 0;
};

/*
 * Gather mode on the teacher's and the student's client. Opening lays the
 * gather view over the class board and moves every participant's floating
 * seat into it, one seat every 50 ms: the teacher's into the teacher area,
 * each student's into the next place of the six-column grid (on a student's
 * client the own video takes the first place). Students without video are
 * shown as named places on the teacher's side. The other floating windows,
 * the seat frames and the board's content are hidden, the own camera
 * switches to the small gather encoding, and on the teacher's side the
 * background music starts. Closing undoes all of it.
 *
 * The teacher opens and closes; students follow the teacher's "start" and
 * "end" (obeyed from the class's teacher only, see GatherImSession), and
 * close when the teacher comes or goes. A student keeps the place given
 * since the last opening when the video goes and comes back.
 *
 * The board's class tool of that kind, with the board as parent: init()
 * once the board is set up, enter() on re-entering the room, leave() before
 * leaving. Gather mode stays open through the other tools' closing; its
 * messages come through its own session. GUI thread only; the board's and
 * the seat container's signals arrive queued.
 */
class GatherManager : public ClassTool
{
    Q_OBJECT

public:
    // Positions of the grid the controller hands out (the view has seats for
    // the first 30 of them).
    static constexpr int gridColumns = 6;
    static constexpr int seatedLimit = 30;
    static constexpr int lastPosition = 35;
    // The pause before the first seat moves, between two seats, and before
    // an opening asked for during a closing is tried again.
    static constexpr int firstMoveDelayMs = 1;
    static constexpr int nextMoveDelayMs = 50;
    static constexpr int reopenDelayMs = 100;

    explicit GatherManager(QObject *parent = nullptr);
    ~GatherManager() override;

    // Makes the gather session and wires it for the current user's role;
    // ends with enter(). Another role than teacher or student stays
    // uninitialised.
    void init();
    // Registers the session with the in-class session.
    void enter();
    // Unregisters the session, closes gather mode and forgets the music list.
    void leave();
    // The teacher opens gather mode; the click is reported either way.
    void open();
    // The teacher's request from the tool case: refused, with a toast, while
    // the message channel is down, while the core video fills the main area
    // and with more seats than the grid holds; else the board makes way and
    // gather mode opens once the request has returned.
    void openForTeacher(ClassToolHost &host) override;
    // Nothing: gather mode's messages come through its own session.
    void receive(ClassToolHost &host, const QString &type, const QString &command) override;

    bool isAssignedSeat(const QString &userId) const { return m_seats.contains(userId); }
    GatherSeatPos assignedSeat(const QString &userId) const { return m_seats.value(userId); }
    bool isGatherOpen() const { return m_gatherOpened; }
    GatherView *gatherView() const;
    GatherImSession *session() const;
    GatherMusicPlayer *musicPlayer() const;
    // How many seats wait to move into the view.
    int pendingCount() const { return int(m_pendingQueue.size()); }

Q_SIGNALS:
    void signal_gatherOpen();
    void signal_gatherClose();
    // The teacher's request passed the channel and main-area checks: the
    // board goes back to its normal state before its seats are counted.
    void signal_boardResetAsked();
    // The teacher's request is taken: the board makes way for the view.
    void signal_gatherAccepted();

private Q_SLOTS:
    void slot_gatherOpen();
    void slot_gatherStop();
    void slot_classBoardChanged();
    void slot_previewAdded(PreviewVideoHolder *holder);
    void slot_previewRemoved(const QString &userId, const QString &userType);
    void slot_gatherdelayMoveViews();
    void slot_recvStudentJoin(const QString &userId);
    void slot_recvStudentSyncStateReq(const QString &userId);
    void slot_moveFloatPreviewToGatherPos();
    void closePopupDialog();

private:
    void connectSignals();
    void disconnectSignals();
    void hideFloatFrames();
    void recoverFloatFrames();
    void addSinglePreviewToQueue(PreviewVideoHolder *holder);
    void addPreviewToPendingQueue(PreviewVideoHolder *holder);
    void removePreviewFromQueueIfExist(const QString &userId);
    void getOrAssignStudentPos(const PreviewVideoHolder *holder, GatherSeatPos &pos);
    void assignStudentPos(const QString &userId, GatherSeatPos &pos);
    void updateSeatsDisplayName();
    void adjustToGatherCaptureParamIfIsMe(const PreviewVideoHolder *holder);
    void adjustCaptureParamBack();
    void markMyFloatPreviewFrame(FloatPreviewFrame *frame);
    void setFirstMusic();
    float getViewScaleFactor() const;
    // The view over the class board, below the header bar.
    void placeView();

    bool m_initialised = false;
    QPointer<GatherView> m_gatherView;
    // Registered with the in-class session by plain pointer while open.
    std::unique_ptr<GatherImSession> m_session;
    QPointer<GatherMusicPlayer> m_musicPlayer;
    int m_nextSeatIndex = 0;
    bool m_gatherOpened = false;
    QHash<QString, GatherSeatPos> m_seats;
    std::unique_ptr<GatherCloudParam> m_cloudParam;
    QList<QPointer<PreviewVideoHolder>> m_pendingQueue;
    int m_previewCaptureBitRate = 0;
    int m_previewCaptureFps = 0;
    QSize m_previewCaptureResolution;
    QPointer<FloatPreviewFrame> m_myFloatPreviewFrame;
    bool m_closing = false;
    // The board's and the seat container's connections while open.
    QList<QMetaObject::Connection> m_boardConnections;
};
