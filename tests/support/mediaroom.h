#pragma once

#include "testtiming.h"

#include <QColor>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class RoomServerProcess;
class QWidget;

/*
 * A media room server (Janus) of the test's own on a free loopback port,
 * with the rooms the test makes. Stopped by its process id when the fixture
 * goes.
 */
class MediaRoomServer
{
public:
    MediaRoomServer();
    ~MediaRoomServer();

    bool start();
    // The room, with the pin pin(roomId), letting only these tokens
    // publish; false with a warning.
    bool makeRoom(const QString &roomId, const QStringList &tokens);
    static QString pin(const QString &roomId) { return QStringLiteral("pin-of-") + roomId; }
    QUrl address() const { return m_address; }
    QString adminKey() const { return m_adminKey; }
    // The room server's process; one that dies is started again, without
    // its rooms.
    qint64 processId() const;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<RoomServerProcess> m_process;
    QUrl m_address;
    const QString m_adminKey = QStringLiteral("admin-key-of-the-test");
};

/*
 * The media peer program (tests/programs/mediapeer), publishing a colour
 * and a tone in a process of its own. Its path comes from the environment
 * variable CLASSDESK_MEDIAPEER.
 */
class MediaPeer
{
public:
    static constexpr int kWaitMs = 20000;

    ~MediaPeer();

    // The room's pin where it is not MediaRoomServer::pin(room).
    void setPin(const QString &pin) { m_pin = pin; }
    // In the room with its pin (MediaRoomServer::pin unless set).
    bool start(const QUrl &server,
               const QString &room,
               const QString &token,
               const QString &streamId,
               const QString &colour,
               int toneHz,
               bool stampTime = false);
    // The same as a member of a class whose class configuration is given:
    // its media room server, the room's pin and the member's token.
    bool startAsMember(const QJsonObject &configuration,
                       const QString &room,
                       const QString &streamId,
                       const QString &colour,
                       int toneHz);
    qint64 processId() const { return m_process.processId(); }
    // Waits for a line of the program's ("published 0", "done mute"); the
    // program is sanitized with the rest of the build, hence the scaling.
    bool waitForLine(const QByteArray &line, int timeoutMs = TestTiming::scaledMs(kWaitMs));
    // "mute", "unmute", "camera off", "camera on".
    void command(const QByteArray &command);
    // Ends it at once (SIGKILL), as a crash would.
    void kill();

private:
    QProcess m_process;
    QString m_pin;
};

// What a view the media is drawn into shows: the colour at its centre, and
// whether that is plainly red, green or blue (its channel above 180, the
// others below 80).
namespace MediaPicture {
QColor centreOf(QWidget &view);
bool isRed(const QColor &colour);
bool isGreen(const QColor &colour);
bool isBlue(const QColor &colour);
// Orange is no colour of the generated test pattern.
bool isOrange(const QColor &colour);
} // namespace MediaPicture
