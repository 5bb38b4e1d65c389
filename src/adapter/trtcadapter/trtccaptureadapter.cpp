#include "trtccaptureadapter.h"

#include "adapter/classmediaaccess.h"
#include "adapter/imsession/streamsession.h"
#include "report/reportmanager/reportstateholders.h"
#include "trtcstreamcontext.h"

namespace {

constexpr const char *trtcCaptureAdapterEngineName = "trtc";

struct ResolutionLimit
{
    int width;
    int height;
    trtc::TRTCVideoResolution code;
};

// The first row whose limits hold the size; the fallback after them.
constexpr ResolutionLimit fourByThree[] = {
        {160, 120, trtc::TRTCVideoResolution_160_120},
        {240, 180, trtc::TRTCVideoResolution_240_180},
        {280, 210, trtc::TRTCVideoResolution_280_210},
        {320, 240, trtc::TRTCVideoResolution_320_240},
        {400, 300, trtc::TRTCVideoResolution_400_300},
        {480, 360, trtc::TRTCVideoResolution_480_360},
        {640, 480, trtc::TRTCVideoResolution_640_480},
};
constexpr trtc::TRTCVideoResolution fourByThreeFallback = trtc::TRTCVideoResolution_960_720;

constexpr ResolutionLimit sixteenByNine[] = {
        {160, 90, trtc::TRTCVideoResolution_160_90},
        {256, 144, trtc::TRTCVideoResolution_256_144},
        {320, 180, trtc::TRTCVideoResolution_320_180},
        {480, 270, trtc::TRTCVideoResolution_480_270},
        {640, 360, trtc::TRTCVideoResolution_640_360},
        {960, 540, trtc::TRTCVideoResolution_960_540},
        {1280, 720, trtc::TRTCVideoResolution_1280_720},
        {1920, 1080, trtc::TRTCVideoResolution_1920_1080},
};
// Larger than 1920x1080 is sent at 1280x720.
constexpr trtc::TRTCVideoResolution sixteenByNineFallback = trtc::TRTCVideoResolution_1280_720;

template<size_t N>
trtc::TRTCVideoResolution firstFitting(const ResolutionLimit (&rows)[N],
                                       trtc::TRTCVideoResolution fallback,
                                       const QSize &size)
{
    for (const ResolutionLimit &row : rows) {
        if (row.width >= size.width() && row.height >= size.height())
            return row.code;
    }
    return fallback;
}

} // namespace

TRtcCaptureAdapter::TRtcCaptureAdapter(TRtcStreamContext *context)
    : m_context(context)
{
    StreamSession *session = StreamContext::streamSession;
    if (!session)
        return;
    m_sendStreamEnabled = session->isSendEnabled();
    connect(session,
            SIGNAL(signal_enableSendStream(bool)),
            this,
            SLOT(enableSendStream(bool)),
            Qt::AutoConnection);
}

TRtcCaptureAdapter::~TRtcCaptureAdapter()
{
    if (m_context)
        m_context->releaseCapturer(this);
}

trtc::ITRTCCloud *TRtcCaptureAdapter::kit() const
{
    return m_context ? m_context->trtcEngine() : nullptr;
}

trtc::ITRTCCloud *TRtcCaptureAdapter::storeSendSwitch(bool enable)
{
    if (enable == m_sendStreamEnabled)
        return nullptr;
    m_sendStreamEnabled = enable;
    return m_stopped ? nullptr : kit();
}

void TRtcCaptureAdapter::takeSnapShot()
{
    if (m_context)
        m_context->takeSnapShot();
}

void TRtcCaptureAdapter::reset()
{
    if (!isStoped())
        return;
    CaptureAdapter::reset();
    m_sendStreamEnabled = false;
}

QString TRtcCaptureAdapter::getPublishUrl() const
{
    if (inherits("TRtcCameraCaptureAdapter"))
        return classmedia::cameraPublishUrl();
    if (inherits("TRtcScreenCaptureAdapter"))
        return classmedia::screenPublishUrl();
    return QString();
}

QSize TRtcCaptureAdapter::normalizeEncodedResolution(const QSize &size) const
{
    const int encodedHeight = m_encodedResolution.height();
    int width = size.width();
    int height = size.height();
    if (encodedHeight > 0 && float(height) > 1.1f * float(encodedHeight)) {
        width = int(float(encodedHeight) / float(qMax(height, 1)) * float(width));
        height = encodedHeight;
    }
    // Even sides, rounded toward zero.
    return QSize(width - width % 2, height - height % 2);
}

trtc::TRTCVideoResolution TRtcCaptureAdapter::getTRTCVideoResolution(const QSize &size,
                                                                     bool fourByThreeFamily) const
{
    const QSize normalized = normalizeEncodedResolution(size);
    return fourByThreeFamily ? firstFitting(fourByThree, fourByThreeFallback, normalized)
                             : firstFitting(sixteenByNine, sixteenByNineFallback, normalized);
}

void TRtcCaptureAdapter::reportPublish(bool started) const
{
    reportPublishState(started, QLatin1String(trtcCaptureAdapterEngineName), getPublishUrl());
}
