#include "qxplayeradapter.h"

#include "qxenginelog.h"
#include "qxstreamcontext.h"
#include "report/reportmanager/reportstateholders.h"
#include "utils/utility.h"

#include <QFrame>
#include <QMutexLocker>
#include <QTimer>

#include <cstring>

namespace {

constexpr const char *engineName = "qx";
constexpr int configuredPlayerValue = 3000;
int retryDelayMs = QxPlayerAdapter::defaultRetryDelayMs;

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

int receivedBitrate(const VekMediaSdk::PlayMediaStatistics &statistics)
{
    return int(statistics.audioBitrate + statistics.videoBitrate);
}

} // namespace

void QxPlayerCallback::OnPlayError(int code)
{
    QX_ENGINE_LOG("QX callback OnPlayError, url=%s, error=%d",
                  utf8(m_adapter->callbackUrl()).constData(),
                  code);
    qCDebug(lcQx) << "QxPlayerCallback::OnPlayError:" << code;
    emit m_adapter->signal_error(code);
}

void QxPlayerCallback::OnPlayStatus(int status, void *)
{
    QX_ENGINE_LOG("QX callback OnPlayStatus, url=%s, status=%d",
                  utf8(m_adapter->callbackUrl()).constData(),
                  status);
    qCDebug(lcQx) << "QxPlayerCallback::OnPlayStatus:" << status;
    emit m_adapter->signal_playerStatusChanged(m_adapter, status);
    if (status == QxPlayerAdapter::StatusPlaying)
        m_adapter->firstVideoFrameDecoded();
}

void QxPlayerCallback::OnPlayerStaticInfo(VekMediaSdk::PlayMediaStatistics *statistics)
{
    qCDebug(lcQx) << "QxPlayerCallback::OnPlayerStaticInfo";
    if (statistics)
        m_adapter->storeStatistics(*statistics);
}

void QxPlayerCallback::OnPlayerRealTimeVolumeLevelChanged(int level)
{
    m_adapter->storeRealTimeVolume(level);
}

void QxPlayerAdapter::setRetryDelayMs(int milliseconds)
{
    retryDelayMs = milliseconds;
}

QxPlayerAdapter::QxPlayerAdapter(QxStreamContext *context, int index)
    : m_context(context)
    , m_index(index)
{
    qRegisterMetaType<const PlayerAdapter *>("const PlayerAdapter*");
    // Both arrive from the callback's threads: queued to this thread.
    connect(this, &QxPlayerAdapter::signal_error, this, &QxPlayerAdapter::onError);
    connect(this, &PlayerAdapter::signal_playerStatusChanged, this, &QxPlayerAdapter::onStatus);
    m_player = VekMediaSdk::CreateLivePlayer(nullptr, 0, 0, 0, 0);
    if (!m_player) {
        qCWarning(lcQx) << "QxPlayerAdapter: the framework made no player object";
        return;
    }
    m_player->ConfigurePlayer(configuredPlayerValue);
    m_callback = std::make_unique<QxPlayerCallback>(this);
    m_player->SetPlayerCallback(m_callback.get());
}

QxPlayerAdapter::~QxPlayerAdapter()
{
    stop();
    releasePlayerObject();
    if (m_context)
        m_context->releasePlayer(m_index);
}

void QxPlayerAdapter::releasePlayerObject()
{
    if (m_player) {
        m_player->Release();
        m_player = nullptr;
    }
    // The framework calls no callback of a released object.
    m_callback.reset();
}

void QxPlayerAdapter::detachContext()
{
    stop();
    releasePlayerObject();
    m_context = nullptr;
}

QString QxPlayerAdapter::callbackUrl() const
{
    QMutexLocker locker(&m_callbackLock);
    return m_callbackUrl;
}

void QxPlayerAdapter::reportState(const char *state, int code) const
{
    reportPlayState(QLatin1String(state), QLatin1String(engineName), m_streamId, code);
}

void QxPlayerAdapter::setStream(const QString &url, StreamType type)
{
    QX_ENGINE_LOG(
            "QX QxPlayerAdapter::setStream, url=%s, type=%d", utf8(url).constData(), int(type));
    if (url.isEmpty())
        return;
    if (!m_streamId.isEmpty()) {
        const QStringList newParts = url.split(QLatin1Char('?'), Qt::KeepEmptyParts);
        const QStringList oldParts = m_streamId.split(QLatin1Char('?'), Qt::KeepEmptyParts);
        // Another query of the same stream: the stream plays on as it is.
        if (newParts.size() == 2 && oldParts.size() == 2 && newParts.first() == oldParts.first()) {
            qCDebug(lcQx).noquote() << " new stream:" << newParts.first();
            qCDebug(lcQx).noquote() << " old stream:" << oldParts.first();
            return;
        }
        if (url == m_streamId)
            qCInfo(lcQx).noquote() << "QxPlayerAdapter::setStream: line not changed:" + url
                                              + ",streamType=" + QString::number(type);
    }
    m_streamId = url;
    m_streamType = type;
    {
        QMutexLocker locker(&m_callbackLock);
        m_callbackUrl = url;
    }
    if (!isPlaying())
        return;
    qCInfo(lcQx).noquote() << "QxPlayerAdapter::setStream: restart play:" + url
                                      + ",streamType=" + QString::number(type);
    playerStop();
    emit signal_playerStop(this);
    doPlay();
}

void QxPlayerAdapter::applyView(bool log)
{
    if (!m_player)
        return;
    // Seats are ordinary widgets: the framework draws into the widget itself.
    QWidget *view = m_videoFrame.data();
    if (view) {
        const double ratio = getDevicePixelRatio();
        m_player->SetPos(view, 0, 0, int(view->width() * ratio), int(view->height() * ratio));
    } else {
        m_player->SetPos(nullptr, 0, 0, 0, 0);
    }
    if (log)
        QX_ENGINE_LOG("QX set ILivePlayer::SetPos, url=%s", utf8(m_streamId).constData());
}

void QxPlayerAdapter::setVideoFrame(const QFrame *frame)
{
    QX_ENGINE_LOG("QX QxPlayerAdapter::setVideoFrame");
    const QWidget *newFrame = frame;
    if (newFrame == m_videoFrame.data())
        return;
    m_videoFrame = const_cast<QFrame *>(frame);
    applyView(true);
}

void QxPlayerAdapter::resize()
{
    if (m_videoFrame && m_player)
        applyView(false);
}

void QxPlayerAdapter::play()
{
    QX_ENGINE_LOG("QX QxPlayerAdapter::play, url=%s, start=%d",
                  utf8(m_streamId).constData(),
                  int(isPlaying()));
    if (!m_player || m_streamId.isEmpty() || m_playing)
        return;
    m_playing = true;
    doPlay();
}

void QxPlayerAdapter::doPlay()
{
    {
        QMutexLocker locker(&m_callbackLock);
        m_statistics = {};
    }
    m_bufferingTotal = 0;
    m_bufferingTotalAtRead = 0;
    qCDebug(lcQx).noquote() << "QxPlayerAdapter::doPlay:" + m_streamId;
    if (m_player) {
        m_player->SetPullUrl(utf8(m_streamId).constData());
        QX_ENGINE_LOG("QX set ILivePlayer::SetPullUrl, url=%s", utf8(m_streamId).constData());
        playerPlay();
    }
    reportState("start");
    emit signal_playerStart(this);
}

void QxPlayerAdapter::playerStop()
{
    if (!m_player)
        return;
    m_player->Stop();
    QX_ENGINE_LOG("QX set ILivePlayer::Stop, url=%s", utf8(m_streamId).constData());
}

void QxPlayerAdapter::playerPlay()
{
    if (!m_player)
        return;
    m_player->Play();
    QX_ENGINE_LOG("QX set ILivePlayer::Play, url=%s", utf8(m_streamId).constData());
}

void QxPlayerAdapter::stop()
{
    if (m_player && m_playing)
        playerStop();
    m_playing = false;
    reportState("stop");
    emit signal_playerStop(this);
}

bool QxPlayerAdapter::isPlaying()
{
    return m_player && m_playing;
}

void QxPlayerAdapter::controlPlay(StreamType type)
{
    m_playControlMask = type;
    bool playAudio = true;
    bool playVideo = true;
    // The picture plays whatever the mask says: only the sound follows it.
    evaluatePlayingStream(playAudio, playVideo);
    if (!m_player)
        return;
    m_player->MuteStreamAudio(!playAudio);
    QX_ENGINE_LOG("QX set ILivePlayer::MuteStreamAudio, url=%s, mute=%d",
                  utf8(m_streamId).constData(),
                  int(!playAudio));
}

void QxPlayerAdapter::setFillMode(const FillMode &mode)
{
    if (!m_player)
        return;
    if (mode == FillMode_Fill)
        m_player->SetFillMode(1);
    else if (mode == FillMode_Fit)
        m_player->SetFillMode(0);
}

void QxPlayerAdapter::setVolume(int volume)
{
    qCDebug(lcQx) << "QxPlayerAdapter.setVolume:" << volume;
    if (!m_player)
        return;
    m_player->SetVolume(volume);
    QX_ENGINE_LOG("QX set ILivePlayer::SetVolume, volume=%d, url=%s",
                  volume,
                  utf8(m_streamId).constData());
}

int QxPlayerAdapter::getRealTimeVolume()
{
    if (!isPlaying())
        return 0;
    QMutexLocker locker(&m_callbackLock);
    return m_realTimeVolume;
}

int QxPlayerAdapter::getReceivedBitrate()
{
    VekMediaSdk::PlayMediaStatistics statistics{};
    if (m_player)
        m_player->GetStatistics(&statistics);
    return receivedBitrate(statistics);
}

VekMediaSdk::PlayMediaStatistics QxPlayerAdapter::getPlayMediaStatistics()
{
    VekMediaSdk::PlayMediaStatistics statistics{};
    {
        QMutexLocker locker(&m_callbackLock);
        if (!isPlaying())
            m_statistics = {};
        statistics = m_statistics;
    }
    if (isPlaying() && (statistics.audioFrameRate > 0 || statistics.videoFrameRate > 0))
        onError(ErrorDelivering);
    return statistics;
}

int QxPlayerAdapter::getBufferNullCount()
{
    if (!isPlaying()) {
        m_bufferingTotal = 0;
        m_bufferingTotalAtRead = 0;
        return 0;
    }
    const qint64 count = m_bufferingTotal - m_bufferingTotalAtRead;
    m_bufferingTotalAtRead = m_bufferingTotal;
    return int(count);
}

void QxPlayerAdapter::storeStatistics(const VekMediaSdk::PlayMediaStatistics &statistics)
{
    QMutexLocker locker(&m_callbackLock);
    std::memcpy(&m_statistics, &statistics, sizeof m_statistics);
}

void QxPlayerAdapter::storeRealTimeVolume(int level)
{
    QMutexLocker locker(&m_callbackLock);
    m_realTimeVolume = level;
}

void QxPlayerAdapter::firstVideoFrameDecoded()
{
    const QString url = callbackUrl();
    QX_ENGINE_LOG("QX QxPlayerAdapter::firstVideoFrameDecoded, url=%s", utf8(url).constData());
    qCDebug(lcQx) << "QxPlayerAdapter::firstVideoFrameDecoded";
    if (!url.isEmpty())
        emit StreamContext::signalObject()->signal_firstVideoFrameDecoded(url);
}

void QxPlayerAdapter::onStatus(const PlayerAdapter *player, int status)
{
    if (player != this)
        return;
    qCDebug(lcQx) << "QxPlayerAdapter::onStatus:" << status;
    switch (status) {
    case StatusPlaying:
        reportState("started");
        return;
    case StatusBufferingEnded:
        reportState("buffered");
        return;
    case StatusBufferingStarted:
        ++m_bufferingTotal;
        reportState("buffering");
        return;
    case StatusEndOfStream:
    case StatusEndOfStreamToo:
        qCDebug(lcQx) << "QxPlayerCallback::OnPlayStatus: endOfStream" << status;
        emit signal_error(ErrorEndOfStream);
        break;
    default:
        break;
    }
    reportState("update", status);
}

void QxPlayerAdapter::onError(int code)
{
    m_lastErrorCode = code;
    StreamContextSignal *signals_ = StreamContext::signalObject();
    if (code == ErrorDelivering) {
        emit signals_->signal_playErrorOfLargeClass(0);
        return;
    }
    qCDebug(lcQx) << "QxPlayerAdapter::onError:" << code;
    emit signal_playerError(this, code, QString());
    switch (code) {
    case ErrorConnectFailed:
    case ErrorDisconnected:
        emit signals_->signal_playErrorOfLargeClass(1);
        break;
    case ErrorStreamNotFound:
        emit signals_->signal_playErrorOfLargeClass(3);
        break;
    case ErrorEndOfStream:
        emit signals_->signal_playErrorOfLargeClass(2);
        break;
    default:
        if (isPlaying())
            QTimer::singleShot(retryDelayMs, this, &QxPlayerAdapter::retryPlay);
        break;
    }
    reportState("error");
}

void QxPlayerAdapter::retryPlay()
{
    if (!isPlaying())
        return;
    qCDebug(lcQx) << "QxPlayerAdapter::retryPlay";
    playerStop();
    emit signal_playerStop(this);
    playerPlay();
    emit signal_playerStart(this);
}
