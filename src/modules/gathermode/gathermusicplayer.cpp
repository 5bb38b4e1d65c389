#include "modules/gathermode/gathermusicplayer.h"

#include "modules/gathermode/gatherimsession.h"
#include "utils/booltext.h"
#include "utils/utility.h"

#include <QLoggingCategory>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(lcGatherMusic, "classdesk.modules.gathermode")

// A track address from another client: only a web address, never a local
// file or another scheme the engine would open.
bool gatherMusicPlayerIsWebAddress(const QString &url)
{
    const QString scheme = QUrl(url).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

GatherMusicPlayer::GatherMusicPlayer(QObject *parent, QPointer<GatherImSession> session)
    : QObject(parent)
    , m_session(std::move(session))
{
    if (m_session) {
        connect(m_session,
                &GatherImSession::signal_recvOpenMp3,
                this,
                &GatherMusicPlayer::slot_recvOpenMp3,
                Qt::QueuedConnection);
        connect(m_session,
                &GatherImSession::signal_recvPauseMp3,
                this,
                &GatherMusicPlayer::slot_recvPauseMp3,
                Qt::QueuedConnection);
    }
    m_player = MediaPlayer::createPlayer(QString());
    m_player->setCanvas(nullptr);
    connect(m_player,
            &MediaPlayer::signal_playEnd,
            this,
            &GatherMusicPlayer::slot_playFinished,
            Qt::QueuedConnection);
    connect(m_player, &MediaPlayer::signal_error, this, &GatherMusicPlayer::slot_onPlayerError);
    // A track that loads ends a run of errors; entering the playing state
    // does not, as a player enters it before the address fails.
    connect(m_player, &MediaPlayer::signal_loaded, this, [this] { m_reopenAttempts = 0; });
    m_reopenTimer.setSingleShot(true);
    m_reopenTimer.setInterval(reopenDelayMs);
    connect(&m_reopenTimer, &QTimer::timeout, this, [this] { doOpenMp3(m_currentUrl); });
}

GatherMusicPlayer::~GatherMusicPlayer()
{
    if (m_player)
        m_player->deleteLater();
}

void GatherMusicPlayer::play(const QString &url)
{
    if (url.isEmpty()) {
        qCWarning(lcGatherMusic) << "error:GatherMusicPlayer::play:but url is null";
        return;
    }
    qCInfo(lcGatherMusic).noquote() << "Gather::GatherMusicPlayer::play:" + url;
    if (!isMeTeacher())
        return;
    if (m_session)
        m_session->sendOpenMp3(url, m_isPause, QString());
    m_reopenAttempts = 0;
    doOpenMp3(url);
}

void GatherMusicPlayer::doOpenMp3(const QString &url)
{
    if (!m_player)
        return;
    m_reopenTimer.stop();
    if (m_player->playerState() != QMediaPlayer::StoppedState)
        m_player->stop();
    m_player->clearPlaylist();
    m_player->addToPlaylist({url});
    if (m_isPause != 1)
        m_player->play();
    m_currentUrl = url;
}

void GatherMusicPlayer::pausePlay(bool pause)
{
    qCInfo(lcGatherMusic).noquote() << "Gather::GatherMusicPlayer::pausePlay:" + boolText(pause);
    if (!isMeTeacher())
        return;
    if (m_session) {
        if (pause)
            m_session->sendPauseMp3(QString());
        else
            m_session->sendResumeMp3(QString());
    }
    doPauseMp3(pause);
}

void GatherMusicPlayer::doPauseMp3(bool pause)
{
    if (!m_player)
        return;
    const QMediaPlayer::State state = m_player->playerState();
    if (pause && state != QMediaPlayer::PausedState) {
        m_player->pause();
        m_isPause = 1;
    } else if (!pause && state != QMediaPlayer::PlayingState) {
        m_player->play();
        m_isPause = 0;
    }
}

void GatherMusicPlayer::slot_recvOpenMp3(const QString &url, int isPause)
{
    qCInfo(lcGatherMusic).noquote() << "Gather::GatherMusicPlayer::slot_recvOpenMp3:" + url
                                               + ",isPause:" + QString::number(isPause);
    if (!gatherMusicPlayerIsWebAddress(url)) {
        qCWarning(lcGatherMusic).noquote()
                << "GatherMusicPlayer: track that is no http or https address refused:" << url;
        return;
    }
    m_isPause = isPause;
    m_reopenAttempts = 0;
    doOpenMp3(url);
}

void GatherMusicPlayer::slot_recvPauseMp3(bool pause)
{
    qCInfo(lcGatherMusic).noquote()
            << "Gather::GatherMusicPlayer::slot_recvPauseMp3:" + boolText(pause);
    doPauseMp3(pause);
}

void GatherMusicPlayer::slot_playFinished()
{
    if (!m_player)
        return;
    qCInfo(lcGatherMusic) << "Gather::GatherMusicPlayer::slot_playFinished restart";
    m_player->play();
}

void GatherMusicPlayer::slot_onPlayerError(int code, const QString &message)
{
    qCWarning(lcGatherMusic).noquote() << "Gather::GatherMusicPlayer::slot_onPlayerError:code:"
                                                  + QString::number(code) + ",errorMsg:" + message;
    reopenAfterError();
}

void GatherMusicPlayer::reopenAfterError()
{
    // Without a sound device or a reachable address every reopening fails
    // again at once: pause between attempts and give up after a few.
    if (m_currentUrl.isEmpty() || m_reopenTimer.isActive())
        return;
    if (m_reopenAttempts >= maxReopenAttempts) {
        qCWarning(lcGatherMusic).noquote()
                << "GatherMusicPlayer: track still fails after" << maxReopenAttempts
                << "reopenings, music stopped:" << m_currentUrl;
        if (m_player)
            m_player->stop();
        return;
    }
    ++m_reopenAttempts;
    m_reopenTimer.start();
}

void GatherMusicPlayer::sendPlayMsg(const QString &userId)
{
    QTimer::singleShot(1, this, [this, userId] {
        if (!m_currentUrl.isEmpty() && m_session)
            m_session->sendOpenMp3(m_currentUrl, m_isPause, userId);
    });
}

void GatherMusicPlayer::stop()
{
    qCInfo(lcGatherMusic) << "Gather::GatherMusicPlayer::stop";
    m_reopenTimer.stop();
    m_reopenAttempts = 0;
    if (m_player) {
        if (m_player->playerState() != QMediaPlayer::StoppedState)
            m_player->stop();
        m_player->clearPlaylist();
    }
    m_currentUrl.clear();
    m_isPause = 1;
}
