#include "qxrecordadapter.h"

#include "qxrecordserver/QxLocalServerWrapper.h"
#include "qxrecordserver/qxnoblocklocalclient.h"
#include "qxrecordserver/recordlinkframes.h"
#include "qxrecordserver/recordlinknames.h"
#include "utils/json.h"
#include "utils/standardpath/standardpath.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcQxRecord, "classdesk.recordadapter.qx")

namespace {

const QString &engineWord()
{
    static const QString word = QStringLiteral("qx");
    return word;
}

// A member taken from the hash, or its default when the key is missing.
void take(QMap<QString, QString> &object,
          const QHash<QString, QString> &config,
          const QString &member,
          const QString &key,
          const QString &fallback)
{
    object.insert(member, config.value(key, fallback));
}

// Two members that only come as a pair: both from the hash when it holds
// both keys, else both defaults.
void takePair(QMap<QString, QString> &object,
              const QHash<QString, QString> &config,
              const QString &first,
              const QString &second,
              const QString &firstDefault,
              const QString &secondDefault)
{
    const bool both = config.contains(first) && config.contains(second);
    object.insert(first, both ? config.value(first) : firstDefault);
    object.insert(second, both ? config.value(second) : secondDefault);
}

} // namespace

QXRecordAdapter::QXRecordAdapter()
    : m_replyServer(new QxLocalServerWrapper(this))
    , m_linkClient(std::make_unique<QxNonBlockLocalClient>())
    , m_configObject(configObject({}))
{
    connect(m_replyServer,
            &QxLocalServerWrapper::signal_recvdata,
            this,
            &QXRecordAdapter::OnRecvClientData);
    m_heartbeat.setInterval(HeartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &QXRecordAdapter::sendStartMessage);
}

QXRecordAdapter::~QXRecordAdapter() = default;

QString QXRecordAdapter::recorderProgram()
{
    return StandardPath::getResourcePath()
           + QStringLiteral("/reroviruro.app/Contents/MacOS/reroviruro");
}

bool QXRecordAdapter::initialize()
{
    const QString program = recorderProgram();
    if (!QFileInfo(program).isExecutable()) {
        qCInfo(lcQxRecord) << "-- reroviruro.exe not found";
        return false;
    }
    m_replyServer->startServer(ns_recordlink::programServerName(engineWord()));
    QString dataPath;
    StandardPath::getAppDataDir(dataPath);
    const QStringList arguments = {QStringLiteral("-krf"), QStringLiteral("-datapath"), dataPath};
    qCInfo(lcQxRecord).noquote() << "-- AppDataPath: " << dataPath;
    qCInfo(lcQxRecord).noquote() << "reroviruro app path:" << program << arguments.join(' ');
    // A child of the client: it cannot outlive the class it records.
    asyncStartRecorder(program, arguments);
    m_initialized = true;
    return true;
}

void QXRecordAdapter::uninitialize()
{
    m_heartbeat.stop();
    m_recording = false;
    if (m_initialized)
        sendToRecorder(ns_recordlink::userFrame(ns_recordlink::QuitRecorder));
    m_replyServer->stopServer();
    m_initialized = false;
}

QMap<QString, QString> QXRecordAdapter::configObject(const QHash<QString, QString> &config)
{
    QMap<QString, QString> object;
    take(object,
         config,
         QStringLiteral("PlaybackDevice"),
         QStringLiteral("PlaybackDevice"),
         QStringLiteral("Default"));
    take(object,
         config,
         QStringLiteral("MicDevice"),
         QStringLiteral("MicDevice"),
         QStringLiteral("Default"));
    takePair(object,
             config,
             QStringLiteral("BaseX"),
             QStringLiteral("BaseY"),
             QStringLiteral("0"),
             QStringLiteral("0"));
    takePair(object,
             config,
             QStringLiteral("BaseWidth"),
             QStringLiteral("BaseHeight"),
             QStringLiteral("1080"),
             QStringLiteral("650"));
    take(object,
         config,
         QStringLiteral("Downscale"),
         QStringLiteral("Downscale"),
         QStringLiteral("1.0"));
    take(object,
         config,
         QStringLiteral("VideoBitrate"),
         QStringLiteral("RecordVideoBitrate"),
         QStringLiteral("400"));
    take(object, config, QStringLiteral("FPS"), QStringLiteral("RecordFPS"), QStringLiteral("15"));
    take(object,
         config,
         QStringLiteral("CaptureRegion"),
         QStringLiteral("CaptureRegion"),
         QStringLiteral("0"));
    if (object.value(QStringLiteral("CaptureRegion")) == QLatin1String("1")) {
        takePair(object,
                 config,
                 QStringLiteral("CaptureRegionX"),
                 QStringLiteral("CaptureRegionY"),
                 QStringLiteral("32"),
                 QStringLiteral("32"));
    }
    take(object, config, QStringLiteral("Monitor"), QStringLiteral("Monitor"), QStringLiteral("0"));
    take(object,
         config,
         QStringLiteral("PublishURL"),
         QStringLiteral("RecordServerUrl"),
         QString());
    object.insert(QStringLiteral("RecordWindowName"), QStringLiteral("KRFWindow"));
    return object;
}

QString QXRecordAdapter::startData(const QMap<QString, QString> &object, const QString &streamId)
{
    JsonStrBuilder builder;
    for (auto member = object.cbegin(); member != object.cend(); ++member)
        builder.addStrNode(member.key(), member.value());
    builder.addStrNode(QStringLiteral("streamId"), streamId);
    return builder.toString();
}

void QXRecordAdapter::config(const QHash<QString, QString> &config)
{
    if (!m_initialized)
        return;
    m_configObject = configObject(config);
}

void QXRecordAdapter::setRecordMicrophone(const QString &microphone)
{
    RecordAdapter::setRecordMicrophone(microphone);
    if (m_recording)
        sendToRecorder(ns_recordlink::copyDataFrame(ns_recordlink::UseMicrophone, microphone));
}

void QXRecordAdapter::setRecordSpeaker(const QString &speaker)
{
    RecordAdapter::setRecordSpeaker(speaker);
    if (m_recording)
        sendToRecorder(ns_recordlink::copyDataFrame(ns_recordlink::UseSpeaker, speaker));
}

void QXRecordAdapter::startRecord(const QString &streamId, bool serverRecord)
{
    if (!m_initialized) {
        Q_EMIT getRecordSignal()->signal_recordException(6, QStringLiteral("not initialized"));
        return;
    }
    m_streamId = streamId;
    m_serverRecord = serverRecord;
    m_recording = true;
    sendStartMessage();
    m_heartbeat.start();
    Q_EMIT getRecordSignal()->signal_recordStarted(ClassController::RecordLocal);
}

void QXRecordAdapter::sendStartMessage()
{
    const int id = m_serverRecord ? ns_recordlink::StartServerRecord : ns_recordlink::StartRecord;
    sendToRecorder(ns_recordlink::copyDataFrame(id, startData(m_configObject, m_streamId)));
}

void QXRecordAdapter::stopRecord(bool quit)
{
    m_heartbeat.stop();
    const bool wasRecording = m_recording;
    m_recording = false;
    sendToRecorder(ns_recordlink::userFrame(ns_recordlink::StopRecord));
    if (quit)
        sendToRecorder(ns_recordlink::userFrame(ns_recordlink::QuitRecorder));
    if (wasRecording)
        Q_EMIT getRecordSignal()->signal_recordStopped(ClassController::RecordLocal);
}

bool QXRecordAdapter::isRecroding()
{
    return m_recording;
}

bool QXRecordAdapter::isRecorderStart()
{
    return QxNonBlockLocalClient::isServerExist(ns_recordlink::recorderServerName(engineWord()));
}

void QXRecordAdapter::enableMicRecord(bool enable)
{
    if (isRecorderStart()) {
        sendToRecorder(
                ns_recordlink::userFrame(ns_recordlink::EnableMicrophone,
                                         enable ? QStringLiteral("1") : QStringLiteral("0")));
    }
}

void QXRecordAdapter::targetWindowResized()
{
    if (isRecorderStart())
        sendToRecorder(ns_recordlink::userFrame(ns_recordlink::WindowResized));
}

void QXRecordAdapter::sendToRecorder(const QString &frame)
{
    m_linkClient->sendDataToServer(ns_recordlink::recorderServerName(engineWord()), frame);
}

void QXRecordAdapter::OnRecvClientData(const QString &data)
{
    qCInfo(lcQxRecord).noquote() << "OnRecvClientData:" << data;
    int id = 0;
    int value = 0;
    if (!ns_recordlink::parseReply(data, &id, &value) || id != ns_recordlink::StatusReport) {
        qCInfo(lcQxRecord).noquote() << "ignored recorder reply:" << data;
        return;
    }
    dealMessageFromRecorder(id, value);
}

void QXRecordAdapter::dealMessageFromRecorder(int id, int value)
{
    qCInfo(lcQxRecord) << "dealMessageFromRecorder" << id << value;
    RecordAdapterSignal *events = getRecordSignal();
    switch (value) {
    case 1:
        Q_EMIT events->signal_recordException(9, QStringLiteral("cameraOpenFail"));
        break;
    case 2:
        Q_EMIT events->signal_recordException(5, QStringLiteral("microphoneOpenFail"));
        break;
    case 3: // no connection to the publish server; the recording goes on
    case 4: // the connection is back
        break;
    case 100:
        Q_EMIT events->signal_recordException(6, QStringLiteral("failed to initialize"));
        break;
    default:
        Q_EMIT events->signal_recordException(10, QStringLiteral("obs_otherError"));
        break;
    }
}
