#include "view/previewframe/videoholder.h"

#include "adapter/captureadapter.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/contextcontrollers.h"
#include "controller/devicecontroller.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "view/classreward/classreward.h"
#include "view/previewframe/previewframe.h"
#include "view/videocanvas/videocanvas.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVideoHolder, "classdesk.view.videoholder")

VideoHolder::VideoHolder()
{
    reset();
    connectSignals();
}

VideoHolder::VideoHolder(
        User *user, VideoSourceType source, QObject *stream, PreviewFrame *seat, StreamType type)
    : m_seat(seat)
    , m_user(user)
    , m_source(source)
    , m_stream(stream)
    , m_streamType(type)
{
    requestRewardCount();
    connectSignals();
}

void VideoHolder::requestRewardCount()
{
    const ClientContext *context = ClientContext::clientContext;
    // The answer comes later, to the seat's name bar.
    if (m_user && context && context->classReward)
        context->classReward->getRewardCount(m_user->id);
}

void VideoHolder::connectSignals()
{
    StreamContextSignal *engine = StreamContext::signalObject();
    connect(engine,
            &StreamContextSignal::signal_streamVolumedChanged,
            this,
            &VideoHolder::slot_streamVolumedChanged);
    connect(engine,
            &StreamContextSignal::signal_remoteStreamQualityChanged,
            this,
            &VideoHolder::slot_streamQualityChanged);
    if (DeviceController *devices = appcontext::deviceController())
        connect(devices,
                &DeviceController::signal_streamDeviceStatusUpdated,
                this,
                &VideoHolder::onStreamDeviceStatusUpdated);
}

void VideoHolder::setVideoSource(VideoSourceType source, QObject *stream)
{
    m_source = source;
    m_stream = stream;
}

void VideoHolder::setStreamType(StreamType type)
{
    m_streamType = type;
    if (!(type & StreamType_Video) && m_seat)
        m_seat->removeVideoDeviceStatusHint();
}

void VideoHolder::setVideoFrame(const PreviewFrame *seat)
{
    if (!seat)
        unbindVideoFrame();
    m_seat = const_cast<PreviewFrame *>(seat);
}

void VideoHolder::unbindVideoFrame()
{
    if (!m_seat)
        return;
    QFrame *canvas = m_seat->getVideoCanvas();
    if (m_source == VideoSourceCapture) {
        auto *camera = dynamic_cast<ICameraCapture *>(m_stream.data());
        if (camera && camera->previewFrame() == canvas)
            camera->setPreviewFrame(nullptr);
    } else if (m_source == VideoSourcePlayer) {
        auto *player = qobject_cast<PlayerAdapter *>(m_stream.data());
        if (player && player->videoFrame() == canvas)
            player->setVideoFrame(nullptr);
    }
}

void VideoHolder::reset()
{
    unbindVideoFrame();
    if (m_seat)
        m_seat->reset();
    m_seat = nullptr;
    m_user = nullptr;
    m_stream = nullptr;
    m_source = VideoSourceNone;
    m_streamType = StreamType_None;
    m_rendered = false;
    Q_EMIT signal_reseted();
}

void VideoHolder::render()
{
    if (m_seat) {
        m_seat->resize();
        // Whatever picture the seat painted before goes.
        m_seat->showImage(nullptr, 0, 0, 0, 0);
    }
    if (m_source == VideoSourceCaptureImage) {
        // The engines take snapshots asynchronously: the picture arrives
        // through StreamContextSignal::signal_snapshot, none is returned.
        auto *capture = qobject_cast<CaptureAdapter *>(m_stream.data());
        if (capture && (m_streamType & (StreamType_Screen | StreamType_Video)))
            capture->takeSnapShot();
    } else if (m_source == VideoSourcePlayer) {
        if (auto *player = qobject_cast<PlayerAdapter *>(m_stream.data())) {
            if (m_seat) {
                player->setVideoFrame(m_seat->getVideoCanvas());
                player->resize();
            }
            // Without a seat the sound plays all the same.
            player->play();
        }
    }
    m_rendered = true;
    // The seat starts with the devices as they are now.
    DeviceController *devices = appcontext::deviceController();
    if (m_user && devices) {
        const QString id = m_user->id;
        const StreamDeviceStatus microphone = devices->getMicrophoneStatus(id);
        const StreamDeviceStatus camera = devices->getCameraStatus(id);
        onStreamDeviceStatusUpdated(id, StreamType_Audio, microphone);
        onStreamDeviceStatusUpdated(id, StreamType_Video, camera);
    }
    Q_EMIT signal_rendered();
}

void VideoHolder::doSnapShot()
{
    // Only a camera has a picture to take; players and screens do not.
    if (!(m_streamType & StreamType_Video))
        return;
    if (auto *capture = qobject_cast<CaptureAdapter *>(m_stream.data()))
        capture->takeSnapShot();
}

QString VideoHolder::getPublishUrl() const
{
    const ClassController *controller = appcontext::classController();
    return controller ? controller->getCameraPublishUrl() : QString();
}

StreamDeviceStatus VideoHolder::getVideoStatus() const
{
    const DeviceController *devices = appcontext::deviceController();
    return m_user && devices ? devices->getCameraStatus(m_user->id) : StreamDeviceStatus_None;
}

StreamDeviceStatus VideoHolder::getAudioStatus() const
{
    const DeviceController *devices = appcontext::deviceController();
    return m_user && devices ? devices->getMicrophoneStatus(m_user->id) : StreamDeviceStatus_None;
}

void VideoHolder::onStreamDeviceStatusUpdated(const QString &actorId,
                                              StreamType streamType,
                                              StreamDeviceStatus status)
{
    if (!m_user || m_user->id != actorId)
        return;
    qCDebug(lcVideoHolder).nospace().noquote()
            << "VideoHolder::onStreamDeviceStatusUpdated:" << int(streamType)
            << ", status:" << int(status) << ",actorId:" << actorId;
    // Only the devices of a camera or a player this seat shows, and only
    // the parts of the stream the holder carries.
    const bool shownSource = m_source == VideoSourceCapture || m_source == VideoSourcePlayer;
    if (m_seat && streamType != StreamType_None && shownSource && (streamType & ~m_streamType) == 0)
        setStreamDeviceStatus(streamType, status);
}

void VideoHolder::setStreamDeviceStatus(StreamType type, StreamDeviceStatus status)
{
    if (!m_rendered)
        return;
    ClassController *controller = appcontext::classController();
    if (type == StreamType_Video && m_user && m_seat && controller
        && controller->showCameraClosedHint())
        m_seat->updateVideoDeviceStatusHint(m_source, status, m_user->name);
    Q_EMIT signal_streamDeviceStatusUpdated(type, status);
}

void VideoHolder::slot_streamVolumedChanged(const QMap<QObject *, StreamVolumeLevel> &levels)
{
    if (!m_rendered || !m_stream || !m_user)
        return;
    const auto level = levels.constFind(m_stream.data());
    if (level == levels.cend())
        return;
    if (UserManager *users = UserManager::soleInstance) {
        if (UserState *state = users->getUserState(m_user->id))
            state->setVolumeLevel(level.value());
    }
    Q_EMIT signal_volumeChanged(level.value());
}

void VideoHolder::slot_streamQualityChanged(const QString &streamUrl, StreamQuality quality)
{
    if (!m_rendered || m_source != VideoSourcePlayer)
        return;
    const auto *player = qobject_cast<const PlayerAdapter *>(m_stream.data());
    if (player && player->streamId() == streamUrl)
        Q_EMIT signal_streamQualityChanged(quality);
}

PreviewVideoHolder::PreviewVideoHolder(User *user,
                                       VideoSourceType source,
                                       QObject *stream,
                                       PreviewFrame *seat,
                                       StreamType type,
                                       bool fixedSeat)
    : VideoHolder(user, source, stream, seat, type)
    , m_fixedSeat(fixedSeat)
{
    // Only the teacher grants streams.
    if (appcontext::currentUserIsTeacher())
        connect(NotificationCenter::instance(),
                &NotificationCenter::signal_userStreamAuthorizationAccept,
                this,
                &PreviewVideoHolder::onStreamAuthorizationAccept);
}

void PreviewVideoHolder::setVideoFrame(const PreviewFrame *seat)
{
    VideoHolder::setVideoFrame(seat);
    if (!seat)
        return;
    auto *shown = const_cast<PreviewFrame *>(seat);
    shown->updatePreviewHolder(this);
    shown->updateStreamAuthorizeState(m_authorizeState);
}

void PreviewVideoHolder::detachFromFixedSeat(bool detach)
{
    if (!m_fixedSeat || detach == m_detachedFromFixedSeat)
        return;
    m_detachedFromFixedSeat = detach;
    if (detach && getVideoFrame())
        getVideoFrame()->updateStreamAuthorizeState(StreamAuthorizeState_None);
}

StreamAuthorizeState PreviewVideoHolder::shownAuthorizeState() const
{
    return m_detachedFromFixedSeat ? StreamAuthorizeState_None : m_authorizeState;
}

void PreviewVideoHolder::onStreamAuthorizationAccept(const QString &userId, StreamType streamType)
{
    const QString holderUserId = getUser() ? getUser()->id : QString();
    if (holderUserId != userId)
        return;
    StreamAuthorizeState state = m_authorizeState;
    switch (int(streamType)) {
    case StreamType_Video | StreamType_Audio:
        state = StreamAuthorizeState_CameraAndMicrophone;
        break;
    case StreamType_Audio:
        state = StreamAuthorizeState_Microphone;
        break;
    case StreamType_None:
        state = StreamAuthorizeState_None;
        break;
    default: // any other grant leaves the state as it is
        break;
    }
    setStreamAuthorizeState(state);
}

void PreviewVideoHolder::setStreamAuthorizeState(StreamAuthorizeState state)
{
    if (state != m_authorizeState) {
        m_authorizeState = state;
        Q_EMIT signal_streamAuthorizeStateChanged(this);
    }
    if (PreviewFrame *seat = getVideoFrame())
        seat->updateStreamAuthorizeState(shownAuthorizeState());
}
