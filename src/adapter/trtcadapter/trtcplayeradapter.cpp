#include "trtcplayeradapter.h"

#include "report/reportmanager/reportstateholders.h"
#include "trtcenginelog.h"
#include "trtcstreamcontext.h"

#include <QFrame>

namespace {

constexpr const char *trtcPlayerAdapterEngineName = "trtc";

QByteArray trtcPlayerAdapterUtf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

TRtcPlayerAdapter::TRtcPlayerAdapter(TRtcStreamContext *context)
    : m_context(context)
{}

TRtcPlayerAdapter::~TRtcPlayerAdapter()
{
    stop();
    if (m_context)
        m_context->removePlayer(this);
}

bool TRtcPlayerAdapter::isSubStream(const QString &streamId)
{
    const int number = numberOf(streamId);
    return number > 0 && (number & StreamType_Screen) && !isMix(streamId);
}

bool TRtcPlayerAdapter::isMix(const QString &streamId)
{
    const QString number = streamId.section(QLatin1Char('_'), -1);
    return streamId.contains(QLatin1Char('_'))
           && (number == QLatin1String("7") || number == QLatin1String("5"));
}

QString TRtcPlayerAdapter::userOf(const QString &streamId)
{
    return streamId.section(QLatin1Char('_'), 0, isMix(streamId) ? -2 : 0);
}

int TRtcPlayerAdapter::numberOf(const QString &streamId)
{
    if (!streamId.contains(QLatin1Char('_')))
        return -1;
    const int part = isMix(streamId) ? -1 : 1;
    bool ok = false;
    const int number = streamId.section(QLatin1Char('_'), part, part).toInt(&ok);
    return ok ? number : -1;
}

trtc::ITRTCCloud *TRtcPlayerAdapter::kit() const
{
    return m_context ? m_context->trtcEngine() : nullptr;
}

trtc::TRTCVideoStreamType TRtcPlayerAdapter::kitStreamType() const
{
    return (m_streamType & StreamType_Screen) && !isMix(m_streamId) ? trtc::TRTCVideoStreamTypeSub
                                                                    : trtc::TRTCVideoStreamTypeBig;
}

trtc::TXView TRtcPlayerAdapter::nativeView() const
{
    // Canvases stay ordinary widgets: the kit's view is the frame itself.
    return m_videoFrame ? static_cast<trtc::TXView>(m_videoFrame.data()) : nullptr;
}

void TRtcPlayerAdapter::reportState(const char *state) const
{
    reportPlayState(
            QLatin1String(state), QLatin1String(trtcPlayerAdapterEngineName), m_streamId, 0);
}

void TRtcPlayerAdapter::setStream(const QString &url, StreamType type)
{
    TRTC_ENGINE_LOG("TRTC TRtcPlayerAdapter::setStream, m_streamId=%s, streamUrl=%s, streamType=%d",
                    trtcPlayerAdapterUtf8(m_userId).constData(),
                    trtcPlayerAdapterUtf8(url).constData(),
                    int(type));
    // A new type alone is not taken: the stream stays what it was.
    if (url == m_streamId)
        return;
    if (m_context)
        m_context->removePlayer(this);
    m_streamId = url;
    m_streamType = type;
    if (!url.isEmpty() && m_context)
        m_context->addPlayer(this);
}

void TRtcPlayerAdapter::setVideoFrame(const QFrame *frame)
{
    const QWidget *newFrame = frame;
    TRTC_ENGINE_LOG("TRTC TRtcPlayerAdapter::setVideoFrame, m_streamId=%s, (videoFrame == "
                    "this->videoFrame)=%d, streamType=%d, playingStreamType=%d,hWnd=%p, "
                    "width=%d, height=%d, m_available=%d",
                    trtcPlayerAdapterUtf8(m_userId).constData(),
                    int(newFrame == m_videoFrame.data()),
                    m_streamType,
                    m_playControlMask,
                    nativeView(),
                    frame ? frame->width() : 0,
                    frame ? frame->height() : 0,
                    m_available);
    if (newFrame == m_videoFrame.data())
        return;
    m_videoFrame = const_cast<QFrame *>(frame);
    if (m_userId.isEmpty() || m_stopped || m_available != 1)
        return;
    if (trtc::ITRTCCloud *engine = kit()) {
        engine->updateRemoteView(
                trtcPlayerAdapterUtf8(m_userId).constData(), kitStreamType(), nativeView());
        TRTC_ENGINE_LOG("TRTC set updateRemoteView, userid=%s, type=%d ,hWnd=%p",
                        trtcPlayerAdapterUtf8(m_userId).constData(),
                        int(kitStreamType()),
                        nativeView());
    }
}

void TRtcPlayerAdapter::play()
{
    TRTC_ENGINE_LOG("TRTC TRtcPlayerAdapter::play, m_streamId=%s, stopped=%d, m_available=%d",
                    trtcPlayerAdapterUtf8(m_userId).constData(),
                    int(m_stopped),
                    m_available);
    if (!m_stopped)
        return;
    m_stopped = false;
    if (!m_userId.isEmpty() && m_available == 1)
        render(m_userId, true);
}

void TRtcPlayerAdapter::stop()
{
    TRTC_ENGINE_LOG("TRTC TRtcPlayerAdapter::stop, m_streamId=%s, stopped=%d, m_available=%d",
                    trtcPlayerAdapterUtf8(m_userId).constData(),
                    int(m_stopped),
                    m_available);
    const bool wasPlaying = !m_stopped;
    m_stopped = true;
    // A stopped seat must not keep showing the user: the kit's view goes
    // with the play.
    if (wasPlaying && !m_userId.isEmpty())
        render(m_userId, m_available == 1);
}

void TRtcPlayerAdapter::pause(bool)
{
    if (!m_stopped)
        m_paused = true;
}

void TRtcPlayerAdapter::render(const QString &uid, bool available)
{
    TRTC_ENGINE_LOG("TRTC TRtcPlayerAdapter::render, m_streamId=%s, uid=%s, m_available=%d, "
                    "available=%d, streamType=%d, playingStreamType=%d",
                    trtcPlayerAdapterUtf8(m_userId).constData(),
                    trtcPlayerAdapterUtf8(uid).constData(),
                    m_available,
                    int(available),
                    m_streamType,
                    m_playControlMask);
    m_userId = uid;
    m_available = available ? 1 : 0;
    trtc::ITRTCCloud *engine = kit();
    const QByteArray user = trtcPlayerAdapterUtf8(uid);
    if (engine) {
        engine->stopRemoteView(user.constData(), kitStreamType());
        TRTC_ENGINE_LOG("TRTC set stopRemoteView, userid=%s, type=%d",
                        user.constData(),
                        int(kitStreamType()));
    }
    if (m_stopped || m_available == 0 || !engine) {
        reportState("stop");
        return;
    }
    const trtc::TRTCRenderParams params{trtc::TRTCVideoRotation0,
                                        kitStreamType() == trtc::TRTCVideoStreamTypeSub
                                                ? trtc::TRTCVideoFillMode_Fit
                                                : trtc::TRTCVideoFillMode_Fill,
                                        trtc::TRTCVideoMirrorType_Disable};
    engine->setRemoteRenderParams(user.constData(), kitStreamType(), params);
    engine->startRemoteView(user.constData(), kitStreamType(), nativeView());
    controlPlay(StreamType(m_playControlMask));
    reportState("start");
}

void TRtcPlayerAdapter::controlPlay(StreamType type)
{
    TRTC_ENGINE_LOG("TRTC TRtcPlayerAdapter::controlPlay, m_streamId=%s, type=%d, streamType=%d, "
                    "playingStreamType=%d",
                    trtcPlayerAdapterUtf8(m_userId).constData(),
                    int(type),
                    m_streamType,
                    m_playControlMask);
    m_playControlMask = type;
    trtc::ITRTCCloud *engine = kit();
    if (m_userId.isEmpty() || !engine)
        return;
    bool audio = true;
    bool video = true;
    evaluatePlayingStream(audio, video);
    const QByteArray user = trtcPlayerAdapterUtf8(m_userId);
    engine->muteRemoteAudio(user.constData(), !audio);
    TRTC_ENGINE_LOG("TRTC set muteRemoteAudio, userid=%s, mute=%d", user.constData(), int(!audio));
    engine->muteRemoteVideoStream(user.constData(), !video);
    TRTC_ENGINE_LOG(
            "TRTC set muteRemoteVideoStream, userid=%s, mute=%d", user.constData(), int(!video));
}
