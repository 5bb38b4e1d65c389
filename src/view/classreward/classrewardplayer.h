#pragma once

#include <QByteArray>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QString>

class ActorsPreviewFrame;
class QMediaPlayer;

/*
 * The big reward animation: a dark veil over the main window (a widget
 * inside it, above the rest of its content) with the
 * animation of a ".pnga" file in its middle and the reward sound, then a
 * "+N" animation on the seat of every rewarded student. Rewards arriving
 * while one plays wait their turn, in order.
 */
class ClassRewardPlayer : public QFrame
{
    Q_OBJECT

public:
    ClassRewardPlayer(const QString &animationPath, QWidget *parent);

    void setup();
    bool loadPicFile();
    // Out of the class room the waiting rewards are dropped.
    void setInClassRoom(bool inClassRoom);
    void playPNGA(const QList<QString> &userIds, int count, bool playAnimation);

    QString animationPath() const { return m_animationPath; }
    int pendingRewards() const { return m_rewardQueue.size(); }
    bool isPlaying() const { return m_frameTimerId != 0; }
    QMediaPlayer *soundPlayer() const { return m_soundPlayer; }
    // A frame's time from the next animation on; the file's own unless a
    // test plays the frames faster.
    void setFrameIntervalMs(int ms) { m_frameInterval = ms; }

public Q_SLOTS:
    void onPlayFinished();
    void onPlayRewardNumberMovieFinished() {}

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct RewardEntry
    {
        QList<QString> userIds;
        int count = 0;
        bool playAnimation = false;
    };

    void playNextRewardMovie();
    void palyRewardNumberMovies();
    void palyRewardNumberMovie(ActorsPreviewFrame *seats, const QString &userId, int count);
    void stopPNGAPlay();
    void playAnimationMusic();
    void nextPNGAFrame();
    void stopFrameTimer();
    bool parentMinimized() const;

    QString m_animationPath;
    QList<QByteArray> m_frames;
    int m_frameInterval = 15;
    int m_frameTimerId = 0;
    int m_frameIndex = 0;
    QList<RewardEntry> m_rewardQueue;
    QMediaPlayer *m_soundPlayer = nullptr;
    bool m_soundMissing = false;
    QImage m_currentFrame;
    bool m_inClassRoom = false;
};

/*
 * The small "+N" animation on one seat; it deletes itself when done.
 */
class PreviewRewardPlayer : public QLabel
{
    Q_OBJECT

public:
    explicit PreviewRewardPlayer(QFrame *parent);

    bool loadFile(const QString &path);
    // Plays the seat animation of that many items; nothing for counts
    // without one.
    void play(int count);
    void stopPNGAPlay();

public Q_SLOTS:
    void onPlayFinished();
    void onMovieSizeChanged(const QSize &size);

Q_SIGNALS:
    void signal_finished();

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void finish();

    QList<QByteArray> m_frames;
    int m_frameInterval = 16;
    int m_frameTimerId = 0;
    int m_frameIndex = 0;
};
