#include "qxscreencaptureadapter.h"

QxScreenCaptureAdapter::QxScreenCaptureAdapter(QxStreamContext *context)
    : QxCaptureAdapter(context)
{}
