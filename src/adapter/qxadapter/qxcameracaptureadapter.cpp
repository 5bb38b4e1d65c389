#include "qxcameracaptureadapter.h"

QxCameraCaptureAdapter::QxCameraCaptureAdapter(QxStreamContext *context)
    : QxCaptureAdapter(context)
{}
