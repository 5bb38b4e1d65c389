#include "view/previewframe/videoholder.h"

#include "adapter/captureadapter.h"
#include "model/user.h"
#include "view/previewframe/previewframe.h"
#include "view/videocanvas/videocanvas.h"

VideoHolder::VideoHolder() = default;

VideoHolder::VideoHolder(
        User *user, VideoSourceType source, QObject *stream, PreviewFrame *seat, StreamType type)
    : m_user(user)
    , m_source(source)
    , m_stream(stream)
    , m_seat(seat)
    , m_streamType(type)
{}

void VideoHolder::setVideoSource(VideoSourceType source, QObject *stream)
{
    m_source = source;
    m_stream = stream;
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
    setVideoFrame(nullptr);
    m_rendered = false;
    Q_EMIT signal_reseted();
}

void VideoHolder::doSnapShot()
{
    // Only a camera has a picture to take; players and screens do not.
    if (!(m_streamType & StreamType_Video))
        return;
    if (auto *capture = qobject_cast<CaptureAdapter *>(m_stream.data()))
        capture->takeSnapShot();
}

void VideoHolder::render()
{
    if (m_source == VideoSourcePlayer) {
        if (auto *player = qobject_cast<PlayerAdapter *>(m_stream.data())) {
            if (m_seat) {
                player->setVideoFrame(m_seat->getVideoCanvas());
                player->resize();
            }
            player->play();
        }
    }
    m_rendered = true;
    Q_EMIT signal_rendered();
}

PreviewVideoHolder::PreviewVideoHolder(User *user,
                                       VideoSourceType source,
                                       QObject *stream,
                                       PreviewFrame *seat,
                                       StreamType type,
                                       bool fixedSeat)
    : VideoHolder(user, source, stream, seat, type)
    , m_fixedSeat(fixedSeat)
{}

void PreviewVideoHolder::setVideoFrame(const PreviewFrame *seat)
{
    VideoHolder::setVideoFrame(seat);
    if (seat)
        const_cast<PreviewFrame *>(seat)->updatePreviewHolder(this);
}
