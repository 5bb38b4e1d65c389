#pragma once

#include "adapter/zegoadapter/zegocaptureadapter.h"

/*
 * The local camera and microphone on the kit's main publish channel, with the
 * seat frame that shows the preview. The kit gets a frame only once it has
 * painted (a seat canvas says so with its "painted" property), and again
 * whenever the frame's window is re-created. GUI thread only.
 */
class ZegoCameraCaptureAdapter : public ZegoCaptureAdapter, public ICameraCapture
{
    Q_OBJECT

public:
    explicit ZegoCameraCaptureAdapter(ZegoStreamContext *context);
    ~ZegoCameraCaptureAdapter() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void reset() override;
    void setPreviewFrame(QFrame *frame) override;
    void restartCamera() override;

public slots:
    void onCaptureStop();

private:
    // Hands the frame (or none) to the kit as the preview view.
    void setRenderFrame(QFrame *frame);
};
