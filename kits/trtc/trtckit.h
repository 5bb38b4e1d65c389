#pragma once

#include "trtccloud.h"

#include <calljournal.h>
#include <mediacore.h>

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>

class QWidget;

/*
 * What the parts of the TRTC kit stand-in share: the journal and log line
 * of every call, the callbacks raised on the GUI thread, and the local
 * media (devices, the camera's preview, the microphone and the device
 * tests).
 */
namespace TRtcKit {

// Writes the call's journal entry and, when the log level lets info lines
// through, its line in the kit's log.
void appendCall(const QString &entry);

template<typename... Args>
void record(const char *function, const Args &...args)
{
    appendCall(KitBase::journalEntry(function, args...));
}

// Raises a callback on every registered receiver, later, on the GUI thread,
// as the kit's own queue does.
void raiseLater(std::function<void(trtc::ITRTCCloudCallback *)> raise);

/*
 * The local media: the devices of each kind and the current one, the
 * camera (running while its preview or the camera test shows it), the
 * microphone (while the local audio or the microphone test runs) and the
 * speaker test. GUI thread, but for the pictures, which arrive on the
 * camera's own thread.
 */
trtc::ITXDeviceManagerImpl *deviceManager();

void startPreview(QWidget *view);
void movePreview(QWidget *view);
void stopPreview();
// The preview shows the picture mirrored and turned by quarter turns.
void setPreviewRendering(bool mirrored, int quarterTurns);
void setVideoMuted(bool mute);
// The camera captures at the encoder's size and rate.
void setCaptureFormat(int width, int height, int fps);
void startAudio();
void stopAudio();
void setAudioMuted(bool mute);
// Whether the room's sound carries the computer's sound too.
void setSystemSoundMixed(bool mixed);
void setCaptureVolume(int volume);
int captureVolume();
// The last picture of the camera; null while it has shown none.
QImage lastPicture();
// The screen share's sources: those a test named, else the machine's
// screens, with thumbnails within the size. The caller releases the list.
trtc::ITRTCScreenCaptureSourceList *screenCaptureSources(const QSize &thumbnailSize);
void resetScreenSources();

// What the room gets of the camera and microphone now (each on while the
// preview or the local audio runs and is not muted), the speaker its sound
// is played on, and the room's pictures of the camera shown as the preview.
MediaCore::CaptureSettings captureForRoom();
QString speakerForRoom();
void showRoomPicture(const QImage &picture);
// The room took over the camera and microphone, or gave them back.
void localCaptureChanged();

/*
 * The room's other users and media (roommedia.cpp). joinRoomMedia is false
 * when no room server is named; otherwise entered gets the entry's result
 * as onEnterRoom tells it. While in the room the camera and microphone are
 * the session's, not the local captures'.
 */
bool joinRoomMedia(const QString &roomId, const QString &userId, std::function<void(int)> entered);
void leaveRoomMedia();
// Leaves and forgets the reports asked for, as the kit's reset does.
void resetRoomMedia();
// Every user's voice level every interval ms while in the room; 0 stops.
void setVoiceLevelInterval(int intervalMs);
bool roomCaptures();
void roomCaptureChanged();
void remoteViewsChanged();
// The screen share: its target (an area of a screen by its index, or a
// window by its number), the sub stream's size and rate, and the capture,
// sent as the sub stream while in the room.
void setScreenTarget(trtc::TRTCScreenCaptureSourceType type, quint64 sourceId, const QRect &area);
void setScreenFormat(int width, int height, int fps);
void startScreenShare();
void stopScreenShare();
void screenShareChanged();
// One of the local streams in the room's mix, at its place on the mix's
// picture.
struct MixPart
{
    trtc::TRTCVideoStreamType source = trtc::TRTCVideoStreamTypeBig;
    QRect place;
};
// The mix the room plays to the others as the user mixUserId, a picture of
// the size with the parts drawn in order and the microphone's sound, while
// the first part's stream is sent; no parts end it.
void setRoomMix(const QString &mixUserId, const QSize &size, const QVector<MixPart> &parts);
void muteRemoteAudio(const QString &userId, bool mute);
void muteRemoteVideo(const QString &userId, bool mute);
// The view a user's video is drawn into, any thread.
QPointer<QWidget> remoteView(const QString &userId, trtc::TRTCVideoStreamType streamType);

// Stops the camera, the microphone and the tests, as the kit's end does.
void stopLocalMedia();
// Stops everything and forgets the devices' settings.
void resetLocalMedia();

} // namespace TRtcKit
