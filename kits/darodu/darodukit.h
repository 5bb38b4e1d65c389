#pragma once

#include "vekmediasdk.h"

#include <calljournal.h>
#include <kitthread.h>
#include <mediacore.h>

#include <QRgb>
#include <QString>

/*
 * What the parts of the framework stand-in share: the journal and log line
 * of every call, the thread the callbacks are raised on, the media room the
 * objects push to and play from, and the speaker played sound goes to.
 */
namespace DaroduKit {

// Writes the call's journal entry and, while a log folder is set, its line
// in the framework's log.
void appendCall(const QString &entry);

template<typename... Args>
void record(const char *function, const Args &...args)
{
    appendCall(KitBase::journalEntry(function, args...));
}

// The framework's own thread: every callback is raised on it.
KitBase::KitThread &callbackThread();

// Where the objects push and play: the media room server, the room's pin
// and the user's token for it, and the room, the framework's conference.
struct MediaRoom
{
    QString address;
    QString pin;
    QString token;
    QString conference;
};
MediaRoom mediaRoom();

// The stream a push or pull address names: its last path part.
QString streamOfUrl(const QString &url);

// The media core's ids of the devices the framework lists; an empty id
// (no device) stays empty. Any thread.
QString coreCameraId(const QString &id);
QString coreMicrophoneId(const QString &id);
// Played sound goes to the chosen speaker at the output's volume (0 while
// muted), scaled by the player's own volume (0-100).
MediaCore::PlaySettings outputSettings(int ownVolume);
// What the generated camera and microphone make.
QRgb generatedColour();
int generatedToneHz();

// Something that plays sound and follows the speaker and its volume.
class OutputFollower
{
public:
    virtual void outputChanged() = 0;

protected:
    ~OutputFollower() = default;
};
void follow(OutputFollower *follower);
void unfollow(OutputFollower *follower);

// Objects made and released, for the tests.
void objectMade();
void objectReleased();

VekMediaSdk::ILiveCapture *makeCapture(const char *journalName);
// Forgets what the captures counted.
void resetCaptureCounts();
VekMediaSdk::ILivePlayer *makePlayer(void *view, int x, int y, int width, int height);

} // namespace DaroduKit
