#pragma once

#include "adapter/screensharetypes.h"
#include "model/classtypes.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QFrame>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVector>

class PreviewVideoHolder;
class QToolButton;
class SeatRenderFrame;
class UserState;

// What the share video strip shows below its tool bar; 0 is no mode yet.
enum SCREENSHARE_VIDEO_WINDOWS_MODE : int {
    SCREENSHARE_VIDEO_WINDOWS_NONE = 0,
    // The tool bar only.
    SCREENSHARE_VIDEO_WINDOWS_NO_VIDEO = 1,
    // The tool bar and the fixed seat.
    SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO = 2,
    // The tool bar, the fixed seat and one page of participant tiles.
    SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO = 3,
};

// One participant's class-room preview while the strip holds its video.
// The strip's entry list owns it.
struct SeatHolderItem
{
    // The tile it shows in on the current page, or null.
    SeatRenderFrame *seat = nullptr;
    // Null once the class room destroyed the holder.
    QPointer<PreviewVideoHolder> holder;
    // The entry's place in the list, renumbered when an entry goes.
    int order = 0;
    bool shown = false;
    QString userId;
};

/*
 * The strip of video seats that floats over everything while a screen is
 * shared: a frameless, always-on-top window of its own, 204 px wide, placed
 * in global coordinates. Top to bottom: a 34 px tool bar (mute all, reward
 * all, the layout buttons), the fixed seat with the teacher, a page-up
 * button, one page of participant tiles and a page-down button. It never
 * paints video: setup() re-targets the class room's streams into its tiles
 * (the own camera into the fixed seat, each participant's player into a tile
 * of the current page or to sound only), unSetup() hands them all back to
 * the class-room seats.
 *
 * Construct, set the four options, setup(x, y), setVideoWindowsMode(), show.
 * The strip follows the seat container while it holds the videos; holders
 * are reached through guarded pointers, since the container's signals come
 * queued. GUI thread only.
 */
class ScreenshareVideoView : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kWidth = 204;
    static constexpr int kToolBarHeight = 34;
    static constexpr int kSeatWidth = 200;
    static constexpr int kSeatHeight = 113;
    static constexpr int kPageButtonHeight = 20;

    explicit ScreenshareVideoView(QWidget *parent);
    ~ScreenshareVideoView() override;

    // Builds the strip at (x, y) on the screen and takes the videos over.
    // Shows nothing.
    void setup(int x, int y);
    // Every video goes back to the class room; the caller closes the strip.
    void unSetup();
    // As a click on the mode's layout button; a mode no button carries is
    // ignored.
    void setVideoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_MODE mode);
    SCREENSHARE_VIDEO_WINDOWS_MODE videoWindowsMode() const { return m_currentMode; }

    // The options, set between construction and setup().
    void setShowVideoModeButtons(bool show) { m_videoWindows = show; }
    void setShowMultiVideoButton(bool show) { m_multiVideo = show; }
    void setShowAllMicButton(bool show) { m_muteAllButtonShown = show; }
    void setShowRewardAllButton(bool show) { m_rewardAllButtonShown = show; }
    bool showsVideoModeButtons() const { return m_videoWindows; }
    bool showsMultiVideoButton() const { return m_multiVideo; }
    bool showsAllMicButton() const { return m_muteAllButtonShown; }
    bool showsRewardAllButton() const { return m_rewardAllButtonShown; }
    // What is being shared; copied in before setup().
    void setShareSource(const ScreenShareCaptureSourceInfo &source) { m_shareSource = source; }
    const ScreenShareCaptureSourceInfo &shareSource() const { return m_shareSource; }

    // Appends the native ids of the fixed seat's and every tile's overlay
    // windows, for the capture to leave out.
    void getScreenshareExcludedWnd(QVector<quint64> &ids);
    // The reward animation on the tile of each user that has one.
    void playClassReward(QList<QString> userIds, int count);

    virtual SeatRenderFrame *findSeatRenderFrame(PreviewVideoHolder *holder) const;
    virtual SeatRenderFrame *findSeatRenderFrame(const QString &userId) const;
    PreviewVideoHolder *findPreviewVideoHolder(SeatRenderFrame *tile) const;
    // The first holder of the seat container of a present, non-teacher user
    // with that id.
    static PreviewVideoHolder *findPreviewVideoHolder(const QString &userId);

    // Read by tests and the controller: the entries in list order, the
    // participant tiles, the fixed seat and its holder, the paging state.
    const QList<SeatHolderItem *> &entries() const { return m_entries; }
    const QVector<SeatRenderFrame *> &seats() const { return m_seats; }
    SeatRenderFrame *fixedSeat() const { return m_fixedSeat; }
    PreviewVideoHolder *fixedHolder() const;
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_currentPage; }
    int seatsPerPage() const { return m_seatsPerPage; }
    bool containVideoHolder(PreviewVideoHolder *holder) const;

public Q_SLOTS:
    void slot_onAllMicMuteBtnClicked();
    void slot_updateAllMicMuteBtnState();
    // The reward-all pop-up, centred under the button.
    void slot_onAllRewardBtnClicked(QToolButton *button);
    void slot_onUpPageBtnClicked();
    void slot_onDownPageBtnClicked();
    // The tiles' overlay windows follow the tiles.
    void slot_ajustPrewviewsPos();
    // The clicks of a tile's control bar.
    void slot_onRewardBtnClicked(SeatRenderFrame *tile, unsigned int number);
    void slot_onCameraBtnClicked(SeatRenderFrame *tile);
    void slot_onMicBtnClicked(SeatRenderFrame *tile);
    void slot_onStreamDeviceStatusUpdated(const QString &actorId,
                                          StreamType streamType,
                                          StreamDeviceStatus status);
    void slot_onRewardChanged(const QString &userid, int all_cnt, int user_cnt);
    void slot_onMemberOnline(OnlineMemberItem member);
    void slot_onMemberOffline(QString userid, bool logout);
    void slot_onUserStateUpdated(const UserState *state);
    // The seat container's changes while the strip holds the videos.
    virtual void slot_previewAdded(PreviewVideoHolder *holder);
    void slot_previewRemoved(const QString &actorId, const QString &actorType);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

    virtual QWidget *buildFixedSeatFrameUI();
    virtual void changeFixedSeatFrame();
    virtual void adjustFixedSeatFramePos();
    virtual void previewToScreenshare();
    virtual void previewToSeats();
    virtual SeatRenderFrame *
    createSinglePosFrameInner(QWidget *parent, int width, int height, bool withRewardButtons);

    // The hand-over's steps, shared with the student strip.
    // Plays holder's stream into tile, or sound only without a tile.
    void studentSeatRender(PreviewVideoHolder *holder, SeatRenderFrame *tile);
    void updatePreviewHolderStatus(SeatRenderFrame *tile, PreviewVideoHolder *holder);
    // The holder's volume reaches the strip once, or not at all.
    void connectPreviewHolderEvents(bool connect, PreviewVideoHolder *holder);
    // Follows the seat container (queued), or stops following it.
    void followSeatContainer(bool follow);
    // One holder of the seat container, with a user, when the strip takes
    // the videos over.
    virtual void takeOver(PreviewVideoHolder *holder);
    // The teacher's own seat: its camera preview into the fixed seat.
    void takeOwnCamera(PreviewVideoHolder *holder);
    // A participant's player: sound only, then a new entry when it carries
    // a stream and has none yet; null when no entry was made.
    SeatHolderItem *takeParticipant(PreviewVideoHolder *holder);
    // Gives one holder's stream back to its class-room canvas.
    static void giveBack(PreviewVideoHolder *holder);
    void dropEntries();
    // A participant added to the class room: its entry is renewed or
    // appended, paging when needed.
    void participantAdded(PreviewVideoHolder *holder);
    // Restarts the engine's views after the strip changed to a screen of
    // another pixel ratio; only the TRTC engine needs it.
    void trtcResetPreview();
    // A capture stops and starts, a player stops and plays.
    static void restartStream(PreviewVideoHolder *holder);

    void setSeatsPerPage(int seats) { m_seatsPerPage = seats; }
    QWidget *fixedSeatFrame() const { return m_fixedSeatFrame; }

    SeatRenderFrame *m_fixedSeat = nullptr;
    QPointer<PreviewVideoHolder> m_fixedHolder;

private:
    QFrame *createToolFrame(QWidget *parent);
    QToolButton *createControlButton(QWidget *parent,
                                     const QString &image,
                                     const QString &tooltipKey,
                                     bool checkable);
    QToolButton *createPageButton(QWidget *parent,
                                  const QString &objectName,
                                  const QString &image,
                                  const QString &disabledImage,
                                  const QString &tooltipKey,
                                  bool checkable);
    void connectCommonEvents(bool connect);
    void onVideoWindowsModeBtnClicked(QToolButton *button);
    void updateVideoModeBtnStatus(QToolButton *button);
    void updateVideoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_MODE mode);
    void updateVideoMode(QToolButton *button, SCREENSHARE_VIDEO_WINDOWS_MODE mode);
    void updateStudentsFrame();
    void adjustPreviewsPosLater();
    // The holder of the tile whose button was clicked, when it has a user.
    PreviewVideoHolder *clickedHolder(SeatRenderFrame *tile) const;
    void onPlayerVolumeChanged(PreviewVideoHolder *holder, StreamVolumeLevel level);

    bool m_dragging = false;
    QPoint m_pressPoint;
    bool m_videoWindows = true;
    bool m_multiVideo = false;
    bool m_muteAllButtonShown = true;
    bool m_rewardAllButtonShown = true;
    QToolButton *m_muteAllButton = nullptr;
    QToolButton *m_upPageButton = nullptr;
    QToolButton *m_downPageButton = nullptr;
    QPointer<QWidget> m_rewardPopup;
    int m_pageCount = 0;
    int m_currentPage = 0;
    int m_seatsPerPage = 4;
    SCREENSHARE_VIDEO_WINDOWS_MODE m_currentMode = SCREENSHARE_VIDEO_WINDOWS_NONE;
    // The layout buttons in tool-bar order, each with its mode.
    QList<QPair<QToolButton *, SCREENSHARE_VIDEO_WINDOWS_MODE>> m_modeButtons;
    QVector<SeatRenderFrame *> m_seats;
    QList<SeatHolderItem *> m_entries;
    int m_pixelRatio = 1;
    QWidget *m_fixedSeatFrame = nullptr;
    ScreenShareCaptureSourceInfo m_shareSource;
};
