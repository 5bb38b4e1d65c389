#include "qxcaptureadapter.h"

#include "qxstreamcontext.h"

QxCaptureAdapter::QxCaptureAdapter(QxStreamContext *context)
    : m_context(context)
{}

QxCaptureAdapter::~QxCaptureAdapter()
{
    if (m_context)
        m_context->releaseCapture(this);
}
