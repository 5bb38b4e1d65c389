#pragma once

#include "adapter/streamcontext.h"
#include "model/user.h"
#include "view/previewframe/previewframe.h"

#include <QObject>
#include <QPointer>

// Where the pictures of a seat come from.
enum VideoSourceType : int {
    VideoSourceNone = 0,
    VideoSourceCapture = 1,      // the local camera capture adapter
    VideoSourcePlayer = 2,       // a player adapter playing a remote stream
    VideoSourceCaptureImage = 3, // snapshots of a capture adapter
    VideoSourceNotSeated = 4,
};

/*
 * Binds one stream of one user to one seat: render() hands the seat's canvas
 * to the stream object and starts it, reset() undoes it. The holder never
 * owns its user, stream object or seat. GUI thread only.
 */
class VideoHolder : public QObject
{
    Q_OBJECT

public:
    VideoHolder();
    VideoHolder(User *user,
                VideoSourceType source,
                QObject *stream,
                PreviewFrame *seat,
                StreamType type);

    void setUser(User *user) { m_user = user; }
    void setVideoSource(VideoSourceType source, QObject *stream);
    void setStreamType(StreamType type) { m_streamType = type; }

    User *getUser() const { return m_user; }
    VideoSourceType getVideoSource() const { return m_source; }
    QObject *getStream() const { return m_stream; }
    StreamType getStreamType() const { return m_streamType; }
    PreviewFrame *getVideoFrame() const { return m_seat; }
    bool isRendered() const { return m_rendered; }

    virtual void setVideoFrame(const PreviewFrame *seat);
    virtual void reset();
    virtual void render();
    // Asks the camera capture of the seat for a snapshot; the engine delivers
    // the picture later through StreamContextSignal::signal_snapshot.
    virtual void doSnapShot();

Q_SIGNALS:
    void signal_reseted();
    void signal_rendered();

private:
    // Takes the canvas away from the stream object when it still draws there.
    void unbindVideoFrame();

    QPointer<User> m_user;
    VideoSourceType m_source = VideoSourceNone;
    QPointer<QObject> m_stream;
    QPointer<PreviewFrame> m_seat;
    StreamType m_streamType = StreamType_None;
    bool m_rendered = false;
};

// The holder kind the seat containers keep, one per user and stream type.
class PreviewVideoHolder : public VideoHolder
{
    Q_OBJECT

public:
    PreviewVideoHolder(User *user,
                       VideoSourceType source,
                       QObject *stream,
                       PreviewFrame *seat,
                       StreamType type,
                       bool fixedSeat);

    bool isFixedSeat() const { return m_fixedSeat; }
    void setVideoFrame(const PreviewFrame *seat) override;

private:
    bool m_fixedSeat = false;
};
