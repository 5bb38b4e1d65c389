#include "zegocameracaptureadapter.h"

#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegocanvas.h"
#include "adapter/zegoadapter/zegoenginelog.h"
#include "adapter/zegoadapter/zegokiterrors.h"

#include <zegoavapi.h>

namespace {

void detachPreview()
{
    ZEGO::AV::SetPreviewView(nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetPreviewView, view=null");
}

} // namespace

ZegoCameraCaptureAdapter::ZegoCameraCaptureAdapter(ZegoStreamContext *context)
    : ZegoCaptureAdapter(context)
{}

ZegoCameraCaptureAdapter::~ZegoCameraCaptureAdapter() = default;

void ZegoCameraCaptureAdapter::setPreviewFrame(QFrame *frame)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoCameraCaptureAdapter::setPreviewFrame, stopped=%d, frame=%p",
                    int(isStoped()),
                    static_cast<void *>(frame));
    // While the device test has the preview, this frame gets it when the test
    // ends.
    if (!replacePreviewFrame(frame, this))
        return;
    if (!frame) {
        detachPreview();
        return;
    }
    if (!zegocanvas::hasPainted(frame)) {
        qCInfo(lcZego) << "ZegoCameraCaptureAdapter::setPreviewFrame: vido canvas is not "
                          "painted, delay SetPreivewView";
        detachPreview();
        frame->installEventFilter(this);
        return;
    }
    setRenderFrame(frame);
}

void ZegoCameraCaptureAdapter::setRenderFrame(QFrame *frame)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoCameraCaptureAdapter::setRenderFrame, frame=%p",
                    static_cast<void *>(frame));
    StreamContext::setLocalVideoRenderMode(
            StreamContext::VideoRenderMode(StreamContext::getLocalVideoRenderMode()));
    detachPreview();
    if (!frame)
        return;
    ZEGO::AV::SetPreviewView(zegocanvas::kitView(frame), ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetPreviewView, frame=%p", static_cast<void *>(frame));
}

bool ZegoCameraCaptureAdapter::eventFilter(QObject *watched, QEvent *event)
{
    // Only the events that can change a canvas reach the frame's guarded
    // pointer: a frame being destroyed still sends others (its hide), and the
    // pointer's downcast of it is then undefined.
    const QEvent::Type type = event->type();
    const bool canChange = type == QEvent::WinIdChange || type == QEvent::DynamicPropertyChange;
    switch (canChange ? zegocanvas::changeOf(m_previewFrame, watched, event)
                      : zegocanvas::Change::None) {
    case zegocanvas::Change::Painted:
        ZEGO_ENGINE_LOG("ZEGO ZegoCameraCaptureAdapter::eventFilter, video canvas is painted, "
                        "call SetPreviewView");
        setRenderFrame(m_previewFrame);
        return true;
    case zegocanvas::Change::Recreated:
        ZEGO_ENGINE_LOG("ZEGO ZegoCameraCaptureAdapter::eventFilter, video canvas winId changed");
        setRenderFrame(m_previewFrame);
        break;
    case zegocanvas::Change::None:
        break;
    }
    return ZegoCaptureAdapter::eventFilter(watched, event);
}

void ZegoCameraCaptureAdapter::reset()
{
    ZegoCaptureAdapter::reset();
    if (isStoped())
        releasePreviewFrames();
}

void ZegoCameraCaptureAdapter::restartCamera()
{
    if (isStoped() || !m_previewEnabled || !m_videoEnabled || m_videoDeviceId.isEmpty())
        return;
    ZEGO_ENGINE_LOG("ZEGO ZegoCameraCaptureAdapter::restartCamera");
    ZEGO::AV::StopPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StopPreview");
    ZEGO::AV::EnableCamera(false, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnableCamera, enable=false");
    ZEGO::AV::StartPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StartPreview");
    ZEGO::AV::EnableCamera(true, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnableCamera, enable=true");
}

void ZegoCameraCaptureAdapter::onCaptureStop()
{
    updatePaintAttribute(false);
}
