#include "view/classboard/classboard.h"

#include "adapter/captureadapter.h"
#include "adapter/imsession/imsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "report/modules/reportavkeyevent.h"
#include "report/modules/reportcommonlog.h"
#include "utils/credentialmask.h"
#include "view/classboard/classboard_p.h"
#include "view/classreward/classrewardplayer.h"
#include "view/common/framebase.h"
#include "view/headview/classboardactionframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/replayer/replayer.h"
#include "view/videocanvas/videocanvas.h"

#include <QTimer>

namespace {

const char kLastPlaybackChannelUrl[] = "lastPlaybackChannelUrl";

// The playback lines of the recorded lesson.
QStringList vodLines()
{
    if (!ClientContext::clientContext)
        return {};
    return ClientContext::clientContext->getParameter(QStringLiteral("vodUrls"))
            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The class's main stream as the class configuration names it: what a
// same-city class's teacher, whose controller keeps no play address, plays.
QString classMainStream()
{
    if (!ClientContext::clientContext)
        return {};
    return ClientContext::clientContext->getParameter(QStringLiteral("mainStreamUrl"));
}

} // namespace

// Main-stream mode.

void ClassBoard::initMainStreamPlayer()
{
    if (!m_mainStreamMode || m_mainStreamPlayer)
        return;
    std::unique_ptr<PlayerAdapter> player = StreamContext::createRtmpPlayerAdapter();
    if (!player) {
        qCWarning(lcClassBoard) << "ClassBoard::initMainStreamPlayer: no live-stream engine";
        return;
    }
    m_mainStreamPlayer = player.release();
    m_mainStreamPlayer->setParent(this);
    m_mainStreamCanvas = new VideoCanvas(this);
    m_mainStreamCanvas->hide();
    // The floating background shown while the main stream loads; the style
    // sheet picks the loading image by role.
    m_mainStreamFrame = new FrameBase(this);
    m_mainStreamFrame->setObjectName(QStringLiteral("samecityBgImge"));
    const User *self = classboard::currentUser();
    m_mainStreamFrame->setProperty("role",
                                   self && self->isTeacher() ? QStringLiteral("teacher")
                                                             : QStringLiteral("student"));
    m_mainStreamFrame->hide();
    m_mainPlayerWatchdog = new QTimer(this);
    connect(m_mainPlayerWatchdog, &QTimer::timeout, this, &ClassBoard::onMainPlayerTimeout);
    m_mainPlayerWatchdog->start(m_mainPlayerWatchdogMs);
}

void ClassBoard::switchMainstreamToCoreVideo(bool show)
{
    if (!m_mainStreamMode || !m_mainStreamPlayer || !m_mainStreamCanvas || !m_mainStreamFrame)
        return;
    qCInfo(lcClassBoard) << "ClassBoard::switchMainstreamToCoreVideo:" << show;
    m_mainStreamInCoreVideo = show;
    if (m_classController && m_currentClass)
        m_classController->setMainStreamLiving(m_currentClass->getClassId(), show);
    m_mainStreamCanvas->setVisible(show);
    m_mainStreamFrame->setVisible(show);
    QString url = m_classController ? m_classController->getLargeClassPlayUrl() : QString();
    if (url.isEmpty())
        url = classMainStream();
    if (show) {
        if (m_coreVideoFrame)
            m_mainStreamCanvas->setGeometry(m_coreVideoFrame->geometry());
        m_mainStreamPlayer->setStream(url, StreamType(StreamType_Video | StreamType_Audio));
        m_mainStreamPlayer->setVideoFrame(m_mainStreamCanvas);
        m_mainStreamPlayer->play();
    } else {
        m_mainStreamPlayer->stop();
    }
    ReportAVKeyEvent::reportKeyEvent(QStringLiteral("mainStream"),
                                     show ? QStringLiteral("start") : QStringLiteral("stop"),
                                     loggableUrl(url),
                                     QString(),
                                     QString());
}

void ClassBoard::resetMainPlayerStatus(bool hide)
{
    m_mainStreamInCoreVideo = false;
    if (m_mainStreamPlayer)
        m_mainStreamPlayer->stop();
    if (hide && m_mainStreamCanvas)
        m_mainStreamCanvas->hide();
    if (hide && m_mainStreamFrame)
        m_mainStreamFrame->hide();
}

void ClassBoard::onMainPlayerTimeout()
{
    // A main stream that should show but stopped (a dropped line) is asked
    // to play again.
    if (m_mainStreamInCoreVideo && m_mainStreamPlayer && !m_mainStreamPlayer->isPlaying()) {
        qCInfo(lcClassBoard) << "ClassBoard::onMainPlayerTimeout: main stream not playing, restart";
        m_mainStreamPlayer->play();
    }
}

// The replay of a finished class.

QString ClassBoard::replayLine() const
{
    const QStringList lines = vodLines();
    const QString last = ClientContext::clientContext ? ClientContext::clientContext->getLocalData(
                                 QLatin1String(kLastPlaybackChannelUrl))
                                                      : QString();
    if (!last.isEmpty() && lines.contains(last))
        return last;
    return lines.value(0);
}

void ClassBoard::replayFinishedClass()
{
    const QString line = replayLine();
    if (line.isEmpty())
        return;
    if (m_actionFrame)
        m_actionFrame->showPlaybackChangeChannelButton(vodLines().size() > 1);
    doReplay({line});
}

void ClassBoard::doReplay(const QStringList &urls)
{
    if (window()->isMinimized()) {
        qCInfo(lcClassBoard) << "ClassBoard::doReplay: skipped while minimised";
        return;
    }
    if (!m_currentClass || urls.isEmpty())
        return;
    if (!m_replayer) {
        m_replayer = new ReplayerSpace::Replayer(this);
        // The side panels show the seats over the replay only once it plays.
        connect(m_replayer, &ReplayerSpace::Replayer::signal_loaded, this, [this] {
            unmaskContentFrame();
            Q_EMIT NotificationCenter::instance()->signal_classReplayReady(m_currentClass);
        });
        connect(m_replayer, &ReplayerSpace::Replayer::signal_noReplayVideo, this, [this] {
            maskContentFrame(QStringLiteral("classOver"));
        });
        connect(this,
                &ClassBoard::signal_playbackChannelChanged,
                m_replayer,
                &ReplayerSpace::Replayer::playbackChannelChanged);
    }
    QStringList shown;
    for (const QString &url : urls)
        shown << loggableUrl(url);
    qCInfo(lcClassBoard).noquote() << "ClassBoard::doReplay:" << shown.join(QLatin1Char(' '));
    m_replayUrls = urls;
    maskContentFrame(QStringLiteral("loadingReplayVideo"));
    m_replayer->setGeometry(m_contentFrame ? m_contentFrame->rect() : rect());
    m_replayer->show();
    m_replayer->raise();
    m_replayer->replay(m_currentClass->getClassId(), urls);
}

void ClassBoard::playbackChannelChanged(const QString &url)
{
    if (url.isEmpty())
        return;
    Q_EMIT signal_playbackChannelChanged(m_replayUrls);
    if (ClientContext::clientContext)
        ClientContext::clientContext->localData.insert(QLatin1String(kLastPlaybackChannelUrl), url);
    doReplay({url});
}

// Rewards.

void ClassBoard::playClassRewards(QHash<QString, int> rewards,
                                  QList<QString> userIds,
                                  int count,
                                  const QString &animationId)
{
    Q_UNUSED(rewards)
    if (userIds.isEmpty())
        return;
    // A rewarded student sees the big animation; the others see the seats'.
    const User *self = classboard::currentUser();
    const bool playAnimation = self && self->isStudent() && userIds.contains(self->id);
    ClassRewardPlayer *player = classRewardPlayer(animationId);
    player->setInClassRoom(true);
    player->playPNGA(userIds, count, playAnimation);
}

void ClassBoard::reportStudentRewardNum()
{
    if (m_lastRewardUserIds.isEmpty())
        return;
    ReportUserOptWithParas(
            QStringLiteral("common"),
            QStringLiteral("60"),
            QStringLiteral("student_reward_num"),
            {{QStringLiteral("guestids"), QStringList(m_lastRewardUserIds).join(',')},
             {QStringLiteral("rewardnum"), QString::number(m_lastRewardCount)}},
            QStringLiteral("student_reward_num"),
            0);
}

ClassRewardPlayer *ClassBoard::classRewardPlayer(const QString &animationId)
{
    static const char *const animations[] = {":/gif/images/class_reward.pnga",
                                             ":/gif/images/class_reward_2.pnga",
                                             ":/gif/images/class_reward_3.pnga"};
    const int index = animationId == QLatin1String("1")   ? 1
                      : animationId == QLatin1String("2") ? 2
                                                          : 0;
    if (!m_classRewardPlayers[index])
        m_classRewardPlayers[index]
                = new ClassRewardPlayer(QLatin1String(animations[index]), window());
    return m_classRewardPlayers[index];
}

void ClassBoard::connectClassRewards()
{
    ImSession *session = ImSession::imSession;
    const User *self = classboard::currentUser();
    // The teacher's board plays the rewards it gives as they are recorded.
    if (!session || (self && self->isTeacher()))
        return;
    connect(session,
            &ImSession::signal_classRewardCountChanged,
            this,
            &ClassBoard::playClassRewards,
            Qt::UniqueConnection);
}

void ClassBoard::leaveClassRewards()
{
    for (ClassRewardPlayer *player : m_classRewardPlayers)
        if (player)
            player->setInClassRoom(false);
}
