#include "classrewardplayer.h"

#include "model/usermanager.h"
#include "notificationcenter.h"
#include "utils/standardpath/standardpath.h"
#include "view/common/pngaanimation.h"
#include "view/common/roomaccess.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewframe.h"
#include "view/videocanvas/videocanvas.h"

#include <QEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QPainter>
#include <QTimerEvent>
#include <QUrl>

Q_LOGGING_CATEGORY(lcRewardPlayer, "classdesk.view.rewardplayer")

namespace {

constexpr int kVeilAlpha = 200;
constexpr int kSoundVolume = 80;
const char *const kSoundFile = "/class_reward_sound.mp3";

// Where a user's reward shows: the floating seat, else the core video while
// it shows the user, else the seat in the strip; null when none.
PreviewFrame *rewardSeatOf(const ActorsPreviewFrame *seats, const QString &userId)
{
    if (const FloatPreviewFrame *floating = seats->getFloatPreviewFrameByID(userId))
        if (PreviewFrame *seat = floating->getPreviewFrame())
            return seat;
    if (CoreVideoFrame *core = roomaccess::coreVideoFrame(userId))
        if (PreviewFrame *seat = core->getPreviewFrame())
            return seat;
    return seats->getPreviewFrameByID(userId);
}

} // namespace

// --- the big animation ------------------------------------------------------

ClassRewardPlayer::ClassRewardPlayer(const QString &animationPath, QWidget *parent)
    : QFrame(parent)
    , m_animationPath(animationPath)
{
    setup();
}

void ClassRewardPlayer::setup()
{
    // Drawn inside the window it covers rather than as a translucent window
    // of its own: without a compositing manager such a window is black
    // where its veil should let the room show through.
    hide(); // until a reward plays, also once its cover shows
    loadPicFile();
    m_frameIndex = 0;
}

bool ClassRewardPlayer::loadPicFile()
{
    PngaAnimation animation;
    if (!animation.load(m_animationPath))
        return false;
    m_frameInterval = animation.frameIntervalMs;
    m_frames += animation.frames;
    return true;
}

void ClassRewardPlayer::setInClassRoom(bool inClassRoom)
{
    m_inClassRoom = inClassRoom;
    if (inClassRoom)
        return;
    m_rewardQueue.clear();
    onPlayFinished();
}

void ClassRewardPlayer::playPNGA(const QList<QString> &userIds, int count, bool playAnimation)
{
    m_rewardQueue.append({userIds, count, playAnimation});
    if (QWidget *cover = parentWidget()) {
        setGeometry(cover->rect());
        raise();
    }
    if (m_frameTimerId)
        return; // waits its turn
    if (playAnimation) {
        playNextRewardMovie();
    } else {
        palyRewardNumberMovies();
        stopPNGAPlay();
    }
}

void ClassRewardPlayer::onPlayFinished()
{
    stopFrameTimer();
    m_frameIndex = 0;
    update();
    hide();
}

void ClassRewardPlayer::playNextRewardMovie()
{
    if (!m_inClassRoom)
        return;
    if (m_rewardQueue.isEmpty()) {
        stopPNGAPlay();
        return;
    }
    if (m_frameTimerId)
        return;
    m_frameIndex = 0;
    m_frameTimerId = startTimer(m_frameInterval, Qt::CoarseTimer);
    playAnimationMusic();
    if (!parentMinimized())
        show();
}

void ClassRewardPlayer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_frameTimerId)
        nextPNGAFrame();
    else
        QFrame::timerEvent(event);
}

void ClassRewardPlayer::nextPNGAFrame()
{
    if (!parentMinimized() && isHidden())
        show();
    if (m_frameIndex >= m_frames.size()) {
        palyRewardNumberMovies();
        stopPNGAPlay();
        return;
    }
    // Frames stay compressed; one is decoded at a time.
    m_currentFrame = QImage::fromData(m_frames.at(m_frameIndex), "PNG");
    update();
    ++m_frameIndex;
}

void ClassRewardPlayer::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, kVeilAlpha));
        painter.drawImage((width() - m_currentFrame.width()) / 2,
                          (height() - m_currentFrame.height()) / 2,
                          m_currentFrame);
    }
    QFrame::paintEvent(event);
}

void ClassRewardPlayer::palyRewardNumberMovies()
{
    if (!m_inClassRoom) {
        qCDebug(lcRewardPlayer) << "ClassRewardPlayer::palyRewardNumberMovies:already leave room";
        m_rewardQueue.clear();
        return;
    }
    ActorsPreviewFrame *seats = roomaccess::seatContainer();
    if (!seats) {
        if (!m_rewardQueue.isEmpty())
            m_rewardQueue.removeFirst();
        return;
    }
    if (m_rewardQueue.isEmpty())
        return;
    const RewardEntry entry = m_rewardQueue.takeFirst();
    emit NotificationCenter::instance()->signal_rewardToTargets(entry.userIds, entry.count);
    for (const QString &userId : entry.userIds)
        palyRewardNumberMovie(seats, userId, entry.count);
}

void ClassRewardPlayer::palyRewardNumberMovie(ActorsPreviewFrame *seats,
                                              const QString &userId,
                                              int count)
{
    if (!UserManager::soleInstance || !UserManager::soleInstance->getUser(userId))
        return;
    PreviewFrame *seat = rewardSeatOf(seats, userId);
    if (!seat)
        return;
    // On the seat's video area; it deletes itself when done.
    auto *player = new PreviewRewardPlayer(seat->getVideoCanvas());
    player->play(count);
}

void ClassRewardPlayer::stopPNGAPlay()
{
    onPlayFinished();
    if (m_rewardQueue.isEmpty())
        return;
    // The next reward stays queued until it has played.
    if (m_rewardQueue.first().playAnimation) {
        playNextRewardMovie();
    } else {
        palyRewardNumberMovies();
        stopPNGAPlay();
    }
}

void ClassRewardPlayer::playAnimationMusic()
{
    if (!m_soundPlayer && !m_soundMissing) {
        const QString path = StandardPath::getResourcePath() + QLatin1String(kSoundFile);
        if (!QFile::exists(path)) {
            qCDebug(lcRewardPlayer).noquote() << "diamond mp3 file path:" + path;
            m_soundMissing = true;
            return;
        }
        m_soundPlayer = new QMediaPlayer(this);
        m_soundPlayer->setMedia(QUrl::fromLocalFile(path));
        m_soundPlayer->setVolume(kSoundVolume);
    }
    if (!m_soundPlayer)
        return;
    m_soundPlayer->stop();
    m_soundPlayer->play();
}

void ClassRewardPlayer::stopFrameTimer()
{
    if (m_frameTimerId)
        killTimer(std::exchange(m_frameTimerId, 0));
}

bool ClassRewardPlayer::parentMinimized() const
{
    const QWidget *cover = parentWidget();
    return cover && cover->window()->isMinimized();
}

// --- the seat animation -----------------------------------------------------

PreviewRewardPlayer::PreviewRewardPlayer(QFrame *parent)
    : QLabel(parent)
{
    if (parent)
        setGeometry(parent->geometry());
    setStyleSheet(QStringLiteral("background-color:transparent"));
}

bool PreviewRewardPlayer::loadFile(const QString &path)
{
    PngaAnimation animation;
    if (!animation.load(path))
        return false;
    m_frameInterval = animation.frameIntervalMs;
    m_frames = animation.frames;
    return true;
}

void PreviewRewardPlayer::play(int count)
{
    if (!loadFile(QStringLiteral(":/gif/images/class_reward_add%1.pnga").arg(count))) {
        finish(); // nothing to show: gone at once rather than left on the seat
        return;
    }
    m_frameIndex = 0;
    if (!m_frameTimerId)
        m_frameTimerId = startTimer(m_frameInterval, Qt::CoarseTimer);
    show();
}

void PreviewRewardPlayer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_frameTimerId) {
        QLabel::timerEvent(event);
        return;
    }
    if (m_frameIndex >= m_frames.size()) {
        killTimer(std::exchange(m_frameTimerId, 0));
        finish();
        emit signal_finished();
        return;
    }
    QPixmap frame;
    frame.loadFromData(m_frames.at(m_frameIndex), "PNG");
    setPixmap(frame);
    onMovieSizeChanged(frame.size());
    ++m_frameIndex;
}

void PreviewRewardPlayer::onMovieSizeChanged(const QSize &size)
{
    const QWidget *seat = parentWidget();
    if (!seat)
        return;
    setGeometry((seat->width() - size.width()) / 2,
                (seat->height() - size.height()) / 2,
                size.width(),
                size.height());
}

void PreviewRewardPlayer::stopPNGAPlay()
{
    if (!m_frameTimerId)
        return;
    killTimer(std::exchange(m_frameTimerId, 0));
    finish();
}

void PreviewRewardPlayer::onPlayFinished()
{
    finish();
}

void PreviewRewardPlayer::finish()
{
    close();
    deleteLater();
}

bool PreviewRewardPlayer::event(QEvent *event)
{
    // The animation never takes a click meant for the seat under it.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return true;
    return QLabel::event(event);
}
