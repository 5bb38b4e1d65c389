#pragma once

#include <QImage>
#include <QMutex>

#include <functional>
#include <memory>
#include <vector>

struct libvlc_media_player_t;

/*
 * The pictures of one player's video output, decoded by libVLC into buffers
 * of ours (its memory output) and shown on the GUI thread without a copy.
 *
 * Each buffer is in one hand at a time: libVLC writes into a free one, a
 * finished picture becomes the latest, and the GUI thread takes the latest to
 * show; libVLC never writes into the latest or the shown buffer, so the GUI
 * thread paints without holding the lock. A new picture size gives new
 * buffers; the shown one lives until the GUI thread lets it go.
 */
class VlcFrameStore
{
public:
    // Called on libVLC's thread after a picture was finished, while the GUI
    // thread has not taken the one before: hand it to the GUI thread.
    using Notify = std::function<void()>;

    explicit VlcFrameStore(Notify pictureReady);

    // Routes the player's memory output here; the store must outlive the
    // player's playing.
    void attach(libvlc_media_player_t *player);

    // GUI thread: the latest finished picture (the one shown before when none
    // came since), valid until the next call or reset(); null when none.
    QImage takeLatest();
    // GUI thread: forget every picture, when the output ended.
    void reset();

private:
    struct Buffer
    {
        int width = 0;
        int height = 0;
        int bytesPerLine = 0;
        std::vector<uchar> pixels;
    };
    using BufferPtr = std::shared_ptr<Buffer>;

    static unsigned setup(void **opaque,
                          char *chroma,
                          unsigned *width,
                          unsigned *height,
                          unsigned *pitches,
                          unsigned *lines);
    static void cleanup(void *opaque);
    static void *lock(void *opaque, void **planes);
    static void display(void *opaque, void *picture);

    BufferPtr freeBuffer();
    static QImage imageOf(const BufferPtr &buffer);

    const Notify m_pictureReady;
    QMutex m_mutex;
    // Guarded by m_mutex.
    std::vector<BufferPtr> m_buffers; // of the current picture size
    std::vector<BufferPtr> m_writing;
    BufferPtr m_latest;
    BufferPtr m_shown;
    bool m_notified = false; // a picture waits for the GUI thread
    int m_width = 0;
    int m_height = 0;
    int m_bytesPerLine = 0;
    int m_lines = 0;
};
