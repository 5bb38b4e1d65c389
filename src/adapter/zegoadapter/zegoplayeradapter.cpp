#include "zegoplayeradapter.h"

#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegocallback.h"
#include "adapter/zegoadapter/zegocanvas.h"
#include "adapter/zegoadapter/zegoenginelog.h"
#include "adapter/zegoadapter/zegokiterrors.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "report/reportmanager/reportstateholders.h"

#include <zegoavapi.h>

#include <QLoggingCategory>
#include <QTimer>

#include <atomic>

namespace {

const QString zegoPlayerAdapterEngineName = QStringLiteral("zego");
constexpr int maxPlayRetries = 5;
std::atomic<int> zegoPlayerAdapterRetryDelayMs{ZegoPlayerAdapterInner::defaultRetryDelayMs};

} // namespace

void ZegoPlayerAdapterInner::setRetryDelayMs(int ms)
{
    zegoPlayerAdapterRetryDelayMs = ms;
}

ZegoPlayerAdapterInner::ZegoPlayerAdapterInner(ZegoStreamContext *context, int index)
    : m_context(context)
    , m_playIndex(unsigned(index))
{
    if (context && context->kitEvents())
        connect(context->kitEvents(),
                &ZegoSignalObject::signal_playStateUpdated,
                this,
                &ZegoPlayerAdapterInner::onPlayStateUpdated);
}

ZegoPlayerAdapterInner::~ZegoPlayerAdapterInner()
{
    // Before QObject's own teardown: the kit's thread may be queueing a
    // result for this player right now. A disconnect lets that call drop all
    // it holds; the teardown's would lose the call's hold on the connection's
    // slot, which then leaks (Qt 5).
    if (m_context)
        disconnect(m_context->kitEvents(), nullptr, this, nullptr);
    ZegoPlayerAdapterInner::stop();
    if (m_context)
        m_context->releasePlayer(int(m_playIndex));
}

void ZegoPlayerAdapterInner::setStream(const QString &streamId, StreamType type)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoPlayerAdapterInner::setStream, streamid=%s, (videoFrame == "
                    "this->videoFrame)=%d, streamType=%d, playingStreamType=%d",
                    streamId.toUtf8().constData(),
                    1,
                    int(type),
                    m_playControlMask);
    if (streamId == m_streamId && int(type) == m_streamType)
        return;
    const QString oldStreamId = m_streamId;
    m_streamId = streamId;
    m_streamType = type;
    if (m_stopped)
        return;
    if (!oldStreamId.isEmpty())
        stopPlayStream(oldStreamId);
    if (!streamId.isEmpty())
        startTries();
}

void ZegoPlayerAdapterInner::stopPlayStream(const QString &streamId)
{
    const QByteArray id = streamId.toUtf8();
    ZEGO::AV::StopPlayStream(id.constData());
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StopPlayStream, streamid=%s", id.constData());
    m_kitPlaying = false;
}

void ZegoPlayerAdapterInner::doPlay()
{
    const QByteArray id = m_streamId.toUtf8();
    ZEGO_ENGINE_LOG("ZEGO ZegoPlayerAdapterInner::doPlay, stop=%d, streamurl=%s",
                    int(m_stopped),
                    id.constData());
    if (m_stopped || m_streamId.isEmpty())
        return;
    if (m_kitPlaying)
        stopPlayStream(m_streamId);
    controlPlay(StreamType(m_playControlMask));
    reportPlayState(QStringLiteral("start"), zegoPlayerAdapterEngineName, m_streamId, 0);
    ZEGO::AV::PlayStream(id.constData(), int(m_playIndex), nullptr);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::PlayStream, streamid=%s, playerIndex=%d",
                    id.constData(),
                    int(m_playIndex));
    m_kitPlaying = true;
}

void ZegoPlayerAdapterInner::play()
{
    ZEGO_ENGINE_LOG("ZEGO ZegoPlayerAdapterInner::play, stop=%d, streamurl=%s",
                    int(m_stopped),
                    m_streamId.toUtf8().constData());
    if (!m_stopped)
        return;
    m_stopped = false;
    if (!m_streamId.isEmpty())
        startTries();
}

void ZegoPlayerAdapterInner::startTries()
{
    m_retryCount = 0;
    doPlay();
}

void ZegoPlayerAdapterInner::stop()
{
    ZEGO_ENGINE_LOG("ZEGO ZegoPlayerAdapterInner::stop, stop=%d, streamurl=%s",
                    int(m_stopped),
                    m_streamId.toUtf8().constData());
    if (m_stopped)
        return;
    if (!m_streamId.isEmpty()) {
        stopPlayStream(m_streamId);
        if ((m_streamType & StreamType_Screen) && m_context)
            m_context->stopPlayAudioStream(QStringLiteral("audio_%1").arg(m_streamId));
        reportPlayState(QStringLiteral("stop"), zegoPlayerAdapterEngineName, m_streamId, 0);
    }
    m_stopped = true;
}

void ZegoPlayerAdapterInner::pause(bool pause)
{
    if (pause)
        stop();
    else
        play();
}

bool ZegoPlayerAdapterInner::isPlaying()
{
    return !m_stopped;
}

bool ZegoPlayerAdapterInner::isPaused()
{
    return m_stopped;
}

int ZegoPlayerAdapterInner::getMediaStatus()
{
    return 0;
}

void ZegoPlayerAdapterInner::resize() {}

void ZegoPlayerAdapterInner::controlPlay(StreamType mask)
{
    PlayerAdapter::controlPlay(mask);
    bool audio = false;
    bool video = false;
    evaluatePlayingStream(audio, video);
    ZEGO::AV::ActivateAudioPlayStream(int(m_playIndex), audio);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::ActivateAudioPlayStream, this->playerIndex=%d, enable=%d",
                    int(m_playIndex),
                    int(audio));
    ZEGO::AV::ActivateVideoPlayStream(int(m_playIndex), video, -1);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::ActivateVideoPlayStream, this->playerIndex=%d, enable=%d",
                    int(m_playIndex),
                    int(video));
}

void ZegoPlayerAdapterInner::setFillMode(const FillMode &mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    updateViewMode();
}

void ZegoPlayerAdapterInner::updateViewMode()
{
    const int index = int(m_playIndex);
    switch (m_fillMode) {
    case FillMode_Fill:
        ZEGO::AV::SetViewMode(ZEGO::AV::ZegoVideoViewModeScaleAspectFill, index);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetViewMode, mode=ZegoVideoViewModeScaleAspectFill, "
                        "playerIndex=%d",
                        index);
        break;
    case FillMode_Fit:
        ZEGO::AV::SetViewMode(ZEGO::AV::ZegoVideoViewModeScaleAspectFit, index);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetViewMode, mode=ZegoVideoViewModeScaleAspectFit, "
                        "playerIndex=%d",
                        index);
        break;
    }
}

void ZegoPlayerAdapterInner::setVideoFrame(const QFrame *frame)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoPlayerAdapterInner::setVideoFrame, videoFrame=%p, playIndex=%d",
                    static_cast<const void *>(frame),
                    int(m_playIndex));
    if (frame == m_videoFrame)
        return;
    if (m_videoFrame)
        m_videoFrame->removeEventFilter(this);
    m_videoFrame = const_cast<QFrame *>(frame);
    if (!frame) {
        detachView();
    } else if (!zegocanvas::hasPainted(frame)) {
        qCDebug(lcZego) << "ZegoPlayerAdapterInner::setVideoFrame: video canvas is not painted, "
                           "delay SetView";
        detachView();
        m_videoFrame->installEventFilter(this);
    } else {
        attachFrame();
    }
}

void ZegoPlayerAdapterInner::detachView()
{
    ZEGO::AV::SetView(nullptr, int(m_playIndex));
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetView, view=null, playerIndex=%d", int(m_playIndex));
}

void ZegoPlayerAdapterInner::attachFrame()
{
    const int index = int(m_playIndex);
    updateViewMode();
    detachView();
    if (!m_videoFrame)
        return;
    void *view = zegocanvas::kitView(m_videoFrame);
    ZEGO::AV::SetView(view, index);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetView, view=%p, playerIndex=%d", view, index);
}

bool ZegoPlayerAdapterInner::eventFilter(QObject *watched, QEvent *event)
{
    switch (zegocanvas::changeOf(m_videoFrame, watched, event)) {
    case zegocanvas::Change::Painted:
        qCDebug(lcZego)
                << "ZegoPlayerAdapterInner::eventFilter: video canvas is painted, call SetView";
        ZEGO_ENGINE_LOG(
                "ZEGO ZegoPlayerAdapterInner::eventFilter, video canvas is painted, call SetView");
        attachFrame();
        return true;
    case zegocanvas::Change::Recreated:
        qCDebug(lcZego) << "ZegoPlayerAdapterInner::eventFilter: video canvas winId changed";
        ZEGO_ENGINE_LOG("ZEGO ZegoPlayerAdapterInner::eventFilter, video canvas winId changed");
        attachFrame();
        break;
    case zegocanvas::Change::None:
        break;
    }
    return PlayerAdapter::eventFilter(watched, event);
}

void ZegoPlayerAdapterInner::onPlayStateUpdated(const QString &, const QString &streamId, int state)
{
    if (state >= 2)
        qCDebug(lcZego).noquote() << "ZegoPlayerAdapterInner::onPlayStateUpdated state="
                                             + QString::number(state) + ",streamId=" + streamId;
    if (m_stopped || streamId != m_streamId)
        return;
    if (state == 0) {
        m_retryCount = 0;
        emit StreamContext::signalObject()->signal_firstVideoFrameDecoded(streamId);
        emit signal_playerStart(this);
        reportPlayState(QStringLiteral("started"), zegoPlayerAdapterEngineName, m_streamId, 0);
        return;
    }
    emit signal_playerStop(this);
    if (state == 1)
        return;
    qCDebug(lcZego).noquote() << "ZegoPlayerAdapterInner::onPlayStateUpdated error, errorCode="
                              << state << "error msg=" << zegokit::errorText(state);
    if (!zegokit::isRetryableError(state)) {
        reportPlayState(QStringLiteral("error"), zegoPlayerAdapterEngineName, m_streamId, state);
        return;
    }
    if (m_retryCount >= maxPlayRetries) {
        qCDebug(lcZego) << "ZegoPlayerAdapterInner::onPlayStateUpdated error, reach max try count, "
                           "stop try";
        reportPlayState(QStringLiteral("error"), zegoPlayerAdapterEngineName, m_streamId, state);
        return;
    }
    ++m_retryCount;
    qCDebug(lcZego) << "ZegoPlayerAdapterInner::onPlayStateUpdated error, try count="
                    << m_retryCount;
    reportPlayState(QStringLiteral("update"), zegoPlayerAdapterEngineName, m_streamId, state);
    QTimer::singleShot(zegoPlayerAdapterRetryDelayMs.load(), this, &ZegoPlayerAdapterInner::doPlay);
}

ZegoPlayerAdapter::ZegoPlayerAdapter(ZegoStreamContext *context)
    : m_context(context)
{}

ZegoPlayerAdapter::~ZegoPlayerAdapter()
{
    ZegoPlayerAdapter::stop();
}

void ZegoPlayerAdapter::setStream(const QString &streamId, StreamType type)
{
    if (streamId == m_streamId && int(type) == m_streamType)
        return;
    m_streamId = streamId;
    m_streamType = type;
    if (m_inner)
        m_inner->setStream(streamId, type);
}

void ZegoPlayerAdapter::setVideoFrame(const QFrame *frame)
{
    if (frame == m_videoFrame)
        return;
    m_videoFrame = const_cast<QFrame *>(frame);
    if (m_inner)
        m_inner->setVideoFrame(frame);
}

void ZegoPlayerAdapter::setFillMode(const FillMode &mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    if (m_inner)
        m_inner->setFillMode(mode);
}

void ZegoPlayerAdapter::controlPlay(StreamType mask)
{
    PlayerAdapter::controlPlay(mask);
    if (m_inner)
        m_inner->controlPlay(mask);
}

void ZegoPlayerAdapter::play()
{
    if (m_inner) {
        if (!m_inner->isPlaying())
            m_inner->play();
        return;
    }
    if (m_streamId.isEmpty() || !m_context)
        return;
    m_inner = m_context->createRealPlayerAdapter();
    if (!m_inner)
        return;
    qCDebug(lcZego).noquote() << "ZegoPlayerAdapter::playStream:" + m_streamId
                                         + " on index:" + QString::number(m_inner->playIndex());
    m_inner->setOwner(this);
    connect(m_inner, &PlayerAdapter::signal_playerStart, this, &PlayerAdapter::signal_playerStart);
    connect(m_inner, &PlayerAdapter::signal_playerStop, this, &PlayerAdapter::signal_playerStop);
    m_inner->setStream(m_streamId, StreamType(m_streamType));
    m_inner->setFillMode(m_fillMode);
    m_inner->setVideoFrame(qobject_cast<QFrame *>(m_videoFrame.data()));
    m_inner->controlPlay(StreamType(m_playControlMask));
    m_inner->play();
}

void ZegoPlayerAdapter::stop()
{
    if (!m_inner)
        return;
    m_inner->stop();
    delete m_inner.data();
}

void ZegoPlayerAdapter::pause(bool pause)
{
    if (pause)
        stop();
    else
        play();
}

bool ZegoPlayerAdapter::isPlaying()
{
    return m_inner && m_inner->isPlaying();
}

bool ZegoPlayerAdapter::isPaused()
{
    return !isPlaying();
}

int ZegoPlayerAdapter::getMediaStatus()
{
    return 0;
}

void ZegoPlayerAdapter::resize()
{
    if (m_inner)
        m_inner->resize();
}
