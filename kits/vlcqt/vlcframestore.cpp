#include "vlcframestore.h"

#include <QMutexLocker>

#include <vlc/vlc.h>

#include <algorithm>
#include <cstring>

namespace {

// libVLC's converters write whole blocks: pad lines and rows as its own
// buffers are.
unsigned alignUp(unsigned value, unsigned alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Latest, shown and being written, and one to spare for a decoder ahead.
const size_t kBuffersPerSize = 4;

} // namespace

VlcFrameStore::VlcFrameStore(Notify pictureReady)
    : m_pictureReady(std::move(pictureReady))
{}

void VlcFrameStore::attach(libvlc_media_player_t *player)
{
    libvlc_video_set_callbacks(player, lock, nullptr, display, this);
    libvlc_video_set_format_callbacks(player, setup, cleanup);
}

unsigned VlcFrameStore::setup(void **opaque,
                              char *chroma,
                              unsigned *width,
                              unsigned *height,
                              unsigned *pitches,
                              unsigned *lines)
{
    auto *store = static_cast<VlcFrameStore *>(*opaque);
    // 32 bits a pixel, blue first in memory: QImage::Format_RGB32.
    std::memcpy(chroma, "RV32", 4);
    pitches[0] = alignUp(*width * 4, 32);
    lines[0] = alignUp(*height, 16);
    QMutexLocker locker(&store->m_mutex);
    store->m_width = int(*width);
    store->m_height = int(*height);
    store->m_bytesPerLine = int(pitches[0]);
    store->m_lines = int(lines[0]);
    store->m_buffers.clear();
    store->m_writing.clear();
    store->m_latest.reset();
    return 1;
}

void VlcFrameStore::cleanup(void *opaque)
{
    auto *store = static_cast<VlcFrameStore *>(opaque);
    QMutexLocker locker(&store->m_mutex);
    store->m_buffers.clear();
    store->m_writing.clear();
    store->m_latest.reset();
}

void *VlcFrameStore::lock(void *opaque, void **planes)
{
    auto *store = static_cast<VlcFrameStore *>(opaque);
    QMutexLocker locker(&store->m_mutex);
    BufferPtr buffer = store->freeBuffer();
    store->m_writing.push_back(buffer);
    planes[0] = buffer->pixels.data();
    return buffer.get();
}

void VlcFrameStore::display(void *opaque, void *picture)
{
    auto *store = static_cast<VlcFrameStore *>(opaque);
    {
        QMutexLocker locker(&store->m_mutex);
        auto written = std::find_if(
                store->m_writing.begin(),
                store->m_writing.end(),
                [picture](const BufferPtr &buffer) { return buffer.get() == picture; });
        if (written == store->m_writing.end())
            return;
        store->m_latest = *written;
        store->m_writing.erase(written);
        if (store->m_notified)
            return;
        store->m_notified = true;
    }
    store->m_pictureReady();
}

// Under m_mutex.
VlcFrameStore::BufferPtr VlcFrameStore::freeBuffer()
{
    for (const BufferPtr &buffer : m_buffers) {
        const bool busy
                = buffer == m_latest || buffer == m_shown
                  || std::find(m_writing.begin(), m_writing.end(), buffer) != m_writing.end();
        if (!busy)
            return buffer;
    }
    auto buffer = std::make_shared<Buffer>();
    buffer->width = m_width;
    buffer->height = m_height;
    buffer->bytesPerLine = m_bytesPerLine;
    buffer->pixels.resize(size_t(m_bytesPerLine) * size_t(m_lines));
    // A decoder running far ahead gets buffers of its own, not kept after.
    if (m_buffers.size() < kBuffersPerSize)
        m_buffers.push_back(buffer);
    return buffer;
}

QImage VlcFrameStore::takeLatest()
{
    QMutexLocker locker(&m_mutex);
    m_notified = false;
    if (m_latest)
        m_shown = std::exchange(m_latest, nullptr);
    return imageOf(m_shown);
}

void VlcFrameStore::reset()
{
    QMutexLocker locker(&m_mutex);
    m_latest.reset();
    m_shown.reset();
    m_notified = false;
}

QImage VlcFrameStore::imageOf(const BufferPtr &buffer)
{
    if (!buffer)
        return {};
    return QImage(static_cast<const uchar *>(buffer->pixels.data()),
                  buffer->width,
                  buffer->height,
                  buffer->bytesPerLine,
                  QImage::Format_RGB32);
}
