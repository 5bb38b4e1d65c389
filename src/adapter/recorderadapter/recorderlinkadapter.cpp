#include "recorderlinkadapter.h"

#include "clientcontext.h"
#include "model/runtimestate.h"
#include "notificationcenter.h"
#include "qxrecordserver/QxLocalServerWrapper.h"
#include "qxrecordserver/qxnoblocklocalclient.h"
#include "qxrecordserver/recordlinkframes.h"
#include "qxrecordserver/recordlinknames.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportvocabulary.h"
#include "utils/detachedprocess.h"
#include "utils/json.h"
#include "utils/localserver/localpeer.h"
#include "utils/localserver/socketfolder.h"
#include "utils/mac/machelper.h"
#include "utils/mac/procfs.h"
#include "view/common/uisettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcRecorderLink, "classdesk.recordadapter.link")

namespace {

constexpr auto kRecordMode = ClassController::RecordMode(4);

// Through the event object while there is one: an adapter can outlive it
// by a moment (destroy deletes the event object first).
template<typename Signal, typename... Args>
void emitEvent(Signal signal, Args &&...args)
{
    if (RecordAdapterSignal *events = RecordAdapter::getRecordSignal())
        Q_EMIT(events->*signal)(std::forward<Args>(args)...);
}

// Asks the recorder on the socket to quit; when it runs on under the
// process id it was launched with, it is ended by that id after the bound.
// On a worker: a hung recorder may keep the connection and the bound waiting.
void quitRecorder(const QString &socketPath, qint64 pid, const QString &processName, int boundMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(RecorderLinkAdapter::QuitSendMs)
        && ns_localpeer::isPeerSameUser(socket)) {
        socket.write(ns_recordlink::userFrame(ns_recordlink::QuitRecorder).toLocal8Bit());
        socket.waitForBytesWritten(RecorderLinkAdapter::QuitSendMs);
        socket.disconnectFromServer();
    }
    if (pid <= 0)
        return;
    // The launched recorder is our child: one that has ended is collected
    // here, else it would stay listed under its name.
    const auto runs = [&] {
        DetachedProcess::reap(pid);
        return ns_procfs::processIdsByName(QString(), processName, uint(getuid()))
                .contains(int(pid));
    };
    QDeadlineTimer bound(boundMs);
    while (runs() && !bound.hasExpired())
        QThread::msleep(50);
    if (runs()) {
        qCWarning(lcRecorderLink).noquote()
                << processName << "did not end in time, ending process" << pid;
        machelper::KillProcess(int(pid));
        DetachedProcess::waitForEnd(pid, boundMs);
    }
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

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

RecorderTracker::RecorderTracker(RecorderLinkAdapter *adapter, int interval)
    : m_adapter(adapter)
{
    QTimer::singleShot(interval, this, &RecorderTracker::track);
}

void RecorderTracker::track()
{
    if (!m_adapter || !m_adapter->m_localClient || m_adapter->probe())
        return;
    qCInfo(lcRecorderLink).noquote() << m_adapter->m_traits.trackerLine;
    m_adapter->endLaunchedRecorder();
    m_adapter->armHeartbeat();
}

RecorderLinkAdapter::RecorderLinkAdapter(Traits traits)
    : m_traits(std::move(traits))
{}

RecorderLinkAdapter::~RecorderLinkAdapter() = default;

bool RecorderLinkAdapter::probe() const
{
    return QxNonBlockLocalClient::isServerExist(
            ns_recordlink::recorderServerName(m_traits.engineWord));
}

QString RecorderLinkAdapter::uiText(const QString &key) const
{
    UISettings *settings = UISettings::soleInstance();
    return settings ? settings->getString(key) : key;
}

bool RecorderLinkAdapter::prepareInitialize()
{
    return true;
}

void RecorderLinkAdapter::addStartMembers(QMap<QString, QString> &) {}

void RecorderLinkAdapter::addConfigMembers(QMap<QString, QString> &) {}

void RecorderLinkAdapter::reportMoment(Moment) {}

QString RecorderLinkAdapter::startFrame(int id, const QString &data) const
{
    return ns_recordlink::copyDataFrame(id, data);
}

bool RecorderLinkAdapter::initialize()
{
    qCInfo(lcRecorderLink).noquote() << m_traits.logName + QStringLiteral("::initialize");
    ReportCommonLog::keyInfo(
            ReportModule::replay, m_traits.initializingCode, m_traits.initializingText);
    if (m_initialized) {
        qCInfo(lcRecorderLink).noquote()
                << m_traits.logName + QStringLiteral("::already initialized");
    } else {
        if (!prepareInitialize())
            return false;
        m_initialized = true;
        m_recorderFailed = false;
        m_rtmpFailCount = 0;
        m_localServer = std::make_unique<QxLocalServerWrapper>();
        connect(m_localServer.get(),
                &QxLocalServerWrapper::signal_recvdata,
                this,
                &RecorderLinkAdapter::OnRecvClientData);
        const QString linkName = ns_recordlink::programServerName(m_traits.engineWord);
        if (!m_localServer->startServer(linkName))
            failWith(RecordAdapterSignal::kLinkUnavailable,
                     uiText(QStringLiteral("recordLinkUnavailable"))
                             .arg(ns_localsocket::socketPath(linkName)));
        m_localClient = std::make_unique<QxNonBlockLocalClient>();
        connect(NotificationCenter::instance(),
                &NotificationCenter::signal_networkReconnected,
                this,
                &RecorderLinkAdapter::onNetworkReconnected);
        ReportCommonLog::keyInfo(
                ReportModule::replay, m_traits.initializedCode, m_traits.initializedText);
    }
    if (probe()) {
        qCInfo(lcRecorderLink) << "-- initialized success immediately";
        recorderFound();
    } else {
        startRecorderAndSearch();
    }
    return true;
}

void RecorderLinkAdapter::uninitialize()
{
    qCInfo(lcRecorderLink).noquote() << m_traits.logName + QStringLiteral("::uninitialize");
    disconnect(NotificationCenter::instance(),
               &NotificationCenter::signal_networkReconnected,
               this,
               &RecorderLinkAdapter::onNetworkReconnected);
    if (m_localClient) {
        // Sent beside the queue: taking the link down drops what still waits
        // in it, and a recorder that never hears the quit would record on
        // (the TRTC recorder outlives the client).
        m_localClient->reset();
        quitRecorderInBackground();
    }
    if (m_localServer) {
        m_localServer->stopServer();
        m_localServer.reset();
    }
    m_localClient.reset();
    m_streamId.clear();
    m_initialized = false;
    m_startPending = false;
    m_pingArmed = false;
    m_rtmpFailCount = 0;
    m_tracker.reset();
}

QMap<QString, QString> RecorderLinkAdapter::configObject(const QHash<QString, QString> &config)
{
    QMap<QString, QString> object;
    take(object, config, "PlaybackDevice", "PlaybackDevice", "Default");
    take(object, config, "MicDevice", "MicDevice", "Default");
    takePair(object, config, "BaseX", "BaseY", "0", "0");
    takePair(object, config, "BaseWidth", "BaseHeight", "1080", "650");
    take(object, config, "Downscale", "Downscale", "1.0");
    take(object, config, "VideoBitrate", "RecordVideoBitrate", "400");
    take(object, config, "FPS", "RecordFPS", "15");
    take(object, config, "CaptureRegion", "CaptureRegion", "0");
    if (object.value(QStringLiteral("CaptureRegion")) == QLatin1String("1"))
        takePair(object, config, "CaptureRegionX", "CaptureRegionY", "32", "32");
    take(object, config, "Monitor", "Monitor", "0");
    take(object, config, "PublishURL", "RecordServerUrl", QString());
    object.insert(QStringLiteral("RecordWindowName"), QStringLiteral("KRFWindow"));
    return object;
}

QString RecorderLinkAdapter::objectText(const QMap<QString, QString> &object)
{
    JsonStrBuilder builder;
    for (auto member = object.cbegin(); member != object.cend(); ++member)
        builder.addStrNode(member.key(), member.value());
    return builder.toString();
}

void RecorderLinkAdapter::config(const QHash<QString, QString> &config)
{
    if (!m_initialized || config.isEmpty())
        return;
    qCInfo(lcRecorderLink).noquote() << m_traits.logName + QStringLiteral("::config:") << config;
    m_configHash = config;
    if (!probe()) {
        qCInfo(lcRecorderLink) << "-- recorder not started";
        return;
    }
    m_configMembers = configObject(config);
    addConfigMembers(m_configMembers);
    m_recordSpeaker = m_configMembers.value(QStringLiteral("PlaybackDevice"));
    m_recordMicrophone = m_configMembers.value(QStringLiteral("MicDevice"));
    m_configJson = objectText(m_configMembers);
}

void RecorderLinkAdapter::setRecordMicrophone(const QString &microphone)
{
    if (microphone == m_recordMicrophone)
        return;
    qCInfo(lcRecorderLink).noquote()
            << m_traits.logName + QStringLiteral("::setRecordMicrophone: micId=") << microphone;
    m_configHash.insert(QStringLiteral("MicDevice"), microphone);
    if (isRecroding() && !microphone.isEmpty() && m_localClient)
        sendToRecorder(ns_recordlink::copyDataFrame(ns_recordlink::UseMicrophone, microphone));
    m_recordMicrophone = microphone;
}

void RecorderLinkAdapter::setRecordSpeaker(const QString &speaker)
{
    if (speaker == m_recordSpeaker)
        return;
    qCInfo(lcRecorderLink).noquote()
            << m_traits.logName + QStringLiteral("::setRecordSpeaker: speakerId=") << speaker;
    m_configHash.insert(QStringLiteral("PlaybackDevice"), speaker);
    if (isRecroding() && m_localClient)
        sendToRecorder(ns_recordlink::copyDataFrame(ns_recordlink::UseSpeaker, speaker));
    m_recordSpeaker = speaker;
}

void RecorderLinkAdapter::startRecord(const QString &streamId, bool serverRecord)
{
    qCInfo(lcRecorderLink).noquote() << m_traits.logName + QStringLiteral("::startRecord:")
                                     << streamId << ", serverRecord=" << yesNo(serverRecord);
    if (!m_initialized) {
        qCInfo(lcRecorderLink) << "-- not initialized";
        reportMoment(Moment::StartWithoutInit);
        emitEvent(
                &RecordAdapterSignal::signal_recordException, 6, QStringLiteral("not initialized"));
        return;
    }
    m_streamId = streamId;
    m_serverRecord = serverRecord;
    m_rtmpFailCount = 0;
    m_startPending = true;
    m_recorderFailed = false;
    armHeartbeat();
    if (!probe()) {
        armTracker();
        qCInfo(lcRecorderLink).noquote() << m_traits.notFoundLine;
        return;
    }
    sendRecordMessage();
    m_startPending = false;
    emitEvent(&RecordAdapterSignal::signal_recordStarted, kRecordMode);
}

void RecorderLinkAdapter::sendRecordMessage()
{
    if (m_streamId.isEmpty())
        return;
    QMap<QString, QString> object = m_configMembers;
    object.insert(QStringLiteral("streamId"), m_streamId);
    addStartMembers(object);
    m_configJson = objectText(object);
    if (!m_localClient)
        return;
    const int id = m_serverRecord ? ns_recordlink::StartServerRecord : ns_recordlink::StartRecord;
    sendToRecorder(startFrame(id, m_configJson));
}

void RecorderLinkAdapter::stopRecord(bool quit)
{
    qCInfo(lcRecorderLink).noquote() << m_traits.logName + QStringLiteral("::stopRecord");
    if (!m_initialized)
        return;
    m_streamId.clear();
    m_micRestartCount = 0;
    m_recorderQuitting = false;
    m_tracker.reset();
    if (!m_localClient || !probe()) {
        qCInfo(lcRecorderLink).noquote() << m_traits.notFoundLine;
        return;
    }
    sendToRecorder(ns_recordlink::userFrame(ns_recordlink::StopRecord));
    if (quit)
        sendToRecorder(ns_recordlink::userFrame(ns_recordlink::QuitRecorder));
    emitEvent(&RecordAdapterSignal::signal_recordStopped, kRecordMode);
}

bool RecorderLinkAdapter::isRecroding()
{
    return m_localClient && !m_streamId.isEmpty() && probe();
}

bool RecorderLinkAdapter::isRecorderStart()
{
    return m_localClient && probe();
}

void RecorderLinkAdapter::enableMicRecord(bool enable)
{
    qCInfo(lcRecorderLink).noquote()
            << m_traits.logName + QStringLiteral("::enableMicRecord:") << yesNo(enable);
    if (!m_initialized || !m_localClient)
        return;
    if (!probe()) {
        qCInfo(lcRecorderLink).noquote() << m_traits.notFoundLine;
        return;
    }
    sendToRecorder(ns_recordlink::userFrame(ns_recordlink::EnableMicrophone,
                                            enable ? QStringLiteral("1") : QStringLiteral("0")));
}

void RecorderLinkAdapter::targetWindowResized()
{
    qCInfo(lcRecorderLink).noquote() << m_traits.logName + QStringLiteral("::targetWindowResized");
    if (!m_initialized || !m_localClient)
        return;
    if (!probe()) {
        qCInfo(lcRecorderLink).noquote() << m_traits.resizeNotFoundLine;
        return;
    }
    sendToRecorder(ns_recordlink::userFrame(ns_recordlink::WindowResized));
}

void RecorderLinkAdapter::sendToRecorder(const QString &frame)
{
    if (!m_localClient)
        return;
    m_localClient->sendDataToServer(ns_recordlink::recorderServerName(m_traits.engineWord), frame);
}

void RecorderLinkAdapter::quitRecorderInBackground()
{
    const QString socketPath
            = ns_localsocket::socketPath(ns_recordlink::recorderServerName(m_traits.engineWord));
    // A child of ours is ended with the adapter (RecordAdapter); a detached
    // recorder only through its id.
    const qint64 pid = m_recorderProcess ? 0 : m_launchedPid;
    const QString processName = m_traits.processName;
    const int bound = scaled(RecorderExitWaitMs);
    const auto quit = [socketPath, pid, processName, bound] {
        quitRecorder(socketPath, pid, processName, bound);
    };
    // As the program ends (a room left with the application's end) the pool
    // has been waited for already: a task started then would still run while
    // the program's statics are destroyed, the network's among them.
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        quit();
        return;
    }
    QThreadPool::globalInstance()->start(quit);
}

bool RecorderLinkAdapter::startRecorderAndSearch()
{
    const bool launched = launchNewRecorder();
    if (launched)
        armSearch();
    return launched;
}

bool RecorderLinkAdapter::launchNewRecorder()
{
    // What fails from here on is the new recorder's.
    m_recorderQuitting = false;
    return launchRecorder();
}

void RecorderLinkAdapter::armSearch()
{
    if (m_findArmed)
        return;
    m_findArmed = true;
    QTimer::singleShot(scaled(SearchMs), this, &RecorderLinkAdapter::findRecorder);
}

void RecorderLinkAdapter::armHeartbeat()
{
    if (m_pingArmed)
        return;
    m_pingArmed = true;
    QTimer::singleShot(scaled(HeartbeatMs), this, &RecorderLinkAdapter::pingRecorder);
}

void RecorderLinkAdapter::findRecorder()
{
    m_findArmed = false;
    if (!m_initialized)
        return;
    if (probe()) {
        qCInfo(lcRecorderLink).noquote() << m_traits.logName + QStringLiteral("::findRecorder: ok");
        recorderFound();
        return;
    }
    qCInfo(lcRecorderLink).noquote()
            << m_traits.logName + QStringLiteral("::findRecorder: recorder is not found");
    if (m_recorderFailed)
        return;
    armSearch();
    if (m_traits.relaunchWhileSearching)
        launchNewRecorder();
}

void RecorderLinkAdapter::recorderFound()
{
    m_tracker.reset();
    if (m_recorderFailed) {
        qCInfo(lcRecorderLink) << "--recorder failed";
        return;
    }
    if (!m_configHash.isEmpty()) {
        qCInfo(lcRecorderLink) << "--config recorder";
        config(m_configHash);
    }
    if (!m_streamId.isEmpty()) {
        qCInfo(lcRecorderLink).noquote() << "-- start record:" << m_streamId;
        startRecord(m_streamId, m_serverRecord);
    }
    if (m_traits.foundReported && !*m_traits.foundReported) {
        ReportCommonLog::keyInfo(
                ReportModule::replay, m_traits.foundCode, QStringLiteral("recorderFound"));
        *m_traits.foundReported = true;
    }
}

void RecorderLinkAdapter::pingRecorder()
{
    m_pingArmed = false;
    if (!m_initialized || m_streamId.isEmpty())
        return;
    if (m_recorderFailed) {
        m_startPending = true;
        qCInfo(lcRecorderLink).noquote()
                << m_traits.logName + QStringLiteral("::pingRecorder recorder failed");
        return;
    }
    // A recorder asked to quit would only refuse the request again; the
    // wait for its end launches the next one.
    if (m_recorderQuitting) {
        armHeartbeat();
        return;
    }
    if (!m_localClient || probe()) {
        sendRecordMessage();
        armHeartbeat();
        if (m_startPending) {
            m_startPending = false;
            emitEvent(&RecordAdapterSignal::signal_recordStarted, kRecordMode);
        }
        return;
    }
    qCInfo(lcRecorderLink).noquote()
            << m_traits.logName + QStringLiteral("::pingRecorder: recorder dead, restart it");
    m_startPending = true;
    emitEvent(&RecordAdapterSignal::signal_recordStopped, kRecordMode);
    startRecorderAndSearch();
    armTracker();
}

void RecorderLinkAdapter::armTracker()
{
    if (!m_tracker)
        m_tracker = makeTracker(scaled(m_traits.trackerMs));
}

void RecorderLinkAdapter::endLaunchedRecorder()
{
    if (m_recorderProcess && m_recorderProcess->state() != QProcess::NotRunning) {
        m_recorderProcess->kill();
        return;
    }
    if (m_launchedPid <= 0)
        return;
    // The id may have gone to another program since: end it only while it
    // still runs under the recorder's name.
    const QVector<int> named
            = ns_procfs::processIdsByName(QString(), m_traits.processName, uint(getuid()));
    if (named.contains(int(m_launchedPid)))
        machelper::KillProcess(int(m_launchedPid));
    DetachedProcess::reapWhenEnded(m_launchedPid, this);
    m_launchedPid = 0;
}

void RecorderLinkAdapter::OnRecvClientData(const QString &data)
{
    qCInfo(lcRecorderLink).noquote()
            << m_traits.logName + QStringLiteral("::OnRecvClientData:") << data;
    int id = 0;
    int value = 0;
    if (!ns_recordlink::parseReply(data, &id, &value) || id != ns_recordlink::StatusReport)
        return;
    dealMessageFromRecorder(id, value);
}

void RecorderLinkAdapter::failWith(int code, const QString &message)
{
    m_recorderFailed = true;
    emitEvent(&RecordAdapterSignal::signal_recordException, code, message);
}

void RecorderLinkAdapter::onPublishFailure()
{
    ++m_rtmpFailCount;
    emitEvent(&RecordAdapterSignal::signal_recordStopped, kRecordMode);
    qCCritical(lcRecorderLink).noquote()
            << QStringLiteral("--%1 failed to connect rtmp server:").arg(m_traits.engineWord)
            << m_rtmpFailCount;
    RunTimeState *state = ClientContext::clientContext
                                  ? ClientContext::clientContext->runTimeState.get()
                                  : nullptr;
    if (state && state->isMsgChannelConnect()) {
        if (m_rtmpFailCount < 3)
            return;
        qCInfo(lcRecorderLink).noquote()
                << QStringLiteral("--%1 connect rtmp server failed count > 2, try another server")
                           .arg(m_traits.engineWord);
        m_recorderFailed = true;
        sendToRecorder(ns_recordlink::userFrame(ns_recordlink::StopRecord));
        m_rtmpFailCount = 0;
        reportMoment(Moment::TryBackupServer);
        tryAnotherRecordServer();
        return;
    }
    // The count stays: the message channel's return resumes the recording.
    m_recorderFailed = true;
    sendToRecorder(ns_recordlink::userFrame(ns_recordlink::StopRecord));
}

void RecorderLinkAdapter::onNetworkResumed()
{
    qCInfo(lcRecorderLink).noquote()
            << QStringLiteral("--%1 network resumed").arg(m_traits.engineWord);
    if (!m_streamId.isEmpty())
        startRecord(m_streamId, m_serverRecord);
    emitEvent(&RecordAdapterSignal::signal_recordStarted, kRecordMode);
}

void RecorderLinkAdapter::restartForMicError()
{
    // Refusals of requests the quitting recorder had taken before it was
    // asked to quit: that recorder's failure was counted once already.
    if (m_recorderQuitting) {
        qCInfo(lcRecorderLink) << "--microphone failure of the quitting recorder, not counted";
        return;
    }
    qCInfo(lcRecorderLink).noquote()
            << m_traits.logName + QStringLiteral("::restartRecorderForMicError: count=")
            << m_micRestartCount;
    if (m_micRestartCount < 2) {
        ++m_micRestartCount;
        sendToRecorder(ns_recordlink::userFrame(ns_recordlink::StopRecord));
        sendToRecorder(ns_recordlink::userFrame(ns_recordlink::QuitRecorder));
        m_recorderFailed = false;
        m_recorderQuitting = true;
        QTimer::singleShot(
                scaled(QuitWaitMs), this, &RecorderLinkAdapter::waitRecorderClosedToRestart);
        return;
    }
    m_micRestartCount = 0;
    emitEvent(&RecordAdapterSignal::signal_recordException, 5, m_traits.micGiveUpText);
    reportMoment(Moment::MicRestartsExhausted);
}

void RecorderLinkAdapter::waitRecorderClosedToRestart()
{
    // An adapter taken down meanwhile launches nothing any more.
    if (!m_initialized)
        return;
    if (probe()) {
        QTimer::singleShot(
                scaled(QuitWaitMs), this, &RecorderLinkAdapter::waitRecorderClosedToRestart);
        return;
    }
    startRecorderAndSearch();
}

void RecorderLinkAdapter::tryAnotherRecordServer()
{
    const QString listText = m_configHash[QStringLiteral("RecordServerUrls")];
    const QString previous = m_configHash[QStringLiteral("RecordServerUrl")];
    QString server = previous;
    if (!listText.isEmpty()) {
        const QStringList servers = listText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const int next = servers.indexOf(previous) + 1;
        if (next < servers.size()) {
            server = servers.at(next);
        } else {
            emitEvent(&RecordAdapterSignal::signal_recordException,
                      4,
                      uiText(m_traits.serversExhaustedKey));
            if (!servers.isEmpty())
                server = servers.first();
            reportMoment(Moment::ServersExhausted);
        }
    }
    m_configHash.insert(QStringLiteral("RecordServerUrl"), server);
    if (server != previous)
        emitEvent(&RecordAdapterSignal::signal_recordSeverChanged, server);
    qCInfo(lcRecorderLink).noquote()
            << m_traits.logName + QStringLiteral("::tryAnotherRecorderServer:") << server;
    config(m_configHash);
    m_recorderFailed = false;
    m_rtmpFailCount = 0;
    armHeartbeat();
}

void RecorderLinkAdapter::onNetworkReconnected()
{
    qCInfo(lcRecorderLink).noquote() << m_traits.logName + QStringLiteral("::onNetworkReconnected");
    if (m_streamId.isEmpty() || !m_recorderFailed || m_rtmpFailCount <= 0)
        return;
    qCInfo(lcRecorderLink).noquote()
            << QStringLiteral("--restart %1 record").arg(m_traits.engineWord);
    m_recorderFailed = false;
    m_rtmpFailCount = 0;
    armHeartbeat();
}
