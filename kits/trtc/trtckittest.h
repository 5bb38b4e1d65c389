#pragma once

#include "trtccloud.h"

#include <QList>
#include <QPair>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

/*
 * Test controls of the TRTC kit stand-in: its journal and scripted
 * answers. The journal is written as the other kits' journals are (see
 * calljournal.h), for example
 *   getTRTCShareInstance()   addCallback(callback)   setLogLevel(2)
 *   callExperimentalAPI("{\"api\":...}")
 */
namespace TRtcKitTest {

QStringList journal();
// The journal, emptied.
QStringList takeJournal();
// Only the entries of these functions, in order.
QStringList journalOf(const QStringList &functions);

// Gives the cloud object back, forgets the journal, the scripted answers
// and the log settings.
void reset();

// Whether getTRTCShareInstance() gives a cloud object from now on (it does
// after reset).
void setShareInstanceAvailable(bool available);

// The callbacks registered on the cloud object, in order.
QList<trtc::ITRTCCloudCallback *> callbacks();

// While held, exitRoom() is not answered (a leave that hangs); releasing
// answers the exits that waited.
void holdExitRoom(bool hold);
// From now on room entries are answered with this result instead of their
// own (until reset).
void scriptEnterRoomResult(int result);
// The room the last entry asked for ("strGroupId" of its business
// information); empty when none or after the exit.
QString currentRoom();

// The kit's own log file, empty while no log folder is set.
QString logFilePath();

// The devices the kit lists of a kind from now on, as (id, name), the
// first the default; an empty list gives back the machine's own (until
// reset).
using DeviceList = QVector<QPair<QString, QString>>;
void setDevices(trtc::TXMediaDeviceType type, const DeviceList &devices);
// A device plugged in, pulled out or made the active one, told later on
// the GUI thread.
void injectDeviceChange(const QString &deviceId,
                        trtc::TXMediaDeviceType type,
                        trtc::TRTCDeviceState state);

// What the kit draws into the view: "preview" or "camera test"; empty when
// nothing.
QString drawnInto(QWidget *view);
// Pictures the camera has captured since the kit was reset.
int capturedPictures();
bool cameraRunning();
bool microphoneRunning();
// What the room would get of the local media.
bool localVideoMuted();
bool localAudioMuted();
// The file the speaker test plays; empty while none plays.
QString speakerTestFile();

// A source the screen share can capture, in the kit's listing order: a
// screen by its index, a window by its native window number.
struct ShareSource
{
    trtc::TRTCScreenCaptureSourceType type = trtc::TRTCScreenCaptureSourceTypeUnknown;
    quint64 id = 0;
    QString name;
    bool mainScreen = false;
};
using ShareSources = QVector<ShareSource>;
// The kit lists these from now on (until reset); an empty list gives back
// the machine's screens and windows.
void setShareSources(const ShareSources &sources);

// The view a user's main or sub video is drawn into; null when none.
QWidget *remoteViewOf(const QString &userId, trtc::TRTCVideoStreamType streamType);
// What is heard of a user in the room: the main frequency (Hz) and the
// level (0-100) of its sound.
double heardFrequency(const QString &userId);
float heardLevel(const QString &userId);
// The colour and tone the generated camera and microphone make from now on
// (until reset; colour 0 is the moving test pattern).
void setGeneratedMedia(QRgb colour, int toneHz);
// How often the network quality and the statistics are told while in the
// room (2000 ms after reset).
void setNetworkQualityInterval(int intervalMs);
// Whether the screen share captures now.
bool screenCaptureRunning();

} // namespace TRtcKitTest
