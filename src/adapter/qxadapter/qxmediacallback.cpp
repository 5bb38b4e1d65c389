#include "qxmediacallback.h"

#include "qxenginelog.h"

#include <libyuv/convert_argb.h>

namespace {

constexpr int formatI420 = 1;

} // namespace

QxMediaCallback::QxMediaCallback(MediaType mediaType, QObject *parent)
    : QObject(parent)
    , m_mediaType(mediaType)
{}

void QxMediaCallback::OnMediaCallBack(MediaFrame frame, void *)
{
    if (!isOutputEnabled() || frame.mediaType != m_mediaType || frame.width <= 0
        || frame.height <= 0)
        return;
    if (!m_firstFrameLogged) {
        m_firstFrameLogged = true;
        qCDebug(lcQx) << "QxMediaCallback::OnMediaCallBack: videoFormat=" << frame.format;
    }
    {
        QMutexLocker locker(&m_mutex);
        if (frame.width != m_width || frame.height != m_height) {
            m_width = frame.width;
            m_height = frame.height;
            m_buffer.assign(size_t(m_width) * size_t(m_height) * 4, 0);
        }
        if (frame.format != formatI420) {
            qCDebug(lcQx) << "QxMediaCallback::OnMediaCallBack: output video format not support";
        } else if (frame.planeY && frame.planeU && frame.planeV) {
            libyuv::I420ToARGB(frame.planeY,
                               frame.strideY,
                               frame.planeU,
                               frame.strideU,
                               frame.planeV,
                               frame.strideV,
                               reinterpret_cast<uint8_t *>(m_buffer.data()),
                               m_width * 4,
                               m_width,
                               m_height);
        }
    }
    emit signal_dataOutput(frame.width, frame.height);
}

void QxMediaCallback::lockData(char **out, int width, int height)
{
    m_mutex.lock();
    if (!m_buffer.empty() && width == m_width && height == m_height)
        *out = m_buffer.data();
}

void QxMediaCallback::unlockData()
{
    m_mutex.unlock();
}
