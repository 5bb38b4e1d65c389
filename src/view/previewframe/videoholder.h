#pragma once

#include "model/classtypes.h"
#include "model/user.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videosourcetypes.h"

#include <QMap>
#include <QObject>
#include <QPointer>

/*
 * Binds one stream of one user to one seat: render() hands the seat's canvas
 * to the stream object and starts it, reset() undoes all of it so that holder
 * and seat can be used again. The holder also turns the engine's and the
 * device controller's application-wide signals (device status, volume,
 * quality) into signals of this one seat, heard only between render() and
 * reset().
 *
 * A holder owns nothing: seat, user and stream object are weak references,
 * and a gone one turns the step that needs it into nothing. Whoever created
 * the holder deletes it. GUI thread only.
 */
class VideoHolder : public QObject
{
    Q_OBJECT

public:
    // The core video's holder: nothing bound yet.
    VideoHolder();
    // Asks for the user's reward count, which the seat's name bar hears.
    VideoHolder(User *user,
                VideoSourceType source,
                QObject *stream,
                PreviewFrame *seat,
                StreamType type);

    void setUser(User *user) { m_user = user; }
    void setVideoSource(VideoSourceType source, QObject *stream);
    // A type without the camera takes the camera hint off the seat.
    void setStreamType(StreamType type);

    User *getUser() const { return m_user; }
    VideoSourceType getVideoSource() const { return m_source; }
    QObject *getStream() const { return m_stream; }
    StreamType getStreamType() const { return m_streamType; }
    PreviewFrame *getVideoFrame() const { return m_seat; }
    bool isRendered() const { return m_rendered; }

    // A null seat first takes the canvas away from the stream object; a seat
    // is only stored (callers reset the holder before they move it).
    virtual void setVideoFrame(const PreviewFrame *seat);
    virtual void reset();
    virtual void render();
    // Asks the camera capture of the seat for a snapshot; the engine delivers
    // the picture later through StreamContextSignal::signal_snapshot.
    virtual void doSnapShot();
    // Where this user's own camera is published: the board recognises its
    // own seat by it.
    virtual QString getPublishUrl() const;

    // The camera and microphone status of the holder's user; 0 when the
    // user is gone or no class controller runs.
    StreamDeviceStatus getVideoStatus() const;
    StreamDeviceStatus getAudioStatus() const;

    // Takes the canvas away from the stream object, only while the stream
    // object still draws into this holder's seat: another seat may have
    // taken the stream over meanwhile.
    void unbindVideoFrame();

public Q_SLOTS:
    void onStreamDeviceStatusUpdated(const QString &actorId,
                                     StreamType streamType,
                                     StreamDeviceStatus status);
    void slot_streamVolumedChanged(const QMap<QObject *, StreamVolumeLevel> &levels);
    void slot_streamQualityChanged(const QString &streamUrl, StreamQuality quality);

Q_SIGNALS:
    void signal_reseted();
    void signal_rendered();
    void signal_streamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status);
    void signal_volumeChanged(StreamVolumeLevel level);
    // Emitted for a played stream; nothing listens to it yet.
    void signal_streamQualityChanged(StreamQuality quality);

protected:
    void setStreamDeviceStatus(StreamType type, StreamDeviceStatus status);

private:
    void connectSignals();
    void requestRewardCount();

    QPointer<PreviewFrame> m_seat;
    QPointer<User> m_user;
    VideoSourceType m_source = VideoSourceNone;
    QPointer<QObject> m_stream;
    StreamType m_streamType = StreamType_None;
    bool m_rendered = false;
};

/*
 * The holder the seat containers keep, one per user and stream type. It adds
 * what the teacher lets the student publish, and whether it stands for a
 * seat of a fixed layout, which stays when its stream goes.
 */
class PreviewVideoHolder : public VideoHolder
{
    Q_OBJECT

public:
    // On a teacher's client the holder follows the stream grants.
    PreviewVideoHolder(User *user,
                       VideoSourceType source,
                       QObject *stream,
                       PreviewFrame *seat,
                       StreamType type,
                       bool fixedSeat);

    bool isFixedSeat() const { return m_fixedSeat; }
    StreamAuthorizeState getStreamAuthorizeState() const { return m_authorizeState; }
    bool isDetachedFromFixedSeat() const { return m_detachedFromFixedSeat; }

    void setVideoFrame(const PreviewFrame *seat) override;
    // A fixed-seat holder whose user left its seat for another place shows
    // its seat as not authorised. Nothing for other holders.
    void detachFromFixedSeat(bool detach);
    // Announces a change; the seat shows the state either way.
    void setStreamAuthorizeState(StreamAuthorizeState state);

public Q_SLOTS:
    void onStreamAuthorizationAccept(const QString &userId, StreamType streamType);

Q_SIGNALS:
    void signal_streamAuthorizeStateChanged(PreviewVideoHolder *holder);

private:
    StreamAuthorizeState shownAuthorizeState() const;

    bool m_fixedSeat = false;
    StreamAuthorizeState m_authorizeState = StreamAuthorizeState_None;
    bool m_detachedFromFixedSeat = false;
};
