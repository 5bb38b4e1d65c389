#include "recorder.h"

#include "qxrecordserver/recordlinkframes.h"
#include "qxrecordserver/recordlinknames.h"
#include "utils/localserver/localpeer.h"
#include "utils/localserver/socketfolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <atomic>
#include <csignal>

Q_LOGGING_CATEGORY(lcRecorder, "classdesk.recorder")

namespace {

// The status replies of the link (id 1041).
enum Status : int { OtherFailure = 0, InitFailure = 100 };

std::atomic_bool terminationAsked{false};

extern "C" void askTermination(int)
{
    terminationAsked = true;
}

// The stream id comes from outside: only plain characters reach a file name.
QString fileStem(const QString &streamId)
{
    QString stem = streamId;
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return stem.left(64).isEmpty() ? QStringLiteral("record") : stem.left(64);
}

CaptureSettings settingsOf(const QJsonObject &object)
{
    const auto number = [&](const char *key, int fallback) {
        bool ok = false;
        const int value = object.value(QLatin1String(key)).toString().toInt(&ok);
        return ok ? value : fallback;
    };
    CaptureSettings settings;
    settings.x = qMax(0, number("BaseX", 0));
    settings.y = qMax(0, number("BaseY", 0));
    settings.width = qBound(16, number("BaseWidth", 1080), 7680);
    settings.height = qBound(16, number("BaseHeight", 650), 4320);
    settings.downscale = object.value(QLatin1String("Downscale")).toString().toDouble();
    settings.videoKbps = number("VideoBitrate", 400);
    settings.fps = number("FPS", 15);
    settings.microphone = object.value(QLatin1String("MicDevice")).toString();
    return settings;
}

} // namespace

Recorder::Recorder(const QString &dataPath, const QString &engineWord)
    : m_dataPath(dataPath)
    , m_engineWord(engineWord)
{
    std::signal(SIGTERM, askTermination);
    std::signal(SIGINT, askTermination);
    connect(&m_server, &QLocalServer::newConnection, this, &Recorder::acceptConnection);
    // Pipeline errors and a termination request are looked at here, on the
    // program's own thread.
    m_watch.setInterval(200);
    connect(&m_watch, &QTimer::timeout, this, &Recorder::checkPipeline);
    m_watch.start();
}

Recorder::~Recorder() = default;

bool Recorder::listen()
{
    if (!ns_localpeer::listenForCurrentUser(m_server,
                                            ns_recordlink::recorderServerName(m_engineWord))) {
        qCCritical(lcRecorder).noquote() << "Unable to start the server:" << m_server.errorString();
        return false;
    }
    qCInfo(lcRecorder).noquote() << "listening on" << m_server.fullServerName();
    return true;
}

void Recorder::acceptConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        if (!ns_localpeer::isPeerSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *received = new QByteArray;
        connect(socket, &QLocalSocket::readyRead, socket, [socket, received] {
            received->append(socket->readAll());
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, received] {
            received->append(socket->readAll());
            // A probe of the client carries nothing.
            if (!received->isEmpty())
                handleFrame(QString::fromLocal8Bit(*received));
            delete received;
            socket->deleteLater();
        });
    }
}

void Recorder::handleFrame(const QString &text)
{
    ns_recordlink::Frame frame;
    if (!ns_recordlink::parseFrame(text, &frame)) {
        qCWarning(lcRecorder).noquote() << "not a command:" << text.left(200);
        return;
    }
    qCInfo(lcRecorder) << "command" << frame.form << frame.id;
    switch (frame.id) {
    case ns_recordlink::StartRecord:
    case ns_recordlink::StartServerRecord:
        startRecording(frame.id, frame.data);
        break;
    case ns_recordlink::StopRecord:
        stopRecording();
        break;
    case ns_recordlink::QuitRecorder:
        quit();
        break;
    case ns_recordlink::EnableMicrophone:
        m_microphoneOn = frame.data != QLatin1String("0");
        m_capture.setMicrophoneOn(m_microphoneOn);
        break;
    default:
        // Resizes and device changes: the rectangle and devices are taken
        // at the start of a recording.
        break;
    }
}

void Recorder::startRecording(int id, const QString &configuration)
{
    QJsonObject object = QJsonDocument::fromJson(configuration.toUtf8()).object();
    // The TRTC link adds the host window's number as a field of its own.
    const int windowField = configuration.lastIndexOf(QLatin1Char('&'));
    if (object.isEmpty() && windowField > 0)
        object = QJsonDocument::fromJson(configuration.left(windowField).toUtf8()).object();
    const QString streamId = object.value(QLatin1String("streamId")).toString();
    if (object.isEmpty() || streamId.isEmpty()) {
        qCWarning(lcRecorder) << "start without a configuration or stream id, ignored";
        return;
    }
    // The heartbeat repeats the start of the recording already made.
    if (m_capture.isRunning() && streamId == m_streamId)
        return;
    stopRecording();
    const QString folder = m_dataPath + QStringLiteral("/records");
    QDir().mkpath(folder);
    CaptureSettings settings = settingsOf(object);
    settings.file = folder + QLatin1Char('/') + fileStem(streamId)
                    + QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd-hhmmss"))
                    + QStringLiteral(".webm");
    QString error;
    if (!m_capture.start(settings, &error)) {
        qCCritical(lcRecorder).noquote() << "cannot record:" << error;
        reply(InitFailure);
        return;
    }
    m_capture.setMicrophoneOn(m_microphoneOn);
    m_streamId = streamId;
    qCInfo(lcRecorder) << "recording" << streamId << (id == ns_recordlink::StartServerRecord);
}

void Recorder::stopRecording()
{
    m_capture.stop();
    m_streamId.clear();
}

void Recorder::quit()
{
    stopRecording();
    m_server.close();
    QCoreApplication::quit();
}

void Recorder::checkPipeline()
{
    if (terminationAsked) {
        quit();
        return;
    }
    const QString error = m_capture.takeError();
    if (error.isEmpty())
        return;
    qCCritical(lcRecorder).noquote() << "recording failed:" << error;
    stopRecording();
    reply(OtherFailure);
}

void Recorder::reply(int value)
{
    QLocalSocket socket;
    socket.connectToServer(
            ns_localsocket::socketPath(ns_recordlink::programServerName(m_engineWord)));
    if (!socket.waitForConnected(2000) || !ns_localpeer::isPeerSameUser(socket)) {
        qCWarning(lcRecorder) << "no client to report to";
        return;
    }
    socket.write(ns_recordlink::replyText(ns_recordlink::StatusReport, value).toUtf8() + '\0');
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
}
