#include "mediaroom.h"

#include <roomserver.h>

#include <QDeadlineTimer>
#include <QImage>
#include <QTcpServer>
#include <QWidget>
#include <QtGlobal>

#include <csignal>

MediaRoomServer::MediaRoomServer()
    : m_process(std::make_unique<RoomServerProcess>(QStringLiteral(CLASSDESK_SERVER_LIBRARY_DIR)))
{}

MediaRoomServer::~MediaRoomServer() = default;

bool MediaRoomServer::start()
{
    QTcpServer probe;
    if (!m_folder.isValid() || !probe.listen(QHostAddress::LocalHost, 0))
        return false;
    RoomServerSetup::Options options;
    options.folder = m_folder.filePath(QStringLiteral("janus"));
    options.port = probe.serverPort();
    options.adminKey = m_adminKey;
    probe.close();
    if (!RoomServerSetup::writeConfiguration(options) || !m_process->start(options.folder))
        return false;
    m_address = RoomServerSetup::address(options.port);
    return true;
}

bool MediaRoomServer::makeRoom(const QString &roomId, const QStringList &tokens)
{
    const QString failure = RoomServerAdmin::ensureRoom(
            m_address,
            m_adminKey,
            {roomId, QStringLiteral("secret-of-") + roomId, pin(roomId), tokens});
    if (!failure.isEmpty())
        qWarning("no room %s: %s", qPrintable(roomId), qPrintable(failure));
    return failure.isEmpty();
}

MediaPeer::~MediaPeer()
{
    kill();
}

qint64 MediaRoomServer::processId() const
{
    return m_process->processId();
}

bool MediaPeer::startAsMember(const QJsonObject &configuration,
                              const QString &room,
                              const QString &streamId,
                              const QString &colour,
                              int toneHz)
{
    setPin(configuration.value("mediaVideoPin").toString());
    return start(QUrl(configuration.value("mediaVideoServer").toString()),
                 room,
                 configuration.value("mediaVideoToken").toString(),
                 streamId,
                 colour,
                 toneHz);
}

bool MediaPeer::start(const QUrl &server,
                      const QString &room,
                      const QString &token,
                      const QString &streamId,
                      const QString &colour,
                      int toneHz,
                      bool stampTime)
{
    const QString program = qEnvironmentVariable("CLASSDESK_MEDIAPEER");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{server.toString(),
                          room,
                          m_pin.isEmpty() ? MediaRoomServer::pin(room) : m_pin,
                          token,
                          streamId,
                          colour,
                          QString::number(toneHz)};
    if (stampTime)
        arguments.append(QStringLiteral("stamp"));
    m_process.start(program, arguments);
    return m_process.waitForStarted(kWaitMs);
}

bool MediaPeer::waitForLine(const QByteArray &line, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (m_process.canReadLine()) {
            if (m_process.readLine().trimmed() == line)
                return true;
        }
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return false;
}

void MediaPeer::command(const QByteArray &command)
{
    m_process.write(command + '\n');
}

void MediaPeer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(kWaitMs);
}

QColor MediaPicture::centreOf(QWidget &view)
{
    const QImage image = view.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool MediaPicture::isRed(const QColor &colour)
{
    return colour.red() > 180 && colour.green() < 80 && colour.blue() < 80;
}

bool MediaPicture::isGreen(const QColor &colour)
{
    return colour.green() > 180 && colour.red() < 80 && colour.blue() < 80;
}

bool MediaPicture::isBlue(const QColor &colour)
{
    return colour.blue() > 180 && colour.red() < 80 && colour.green() < 80;
}

bool MediaPicture::isOrange(const QColor &colour)
{
    return colour.red() > 200 && qAbs(colour.green() - 128) < 50 && colour.blue() < 80;
}
