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
#include <QUrl>

#include <atomic>
#include <csignal>

Q_LOGGING_CATEGORY(lcRecorder, "classdesk.recorder")

namespace {

// The status replies of the link (id 1041).
enum Status : int {
    OtherFailure = 0,
    MicrophoneFailure = 2,
    PublishFailure = 3,
    PublishBack = 4,
    InitFailure = 100
};

// How soon a lost record server is tried again.
constexpr int PublishRetryMs = 2000;
constexpr quint16 RtmpPort = 1935;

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
    // Only the TRTC link names it ("-1" before the client knows it).
    settings.recordType = number("RecordType", 1) == 0 ? 0 : 1;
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
    m_publishRetry.setSingleShot(true);
    m_publishRetry.setInterval(PublishRetryMs);
    connect(&m_publishRetry, &QTimer::timeout, this, &Recorder::connectPublishing);
    connect(&m_publish, &QTcpSocket::connected, this, &Recorder::onPublishConnected);
    connect(&m_publish, &QTcpSocket::errorOccurred, this, &Recorder::onPublishLost);
}

Recorder::~Recorder()
{
    // The client connections still open are the server's children, which it
    // would end after the members below it are gone: the frame such a
    // connection carries is handled here, with all of them still there.
    qDeleteAll(m_server.findChildren<QLocalSocket *>(QString(), Qt::FindDirectChildrenOnly));
}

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
    case ns_recordlink::UseMicrophone:
        useMicrophone(frame.data);
        break;
    case ns_recordlink::RecordType:
        useRecordType(frame.data == QLatin1String("0") ? 0 : 1);
        break;
    case ns_recordlink::WindowResized:
        // The rectangle itself comes with the start message that follows.
        qCInfo(lcRecorder) << "the class window changed";
        break;
    case ns_recordlink::SubWindow:
        // A pop-up lies over the class window, inside the rectangle taken.
        qCInfo(lcRecorder).noquote() << "pop-up window" << frame.data;
        break;
    case ns_recordlink::UseSpeaker:
        qCInfo(lcRecorder).noquote() << "speaker" << frame.data << "(its sound is not recorded)";
        break;
    default:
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
    // Frames still handled while quitting (their connections end with the
    // recorder) start nothing: a recording begun then would be cut off at once.
    if (m_quitting) {
        qCInfo(lcRecorder) << "quitting: the start of" << streamId << "is not taken";
        return;
    }
    CaptureSettings settings = settingsOf(object);
    // The heartbeat repeats the start of the recording already made: what
    // changed in it since the last one is followed, in the same file.
    const QString publishUrl = object.value(QLatin1String("PublishURL")).toString();
    if (m_capture.isRunning() && streamId == m_streamId) {
        follow(settings);
        if (publishUrl != m_publishUrl)
            startPublishing(publishUrl);
        return;
    }
    stopRecording();
    m_announced = settings;
    record(streamId, settings);
    if (m_capture.isRunning())
        startPublishing(publishUrl);
    qCInfo(lcRecorder) << "recording" << streamId << (id == ns_recordlink::StartServerRecord);
}

void Recorder::record(const QString &streamId, CaptureSettings settings)
{
    const QString folder = m_dataPath + QStringLiteral("/records");
    QDir().mkpath(folder);
    settings.file = folder + QLatin1Char('/') + fileStem(streamId)
                    + QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd-hhmmss-zzz"))
                    + QStringLiteral(".webm");
    CaptureFailure failure;
    if (!m_capture.start(settings, &failure)) {
        qCCritical(lcRecorder).noquote() << "cannot record:" << failure.text;
        reply(failure.microphone ? MicrophoneFailure : InitFailure);
        return;
    }
    m_capture.setMicrophoneOn(m_microphoneOn);
    m_current = settings;
    m_streamId = streamId;
}

void Recorder::follow(const CaptureSettings &announced)
{
    // Compared with the last announcement, not with what is in use: the
    // client repeats an older one after a direct change (1050, 1052).
    if (announced.microphone != m_announced.microphone)
        useMicrophone(announced.microphone);
    if (!announced.samePicture(m_announced)) {
        CaptureSettings picture = announced;
        picture.microphone = m_current.microphone;
        usePicture(picture);
    }
    m_announced = announced;
}

void Recorder::useMicrophone(const QString &microphone)
{
    if (!m_capture.isRunning() || microphone == m_current.microphone)
        return;
    CaptureFailure failure;
    if (!m_capture.switchMicrophone(microphone, &failure)) {
        qCCritical(lcRecorder).noquote() << "microphone failed:" << failure.text;
        reply(MicrophoneFailure);
        return;
    }
    m_capture.setMicrophoneOn(m_microphoneOn);
    m_current.microphone = microphone;
}

void Recorder::useRecordType(int type)
{
    CaptureSettings picture = m_current;
    picture.recordType = type;
    usePicture(picture);
}

void Recorder::usePicture(const CaptureSettings &picture)
{
    if (!m_capture.isRunning() || picture.samePicture(m_current))
        return;
    // A file's picture size is fixed once it is written: the recording goes
    // on in a file of its own with the new picture.
    qCInfo(lcRecorder) << "the picture changed: a new file";
    const QString streamId = m_streamId;
    const QString publishUrl = m_publishUrl;
    stopRecording();
    record(streamId, picture);
    if (m_capture.isRunning())
        startPublishing(publishUrl);
}

void Recorder::startPublishing(const QString &url)
{
    stopPublishing();
    m_publishUrl = url;
    const QUrl server(url);
    if (server.scheme() != QLatin1String("rtmp") || server.host().isEmpty())
        return;
    qCInfo(lcRecorder).noquote() << "publishing to" << server.host() << server.port(RtmpPort);
    connectPublishing();
}

void Recorder::connectPublishing()
{
    const QUrl server(m_publishUrl);
    m_publish.abort();
    m_publish.connectToHost(server.host(), quint16(server.port(RtmpPort)));
}

void Recorder::onPublishConnected()
{
    // Back after failures: the client resumes the recording it stopped.
    if (m_publishFailures > 0) {
        qCInfo(lcRecorder) << "the record server is back";
        reply(PublishBack);
    }
    m_publishFailures = 0;
}

void Recorder::onPublishLost()
{
    if (m_publishUrl.isEmpty() || !m_capture.isRunning())
        return;
    ++m_publishFailures;
    qCWarning(lcRecorder).noquote() << "record server unreachable:" << m_publish.errorString();
    reply(PublishFailure);
    // The reply may have stopped the recording meanwhile.
    if (m_capture.isRunning() && !m_publishUrl.isEmpty())
        m_publishRetry.start();
}

void Recorder::stopPublishing()
{
    m_publishRetry.stop();
    m_publishUrl.clear();
    m_publishFailures = 0;
    m_publish.abort();
}

void Recorder::stopRecording()
{
    stopPublishing();
    m_capture.stop();
    m_streamId.clear();
}

void Recorder::quit()
{
    // No new client is taken first: ending the file may take a while, and a
    // client that found the recorder meanwhile would count on one that goes.
    m_quitting = true;
    m_server.close();
    stopRecording();
    QCoreApplication::quit();
}

void Recorder::checkPipeline()
{
    if (terminationAsked) {
        quit();
        return;
    }
    const CaptureFailure failure = m_capture.takeError();
    if (failure.isEmpty())
        return;
    qCCritical(lcRecorder).noquote() << "recording failed:" << failure.text;
    stopRecording();
    reply(failure.microphone ? MicrophoneFailure : OtherFailure);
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
