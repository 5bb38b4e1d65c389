#pragma once

#include "qxcaptureadapter.h"

/*
 * The maker engine's camera publisher. Not built yet: it starts nothing.
 */
class QxCameraCaptureAdapter : public QxCaptureAdapter, public ICameraCapture
{
    Q_OBJECT

public:
    explicit QxCameraCaptureAdapter(QxStreamContext *context);

    void start() override {}
    void restartCamera() override {}
};
