#pragma once

#include <vekmediasdk.h>

#include <QMutex>
#include <QObject>

#include <vector>

/*
 * Receives the raw frames a capture object hands out (camera or screen,
 * by media type), converts them to 4-byte ARGB pixels in one buffer and
 * tells of each with signal_dataOutput(). The frames arrive on the
 * framework's threads; a consumer on the GUI thread copies the buffer
 * between lockData() and unlockData(), so a frame is never read half
 * written. The stream context owns it; it outlives the captures it is
 * given to.
 */
class QxMediaCallback : public QObject, public VekMediaSdk::IMediaCallBack
{
    Q_OBJECT

public:
    explicit QxMediaCallback(MediaType mediaType, QObject *parent = nullptr);

    // Framework thread.
    void OnMediaCallBack(MediaFrame frame, void *userData) override;

    // Locks the buffer; *out points at it only when it has exactly that
    // size, and is left as it is otherwise. unlockData() must follow in
    // both cases.
    void lockData(char **out, int width, int height);
    void unlockData();

    MediaType mediaType() const { return m_mediaType; }
    // Frames are converted only while set; the mixed stream sets it. Any
    // thread.
    void setOutputEnabled(bool enabled) { m_outputEnabled.storeRelaxed(enabled ? 1 : 0); }
    bool isOutputEnabled() const { return m_outputEnabled.loadRelaxed() != 0; }

signals:
    // A frame of that size is in the buffer; emitted on the framework's
    // thread, so receivers get it queued.
    void signal_dataOutput(int width, int height);

private:
    const MediaType m_mediaType;
    QAtomicInt m_outputEnabled{0};
    bool m_firstFrameLogged = false;
    QMutex m_mutex;
    int m_width = 0;
    int m_height = 0;
    std::vector<char> m_buffer;
};
