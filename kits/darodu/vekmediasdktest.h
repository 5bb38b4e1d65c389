#pragma once

#include "vekmediasdk.h"

#include <QRgb>
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

/*
 * Test controls of the framework stand-in: its journal and scripted
 * answers. The journal is written as the other kits' journals are (see
 * calljournal.h); the objects' calls carry the object's kind, "Capture",
 * "RtcCapture" or "Player", before the operation:
 *   InitMediaSdk()   SetConfId("r1")   SetSpeakerVolume(false, 40)
 *   CreateRtcCapture()   RtcCapture.StartFilePlay("/a/b.mp3", 1)
 *   Player.SetPos(view, 0, 0, 320, 180)
 * Calls made many times a second are left out: PushExternalFrame (counted
 * by pushedFrames), and the sampling getters GetCaptureLevel and
 * GetStatistics.
 */
namespace VekMediaSdkTest {

QStringList journal();
// The journal, emptied.
QStringList takeJournal();
// Only the entries of these functions, in order.
QStringList journalOf(const QStringList &functions);

// Stops the framework; forgets the journal, the scripted answers, the
// devices' settings, the conference and the media room server. Objects not
// released stay as they are.
void reset();

// Whether InitMediaSdk starts the framework from now on (it does after
// reset).
void setStartable(bool startable);

struct Device
{
    QString id;
    QString name;
    bool isDefault = false;
};
using DeviceList = QVector<Device>;
// The devices the framework lists of a type (1 camera, 2 microphone, 3
// speaker) from now on; an empty list gives back the machine's own (until
// reset), the first of which is the default.
void setDevices(int type, const DeviceList &devices);
// The framework tells its device callback, later, on its own thread, that
// a device was added or removed.
void notifyDeviceState(int type, const Device &device, VekMediaSdk::DeviceState state);
// The framework tells a volume change of the system.
void notifyVolume(const QString &device,
                  VekMediaSdk::IVekDeviceStateCallback::VolumeType type,
                  int volume,
                  bool muted);
// Returns once every callback raised so far has been delivered.
bool flushCallbacks(int timeoutMs);

// The speaker the framework plays on, as the framework lists it.
QString currentSpeaker();
// The log folder given, and the log file in it (empty while none).
QString logFilePath();
// Capture and player objects made and not released.
int liveObjects();
// The file a capture object's file play plays now; empty while none does.
QString playingFile();
// What the framework draws into the view: "preview", "screen",
// "stream <id>"; empty when nothing.
QString drawnInto(QWidget *view);
// External frames pushed since reset.
int pushedFrames();
// The colour and tone the generated camera and microphone make from now on
// (until reset; colour 0 is the moving test pattern).
void setGeneratedMedia(QRgb colour, int toneHz);

} // namespace VekMediaSdkTest
