#pragma once

#include "view/common/framebase.h"

#include <QDialog>
#include <QMediaPlayer>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <memory>

class ChangeMediaPlayerPopupView;
class MediaPlayer;
class QAbstractSlider;
class QFrame;
class QLabel;
class QPushButton;
class WindowSnapShotProvider;

/*
 * The window of an audio or video document, over one core MediaPlayer made by
 * MediaPlayer::createPlayer. It picks one of the document's alternative URLs,
 * preloads the media muted, keeps the slider and time labels, and hands the
 * play state between the participant who controls the document and those who
 * follow it.
 *
 * A controller view (the document's owner) drives the shared playback and
 * announces every change of play state and position (signal_controlUpdated)
 * and its activation; the subclasses announce where the user put the window
 * (signal_geometryUpdated). A follower view is driven by
 * play(bool, int) and changePlaybackRate() from the controller's messages and
 * asks for the controlling state (signal_requestSynch) whenever it has lost
 * step: after loading, after a stall, after a seek that landed elsewhere.
 *
 * Creators call, in order: setupView(), setContainerFrame(), setMediaName(),
 * connect the signals, then open(urls) with the URLs joined by ";".
 * Subclasses build the widgets into the protected fields; every field may be
 * null and is then skipped. The view owns its core player. GUI thread.
 */
class AVPlayerBaseView : public FrameBase
{
    Q_OBJECT

public:
    // The media player's states, as they travel in the control commands.
    enum PlayState {
        StoppedState = QMediaPlayer::StoppedState,
        PlayingState = QMediaPlayer::PlayingState,
        PausedState = QMediaPlayer::PausedState,
    };

    AVPlayerBaseView(QWidget *parent, bool controller);
    ~AVPlayerBaseView() override;

    bool isController() const { return m_controller; }

    // Builds the widgets; called by the creator right after construction.
    virtual void setupView() = 0;
    // The document's URLs joined by ";"; false (nothing opened) without one.
    virtual bool open(const QString &urls);
    // Hides the view and forgets the media; the resume position stays.
    virtual void close();
    // The view and its content window together.
    void setVisible(bool visible) override;
    virtual void show();
    // Pauses the media, hides and announces it (signal_hidden).
    virtual void hide();
    virtual void setMediaName(const QString &name);
    // Applies a received control state: plays from position (seconds), or
    // pauses.
    virtual void play(bool playing, int position);
    // Seconds; the slider does not move back behind it.
    virtual void setStartPosition(int seconds);
    // Only a video view fills the screen.
    virtual void showFullScreen(bool fullScreen) { Q_UNUSED(fullScreen) }
    virtual bool isFullScreen() const { return false; }
    // The window was moved or resized by its board.
    virtual void notifyGeometryChanged() {}

    void setContainerFrame(QFrame *frame);
    // A screen point; the view stays inside the container frame.
    void moveTo(const QPoint &point);
    // Centred over the container frame, made smaller (in its proportions)
    // where it is larger than the frame: the document area, not the seats
    // beside it.
    void placeInContainer();
    // In screen coordinates; the null rectangle without a content window.
    QRect getContentWindowGlobalGeometry() const;
    // Seconds; 0 without a core player.
    int getPlayingPosition() const;
    bool isPlaying() const;
    QMediaPlayer::State getPlayerState() const;
    // Still preloading the media: a controller's item sends no control state
    // while it is.
    bool isPreloading() const { return m_preloading; }
    // A rate outside 0.1 to 3 is refused with a log line.
    void changePlaybackRate(float rate);
    float getCurrentPlaybackRate() const { return m_playbackRate; }

    // The video's frames and play states go into provider's picture (null
    // ends it); without a core player the provider is only remembered.
    void compositeToExternalScreenProvider(WindowSnapShotProvider *provider);
    WindowSnapShotProvider *externalScreenProvider() const;

    // "mm:ss", or "hh:mm:ss" when the media lasts an hour or more, so that
    // position and length always look alike.
    QString getFormatTimeText(int seconds) const;
    void updatePositionInfo(int seconds);
    void updateSliderValue(int seconds);

    // Window activation, moves and resizes of the view itself; every event
    // goes on.
    bool eventFilter(QObject *object, QEvent *event) override;

    // Tests only: every delay of the view (the synchronisation requests, the
    // report after a seek) is multiplied by scale.
    void setTimeScale(double scale) { m_timeScale = scale; }

Q_SIGNALS:
    // A controller's play state or position (seconds) changed.
    void signal_controlUpdated(int playState, int position);
    // A controller's window moved, was resized or changed full screen;
    // geometry in its parent's coordinates (the screen's for a window).
    void signal_geometryUpdated(bool fullScreen, QRect geometry);
    void signal_hidden();
    // A controller's window became the active window.
    void signal_activated();
    // A follower needs the controlling participant's current state.
    void signal_requestSynch();
    // A controller asks the others for their play position.
    void signal_requestProgress();
    void signal_altF4();
    void signal_fatalError();
    void signal_loaded();
    void signal_status_error(int error, QString errorString);
    // The core player's position reports (milliseconds), passed on.
    void signal_player_times(qint64 times);
    // The core player's state reports, passed on.
    void signal_playStateChanged(QMediaPlayer::State newState, QMediaPlayer::State oldState);

protected Q_SLOTS:
    virtual void durationChanged(qint64 duration);
    virtual void positionChanged(qint64 progress);
    virtual void stateChanged(QMediaPlayer::State state, QMediaPlayer::State oldState);
    virtual void advance(int seconds);
    virtual void seek(int seconds);
    virtual void onVideoDataOutput(const char *data, int width, int height, int format);
    virtual void onMediaDownloaded();
    virtual void onMediaDownloading();
    virtual void onMediaDownloadFailed(int error, QString errorString);
    void bufferingProgress(int progress);
    // The empty key hides the panel.
    virtual void showHint(QString hintKey, bool canRetry = false);
    // The hint button: with the Retry caption a controller reopens the
    // media, a follower restarts its preload or asks for the state again.
    virtual void onRetry();
    virtual void onError(int errorCode, QString errorMessage);
    virtual void onErrorResumed(int errorCode);
    // Switches to the other core player automatically, or for the user.
    virtual void onChangeCorePlayer();
    virtual void onChangeCorePlayerByUser();
    virtual void togglePlay();
    virtual void loaded();
    virtual void play();
    virtual void playFinished();
    virtual void minimize();
    virtual void slot_closeButtonClicked();
    virtual void refresh();
    // Between the Qt and the VLC player, on the URL in use; false when no
    // URL is in use.
    virtual bool changeCorePlayer(bool autoChange);
    void adjustChangeCorePlayerPopupView();
    virtual void onNetworkReconnected();
    // Back to the normal geometry when the view left its container frame.
    virtual void adjustNormalSize();
    virtual void slot_setVolume(int value);
    virtual void slot_volumeButtonClicked();

protected:
    virtual void reset();
    // Hands one URL to the core player and starts the (pre)load.
    virtual bool innerOpen(const QString &url);
    // Replaces the core player unless it already is the one named.
    virtual void createCorePlayer(const QString &name);
    // Binds the video canvas to a new core player, before the media is given.
    virtual void attatchVideoCanvas() {}
    virtual void updatePlayButton() = 0;
    // The core player was switched to name ("QT" or "VLC").
    virtual void changeCorePlayerNotify(const QString &name) = 0;
    // The hint panel (label and button, hidden) in parent; the subclass
    // places it.
    virtual QWidget *createHintFrame(QWidget *parent);
    // "mp3" or "mp4".
    virtual QString mediaType() const = 0;
    // Opens the URL in use again; a Qt core player is made afresh.
    virtual void reopenFile();

    // "loading" and "loaded" drive the hint panel.
    void setStatusInfo(const QString &text);
    void autoHandleError(QMediaPlayer::Error error);
    // The next of the document's URLs; past the last one back to the first,
    // with the hint and no reopening (false).
    bool tryBackupVodUrl();
    // A switch asked for during a switch is ignored.
    void changeCorePlayerWrapper(bool autoChange);
    void reportChangePlayer(bool autoChange, const QString &fromPlayer, const QString &toPlayer);
    // The switch by media type: VLC against Qt for audio, against the
    // engine's player for video. Needs a core player.
    bool doChangeCorePlayerInnerWin(QString &fromPlayer, QString &toPlayer);

    // An image button from ":/icon/lu_images/": image, hover image, and
    // image + "_pressed" while pressed; the tool tip is the key's text.
    QPushButton *createControlButton(const QString &objectName,
                                     const QSize &size,
                                     const QString &image,
                                     const QString &hoverImage,
                                     const QString &toolTipKey);
    void updateControlButton(QPushButton *button,
                             const QString &image,
                             const QString &hoverImage,
                             const QString &toolTipKey);

    // The bar's volume button, under which the volume pop-up opens.
    QPushButton *createVolumeButton();
    // The play button, side px square, with the icons named iconPrefix +
    // "play"/"play_hover": it plays and pauses for the controller and is
    // shown disabled to the others.
    QPushButton *createPlayButton(int side, const QString &iconPrefix);
    // The play button's icons for the play state: iconPrefix + "play" or
    // "pause", a follower's the disabled ones.
    void updatePlayButtonIcons(const QString &iconPrefix);
    // The change-player button and, beside it, the bubble with the texts of
    // the two keys: the button and the bubble's link both switch the player
    // for the user.
    void
    createChangePlayerBubble(QPushButton *button, const QString &labelKey, const QString &linkKey);
    // The container frame in screen coordinates; the null rectangle without
    // one.
    QRect containerGlobalGeometry() const;

    // Every core player is the stream engine's: the views then offer no
    // change of player and no rate controls. Asked afresh at each use.
    static bool isEnginePlayerMode();

    // The seek without clearing the start position.
    void internalSeek(int seconds);
    void createDefaultPlayer();
    int findFirstVodUrlIndex() const;
    void recordCurrentVodUrlHost();

    std::unique_ptr<MediaPlayer> m_corePlayer;
    const bool m_controller;
    QString m_mediaName;
    QStringList m_urlList;
    int m_urlIndex = 0;
    QString m_statusText;
    int m_durationSeconds = 0;
    qint64 m_durationMs = 0;
    qint64 m_lastPosition = -1;
    int m_repeatCount = 0;
    qint64 m_syncCheckTarget = -1;
    qint64 m_resumePosition = 0;
    bool m_resumePending = false;
    QString m_defaultPlayerName;
    int m_startPosition = 0;
    bool m_loading = false;
    bool m_preloading = false;
    // The play was pressed during the muted preload: it plays once loaded.
    bool m_playWhenLoaded = false;
    bool m_loaded = false;
    bool m_opened = false;
    bool m_controlUpdatePending = false;
    bool m_moved = false;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
    QPointer<QWidget> m_contentWindow;
    QPointer<QFrame> m_containerFrame;
    QAbstractSlider *m_slider = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    QLabel *m_positionLabel = nullptr;
    QLabel *m_sliderTipLabel = nullptr;
    QPushButton *m_playButton = nullptr;
    QPushButton *m_minimizeButton = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QWidget *m_changePlayerButton = nullptr;
    // A ChangeMediaPlayerPopupView, made by createChangePlayerBubble: placed
    // through its slot show(const QWidget *anchor, bool restartTimer). It
    // deletes itself when closed.
    QPointer<QDialog> m_changePlayerBubble;
    bool m_bubbleShown = false;
    bool m_switching = false;
    QPointer<WindowSnapShotProvider> m_screenProvider;
    QLabel *m_hintLabel = nullptr;
    QPushButton *m_hintButton = nullptr;
    QWidget *m_hintFrame = nullptr;
    QString m_hintKey;
    // The hint button is offered only for a retry, and pressing it closes
    // the panel: the document views' panel.
    bool m_hintButtonOnlyForRetry = false;
    QRect m_normalGeometry;
    float m_playbackRate = 1.0F;
    int m_volume = 70;
    QWidget *m_volumeButton = nullptr;

private:
    void pauseCorePlayer();
    int scaledMs(int milliseconds) const;
    // A follower's request for the controlling state, a second from now.
    void requestSynchLater();
    // Disconnected and deleted once its current signal has returned.
    void releaseCorePlayer();
    void emitControlState();
    void placeChangePlayerBubble(bool restartTimer);

    double m_timeScale = 1.0;
};
