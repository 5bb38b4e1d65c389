#pragma once

#include "qxcaptureadapter.h"

/*
 * Publishes the camera and the microphone on the maker's engine, with the
 * framework's local preview in a seat's frame (or a device test's frame for
 * a while). The camera may change while publishing. Owned by the stream
 * context; GUI thread only.
 */
class QxCameraCaptureAdapter : public QxCaptureAdapter, public ICameraCapture
{
    Q_OBJECT

public:
    explicit QxCameraCaptureAdapter(QxStreamContext *context);
    ~QxCameraCaptureAdapter() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId) override;
    void start() override;
    void reset() override;
    void startPublish() override;
    void updateMediaCapture() override;
    void setPreviewFrame(QFrame *frame) override;
    void restartCamera() override;
    // The framework has no beauty effect.
    void setBeautifulEffectParams(const QString &) override {}

    // The size the camera is captured at: the capture resolution when both
    // its sides are set, else twice the encoded size.
    QSize cameraCaptureSize() const;

private:
    // The preview frame as the framework's view; null without a frame.
    void *previewView() const;
    void selectCamera();
};
