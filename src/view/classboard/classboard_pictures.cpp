// Pictures that come into the class through the board: a region screenshot
// for the chat or the whiteboard, a picture uploaded from a phone through a
// QR-code page, and the photo answer of an exercise, for which the own
// camera takes the picture as the exercise window shows it.
#include "view/classboard/classboard.h"

#include "adapter/captureadapter.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "model/runtimestate.h"
#include "view/classboard/classboard_p.h"
#include "view/qrcodeupload/qrcodedisplaydialog.h"
#include "view/snapshootview/takesnapshootview.h"

void ClassBoard::slot_takeSnapShoot(const QString &source)
{
    if (!m_takeSnapshootView)
        m_takeSnapshootView = new TakeSnapshootView(this);
    m_takeSnapshootView->takeSnapImage(source);
}

void ClassBoard::slot_scanUpload(const QString &provider)
{
    const ClientContext *context = ClientContext::clientContext;
    const RunTimeState *state = context ? context->runTimeState.get() : nullptr;
    // The upload arrives as a channel message: without the channel it would
    // never be heard.
    if (!state || !state->isMsgChannelConnect()) {
        qCInfo(lcClassBoard).noquote()
                << "ClassBoard::slot_scanUpload: the message channel is not connected:" << provider;
        return;
    }
    if (m_qrCodeDialog)
        m_qrCodeDialog->closeFrame();
    m_qrCodeDialog = new QRCodeDisplayDialog(getToolParentWidget());
    m_qrCodeDialog->loadPage(provider);
}

void ClassBoard::slot_primaryCameraResolution(int width, int height)
{
    qCInfo(lcClassBoard) << "ClassBoard::slot_primaryCameraResolution:" << width << height;
    if (width == 0 && height == 0) {
        restoreOwnCameraSettings();
        return;
    }
    if (width == 0 || height == 0) {
        qCWarning(lcClassBoard) << "ClassBoard::slot_primaryCameraResolution: no size, ignored";
        return;
    }
    // The photo shows the written answer as the exercise window frames it,
    // unretouched and upright.
    StreamContext::setFixedCaptureResolution(width, height);
    StreamContext::setBeauty(false);
    StreamContext::setVideoRotation(StreamContext::VideoRotation_None);
    StreamContext::applyMirrorSetting();
}

void ClassBoard::restoreOwnCameraSettings()
{
    const auto *camera = dynamic_cast<const ICameraCapture *>(m_cameraCapture.data());
    const QSize own = camera ? camera->captureResolution() : QSize(0, 0);
    StreamContext::setFixedCaptureResolution(own.width(), own.height());
    if (!m_classController)
        return;
    StreamContext::setBeauty(m_classController->getBeauty());
    StreamContext::setVideoRotation(
            StreamContext::VideoRotation(m_classController->getVideorRotation()));
}
