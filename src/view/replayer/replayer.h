#pragma once

#include <QMap>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class ChangeMediaPlayerPopupView;
class ClassEntry;
class FrameBase;
class MediaPlayer;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class DrawnWatermark;
class WatermarkFrame;

// Where the replay of one lesson stood: its media URLs, the item played and
// the position in it. An empty lessonId means "no record".
struct PlayPosNode
{
    QString lessonId;
    QStringList playlist;
    int playlistIndex = 0;
    // Milliseconds within the current item.
    qint64 position = 0;
};

/*
 * Remembers, per lesson id, where its replay stood, so that a replay resumes
 * there. Only while the program runs: nothing is written to disk. Keys are
 * exact (letter case counts); records are replaced, never removed. GUI
 * thread.
 */
class CPlayPosRecorder : public QObject
{
    Q_OBJECT

public:
    static CPlayPosRecorder *instance();

    explicit CPlayPosRecorder(QObject *parent = nullptr);
    ~CPlayPosRecorder() override;

    // Stores a copy of node under key, replacing what was there.
    void set(const QString &key, const PlayPosNode &node);
    // The record stored under key; a default record when there is none.
    PlayPosNode get(const QString &key) const;

private:
    QMap<QString, PlayPosNode> positions;
};

namespace ReplayerSpace {

class PlaybackRateMenu;

/*
 * Plays the recording of a finished class inside the class board, with a
 * control overlay (play and pause, times, seek slider, rate menu, player
 * switch, playback tag, watermark) in a window of its own kept over the
 * replayer. A replay resumes where the lesson's last one stood.
 *
 * A failing replay recovers in a fixed order: the other player kind, then
 * the URLs over plain "http://", then the failure text. A load that does not
 * complete in time ("replayLoadingTimeOut", 300000 ms by default) is
 * restarted after a tip. The replayer owns its player. GUI thread.
 */
class Replayer : public QWidget
{
    Q_OBJECT

public:
    explicit Replayer(QWidget *parent = nullptr);
    ~Replayer() override;

    // (Re)starts the replay of lesson from urls; an empty list hides the
    // replayer.
    void replay(const QString &lesson, const QStringList &urls);
    // Content margins of the control bar, e.g. to keep it clear of a side
    // panel laid over the replayer's right edge.
    void setControlContentMargins(int left, int top, int right, int bottom);
    // Back to the idle look, the player stopped.
    void reset();
    // Remembers where the running replay stands.
    void savePlayPosition();
    void setVisible(bool visible) override;
    // Replaces the player by one of kind name unless the current one is it.
    void createPlayer(const QString &name);
    // True when it restarted the replay over "http://" URLs.
    bool tryHttpUrl();
    void reportAction(const QString &action);

    // The overlay window over the replayer; what is laid over the replay
    // (a side panel) belongs in it, so that the overlay does not hide it.
    QWidget *maskFrame() const;
    // The URLs of the running replay.
    QStringList urls() const { return m_currentNode.playlist; }

Q_SIGNALS:
    void signal_noReplayVideo(const ClassEntry *classEntry);
    void signal_loaded(QString classId);

public Q_SLOTS:
    void durationChanged(qint64 duration);
    void positionChanged(qint64 progress);
    void setState(QMediaPlayer::State newState, QMediaPlayer::State oldState);
    void onError(int errorCode, QString errorString);
    void seek(int seconds);
    void advance(int delta);
    void playlistPositionChanged(int index);
    void addToPlaylist(QStringList fileNames);
    void togglePlay();
    void changePlayer();
    void setupMaskFrame();
    void loaded();
    void play();
    void playFinished();
    void timeout();
    void mouseMoved();
    void windowStateChanged(Qt::WindowStates states);
    // The playback line changed: stops and resets; the board starts the new
    // replay.
    void playbackChannelChanged(QStringList urls);
    void onChangeCorePlayer();
    void slot_showPlaybackRateMenu();
    void slot_changePlaybackRate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    void setWatermark();
    void updateMaskFrameRect();
    // Without a compositing manager the overlay's clear pixels would cover
    // the video in black: its window is cut to the parts it shows.
    void shapeMaskFrame();
    void followMaskFramePart(QWidget *part);
    void updatePositionInfo(qint64 seconds);
    QPushButton *createControlButton(const QString &name);
    // The time text of the labels: "hh:mm:ss" for media of an hour or more,
    // else "mm:ss".
    QString timeText(qint64 seconds) const;
    // The load time-out, milliseconds.
    static int loadTimeoutMs();

    // Replaced when the user switches engines; switches never come from
    // within the player's own signals (see onError).
    std::unique_ptr<MediaPlayer> m_player;
    QString m_initialPlayerName;
    // The last switch to the other kind gave the same kind again (that
    // engine cannot start): errors then go on to the next recovery step.
    bool m_switchGaveSamePlayer = false;
    QString m_lessonKey;
    PlayPosNode m_currentNode;
    bool m_isLoading = false;
    qint64 m_durationMs = 0;
    qint64 m_durationSecs = 0;
    qint64 m_lastPosition = -1;
    int m_stallCount = 0;
    QTimer *m_hideTimer = nullptr;
    int m_idleTicks = 0;
    int m_loadTimerId = -1;
    bool m_playedByUser = false;
    bool m_tipShown = false;
    bool m_switchingPlayer = false;
    bool m_sliderHeld = false;

    QWidget *m_canvas = nullptr;
    QLabel *m_coverLabel = nullptr;
    FrameBase *m_maskFrame = nullptr;
    QLabel *m_replayTagLabel = nullptr;
    QPushButton *m_firstPlayButton = nullptr;
    QFrame *m_controlBar = nullptr;
    QPushButton *m_togglePlayButton = nullptr;
    QLabel *m_positionLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    QSlider *m_videoSlider = nullptr;
    QPushButton *m_rateButton = nullptr;
    QPushButton *m_changeCorePlayerButton = nullptr;
    PlaybackRateMenu *m_rateMenu = nullptr;
    QPointer<ChangeMediaPlayerPopupView> m_changePlayerTip;
    WatermarkFrame *m_watermarkFrame = nullptr;
    DrawnWatermark *m_drawnWatermark = nullptr;

private:
    void showControlBarOnActivity();
    void startLoadTimeout();
    void killLoadTimeout();
    void seekToSeconds(qint64 seconds);
    void filterSliderEvent(QEvent *event);
};

/*
 * The playback-rate choice of the replayer's control bar: one button per
 * rate, opening upwards with its arrow at the bottom. Closes once a rate is
 * chosen.
 */
class PlaybackRateMenu : public QWidget
{
    Q_OBJECT

public:
    explicit PlaybackRateMenu(QWidget *parent = nullptr);

    QString currentRate() const { return m_currentRate; }

Q_SIGNALS:
    void signal_playbackRateChanged();

public Q_SLOTS:
    void slot_playbackRateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const int m_arrowHeight = 8;
    QString m_currentRate = QStringLiteral("1.0");
};

} // namespace ReplayerSpace
