// LargeClassLineManager: the lines of a large class, the watch of the
// player, and resolving a line's RTMP address through its CDN supplier's
// HTTP DNS service.

#include "largeclasslinemanager.h"

#include "adapter/captureadapter.h"
#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "report/modules/reportavkeyevent.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <vector>

Q_LOGGING_CATEGORY(lcLines, "classdesk.largeclasslines")

// A line as the preparation for a stream works on it: a copy, so that a
// configuration arriving while addresses are resolved frees nothing in use.
struct PreparedLine
{
    int supplier = 0;
    QString playUrl;
};

namespace {

// The watch's limits. No configuration key changes them.
constexpr int kLiveConnectTimeoutMs = 5000;
constexpr int kLiveFirstVideoTimeoutMs = 2000;
constexpr int kLiveDataUpdateTimeoutMs = 5000;
// Silent data checks in a row before the line changes: the same number as
// the check's interval in ms (some seven hours of checks), as it has always
// been.
constexpr int kLiveDataStallChecks = kLiveDataUpdateTimeoutMs;
// Buffering periods older than this many seconds (not ms: some eight hours)
// leave the statistics.
constexpr qint64 kLiveSeriousBufferPeriodSecs = 30000;
constexpr int kLiveSeriousBufferTimeoutMs = 5000;
constexpr int kLiveSeriousBufferMinBufferMs = 500;
constexpr int kLiveChangeLineNumberLimit = 3;

constexpr int kChangeLineIntervalMs = 8000;
constexpr int kTipsDelayMs = 500;
constexpr qint64 kSeriousTipSpacingMs = 300000;

// The player's status and error codes.
constexpr int kStatusConnected = 2004;
constexpr int kStatusBufferingBegan = 2012;
constexpr int kStatusBufferingEnded = 2013;
constexpr int kStatusFirstVideoFrame = 2014;
constexpr int kErrorFailed = 1001;
constexpr int kErrorNetwork = 1006;
constexpr int kErrorFailedToo = 1007;

// Resolving addresses waits for HTTP replies; a configuration that replaces
// the lines meanwhile makes the preparation start over on the new lines.
// The last pass puts the stream id in without resolving, so it always ends.
constexpr int kPreparePasses = 3;

// The CDN suppliers whose addresses are resolved.
constexpr int kSupplierWs = 1;
constexpr int kSupplierAli = 2;

const char kLastLineKey[] = "lastPlayCdnForLargeClass";
const char kRecordTimeFormat[] = "yyyy.MM.dd hh:mm:ss";

// The text the report carries for a reason of change.
QString reasonText(LargeClassLineManager::euChangeUrlReason reason)
{
    const int first = LargeClassLineManager::ChangeReason_NotConnected;
    const int last = LargeClassLineManager::ChangeReason_PlayerNetError;
    return reason >= first && reason <= last ? QString::number(reason - first + 1) : QString();
}

QString recordTime(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QLatin1String(kRecordTimeFormat));
}

// Whole seconds since the epoch of a time written as recordTime writes it.
qint64 recordSeconds(const QString &text)
{
    return QDateTime::fromString(text, QLatin1String(kRecordTimeFormat)).toSecsSinceEpoch();
}

// The lines with the stream id put in, as copies.
std::vector<PreparedLine> substitutedLines(const BackupLines &lines, const QString &streamId)
{
    std::vector<PreparedLine> prepared;
    prepared.reserve(lines.lineList.size());
    for (const auto &line : lines.lineList) {
        QString address = line->url;
        prepared.push_back({line->supplier, address.replace(QLatin1String("{sid}"), streamId)});
    }
    return prepared;
}

} // namespace

LargeClassLineManager::LargeClassLineManager(QObject *parent)
    : QObject(parent)
    , m_requestServerTimer(new QTimer(this))
    , m_firstFrameTimer(new QTimer(this))
    , m_dataUpdateTimer(new QTimer(this))
    , m_bufferNullTimer(new QTimer(this))
    , m_changeLineTimer(new QTimer(this))
    , m_clock(&QDateTime::currentMSecsSinceEpoch)
{
    m_changeLineTimer->setInterval(kChangeLineIntervalMs);
    connect(m_requestServerTimer,
            &QTimer::timeout,
            this,
            &LargeClassLineManager::requestServerTimeOut);
    connect(m_firstFrameTimer, &QTimer::timeout, this, &LargeClassLineManager::firstFrameTimeOut);
    connect(m_dataUpdateTimer, &QTimer::timeout, this, &LargeClassLineManager::dataUpdateTimeout);
    connect(m_bufferNullTimer, &QTimer::timeout, this, &LargeClassLineManager::bufferNullTimeOut);
    connect(m_changeLineTimer, &QTimer::timeout, this, &LargeClassLineManager::changeLineTimeOut);
}

LargeClassLineManager::~LargeClassLineManager()
{
    reset();
    if (soleInstance == this)
        soleInstance = nullptr;
}

void LargeClassLineManager::parseBackupLines(const QString &configText)
{
    qCDebug(lcLines) << "LargeClassLineManager::parseBackupLines";
    backupLines.clearLines();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(configText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcLines).noquote() << "--configuration is no JSON:" + error.errorString();
        return;
    }
    const QJsonArray lines = document.object().value(QLatin1String("new_pull_list")).toArray();
    for (const QJsonValue &line : lines)
        backupLines.addLine(BLine::fromJson(line.toObject()));
    backupLines.useServerLines = true;
    m_linesReady = true;

    const std::pair<const char *, qint64> limits[] = {
            {"--liveConnectTimeout:", kLiveConnectTimeoutMs},
            {"--liveFirstVideoTimeout:", kLiveFirstVideoTimeoutMs},
            {"--liveDataUpdateTimeout:", kLiveDataUpdateTimeoutMs},
            {"--liveSeriousBufferPeriod:", kLiveSeriousBufferPeriodSecs},
            {"--liveSeriousBufferTimeout:", kLiveSeriousBufferTimeoutMs},
            {"--liveSeriousBufferMinBuffer:", kLiveSeriousBufferMinBufferMs},
            {"--liveChangeLineNumberLimit:", kLiveChangeLineNumberLimit},
    };
    for (const auto &[label, value] : limits)
        qCDebug(lcLines).noquote() << QLatin1String(label) + QString::number(value);
}

PlayerAdapter *LargeClassLineManager::attachedPlayer() const
{
    return m_attachedPlayer;
}

void LargeClassLineManager::attachPlayer(PlayerAdapter *player)
{
    if (player == m_attachedPlayer)
        return;
    if (m_attachedPlayer)
        disconnect(m_attachedPlayer, nullptr, this, nullptr);
    m_currentStream.clear();
    m_attachedPlayer = player;
    if (!player)
        return;
    connect(player, &PlayerAdapter::signal_playerStart, this, &LargeClassLineManager::onPlayStart);
    connect(player, &PlayerAdapter::signal_playerStop, this, &LargeClassLineManager::onPlayStop);
    connect(player,
            &PlayerAdapter::signal_playerStatusChanged,
            this,
            &LargeClassLineManager::onPlayStatus);
    connect(player, &PlayerAdapter::signal_playerError, this, &LargeClassLineManager::onPlayError);
}

void LargeClassLineManager::playStream(const QString &streamId)
{
    qCDebug(lcLines).noquote() << "LargeClassLineManager::playStream:" + streamId;
    if (!streamId.isEmpty() && streamId == m_currentStream)
        return;
    const quint64 ticket = ++m_playTicket;
    QPointer<LargeClassLineManager> self(this);
    instanceStreamBackupLines(streamId, ticket);
    // Gone, or overtaken by a later request or a reset while addresses were
    // resolved: that one decides what plays.
    if (!self || ticket != m_playTicket)
        return;
    if (!m_attachedPlayer)
        return;
    const QString address = getFirstLine(streamId);
    m_attachedPlayer->setStream(address, m_attachedPlayer->streamType());
    m_attachedPlayer->play();
    m_currentStream = streamId;
}

void LargeClassLineManager::instanceStreamBackupLines(const QString &streamId, quint64 playTicket)
{
    QPointer<LargeClassLineManager> self(this);
    for (int pass = 1; pass <= kPreparePasses; ++pass) {
        const quint64 generation = backupLines.generation();
        std::vector<PreparedLine> prepared = substitutedLines(backupLines, streamId);
        // The last pass does not wait, so nothing can replace the lines under it.
        if (pass < kPreparePasses) {
            for (PreparedLine &line : prepared) {
                const QString resolved = resolvedAddress(line);
                if (!self || playTicket != m_playTicket)
                    return;
                if (generation != backupLines.generation())
                    break;
                if (!resolved.isEmpty())
                    line.playUrl = resolved;
            }
        }
        if (generation == backupLines.generation()) {
            applyPreparedLines(prepared);
            return;
        }
        qCInfo(lcLines) << "--lines replaced while being prepared, preparing the new ones";
    }
}

QString LargeClassLineManager::resolvedAddress(const PreparedLine &line) const
{
    if (line.supplier == kSupplierAli)
        return getAliRtmpPath(line.playUrl);
    if (line.supplier == kSupplierWs)
        return getWsRtmpPath(line.playUrl);
    return {};
}

void LargeClassLineManager::applyPreparedLines(const std::vector<PreparedLine> &prepared)
{
    for (size_t i = 0; i < prepared.size(); ++i)
        backupLines.lineList[i]->playUrl = prepared[i].playUrl;
    backupLines.nextLineEnabled = true;
    backupLines.currentIndex = -1;
    if (!backupLines.lineList.empty())
        backupLines.getNextLine();
}

QString LargeClassLineManager::getFirstLine(const QString &streamId)
{
    qCDebug(lcLines) << "LargeClassLineManager::getFirstLine";
    ClientContext *context = ClientContext::clientContext;
    QString server = context ? context->getParameter(QStringLiteral("streamServerUrl")) : QString();
    qCDebug(lcLines).noquote() << "--default server:" + server;

    if (!backupLines.lineList.empty()) {
        const QString last
                = context ? context->getLocalData(QLatin1String(kLastLineKey)) : QString();
        qCDebug(lcLines).noquote() << "--last cnd:" + last;
        BLine *line = backupLines.getLineByUrl(last);
        if (line) {
            backupLines.currentIndex = backupLines.indexOfLine(line);
        } else {
            qCDebug(lcLines) << "-- last cdn not exists";
            line = backupLines.getCurrentLine();
        }
        rememberLine(line->url);
        qCDebug(lcLines).noquote() << "-- use the frist cdn:" + line->url;
        return line->playUrl;
    }

    if (!server.endsWith(QLatin1Char('/')) && !server.endsWith(QLatin1Char('\\')))
        server += QLatin1Char('/');
    const QString address = server + streamId;
    backupLines.setOriginalUrl(address);
    qCDebug(lcLines).noquote() << "--use origine cdn:" + address;
    return address;
}

void LargeClassLineManager::manualChangeLine(const QString &srcUrl)
{
    BLine *line = backupLines.getLineByUrl(srcUrl);
    if (!line)
        return;
    if (m_attachedPlayer)
        m_attachedPlayer->setStream(line->playUrl, m_attachedPlayer->streamType());
    backupLines.currentIndex = backupLines.indexOfLine(line);
    m_autoChangeCount = 0;
    rememberLine(line->url);
    emitStatus(PlayStatus_ManuallyChanged);
}

int LargeClassLineManager::getLineSupplierBySrcUrl(const QString &srcUrl) const
{
    const BLine *line = backupLines.getLineByUrl(srcUrl);
    return line ? line->supplier : 0;
}

void LargeClassLineManager::reset()
{
    destroyTime();
    m_changeLineTimer->stop();
    // A player that lives on must not drive the watch of the next one.
    if (m_attachedPlayer)
        disconnect(m_attachedPlayer, nullptr, this, nullptr);
    m_attachedPlayer = nullptr;
    m_noDataTicks = 0;
    m_bufferingStartTime = 0;
    m_skipFirstBufferingRecord = true;
    m_firstSeriousTip = true;
    m_bufferingNow = false;
    m_lastSeriousTipTime = 0;
    m_autoChangeCount = 0;
    m_currentStream.clear();
    ++m_playTicket;
}

void LargeClassLineManager::onPlayStart()
{
    m_waitingConnect = true;
    m_waitingFirstFrame = true;
    m_waitingData = true;
    restart(m_requestServerTimer, kLiveConnectTimeoutMs);
}

void LargeClassLineManager::onPlayStop()
{
    destroyTime();
}

void LargeClassLineManager::onPlayStatus(const PlayerAdapter *, int status_code)
{
    switch (status_code) {
    case kStatusConnected:
        m_waitingConnect = false;
        m_requestServerTimer->stop();
        restart(m_firstFrameTimer, kLiveFirstVideoTimeoutMs);
        break;
    case kStatusBufferingBegan:
        m_bufferingStartTime = now();
        m_waitingData = true;
        m_bufferingNow = true;
        restart(m_bufferNullTimer, kLiveDataUpdateTimeoutMs);
        QTimer::singleShot(scaled(kTipsDelayMs), this, &LargeClassLineManager::tipsChange);
        break;
    case kStatusBufferingEnded:
        reportBufferingTime();
        m_bufferingNow = false;
        m_waitingData = false;
        m_bufferNullTimer->stop();
        emitStatus(PlayStatus_BufferingOver);
        if (!m_bufferingRecords.isEmpty())
            seriousBufferStatistics();
        break;
    case kStatusFirstVideoFrame:
        m_waitingFirstFrame = false;
        emitStatus(PlayStatus_FirstFrame);
        emitStatus(PlayStatus_FrameShown);
        m_firstFrameTimer->stop();
        if (m_changeLineTimer->isActive()) {
            m_changeLineTimer->stop();
            destroyTime();
        }
        restart(m_dataUpdateTimer, kLiveDataUpdateTimeoutMs);
        break;
    default:
        break;
    }
}

void LargeClassLineManager::onPlayError(const PlayerAdapter *, int error_code)
{
    if (error_code == kErrorFailed || error_code == kErrorFailedToo)
        m_lastChangeReason = ChangeReason_PlayerFailed;
    else if (error_code == kErrorNetwork)
        m_lastChangeReason = ChangeReason_PlayerNetError;
    destroyTime();
    if (m_changeLineTimer->isActive())
        return;
    restart(m_changeLineTimer, kChangeLineIntervalMs);
    reconnectForReason(m_lastChangeReason);
}

void LargeClassLineManager::reconnectForReason(euChangeUrlReason code)
{
    destroyTime();
    qCDebug(lcLines).noquote() << "LargeClassLineManager::reconnectForReason:" << int(code);
    if (isPlayerPlaying() && m_linesReady)
        changeToNextLine(code);
}

void LargeClassLineManager::destroyTime()
{
    qCDebug(lcLines) << "LargeClassLineManager::destroyTime";
    m_waitingConnect = false;
    m_waitingFirstFrame = false;
    m_waitingData = false;
    m_requestServerTimer->stop();
    m_firstFrameTimer->stop();
    m_bufferNullTimer->stop();
    m_dataUpdateTimer->stop();
    m_bufferingRecords.clear();
}

void LargeClassLineManager::requestServerTimeOut()
{
    watchdogFired("requestServerTimeOut",
                  m_requestServerTimer,
                  m_waitingConnect,
                  ChangeReason_NotConnected);
}

void LargeClassLineManager::firstFrameTimeOut()
{
    watchdogFired(
            "firstFrameTimeOut", m_firstFrameTimer, m_waitingFirstFrame, ChangeReason_NoFirstFrame);
}

void LargeClassLineManager::dataUpdateTimeout()
{
    if (!isPlayerPlaying())
        return;
    if (m_attachedPlayer->getReceivedBitrate() > 0) {
        m_noDataTicks = 0;
        return;
    }
    if (++m_noDataTicks < kLiveDataStallChecks)
        return;
    qCDebug(lcLines) << "LargeClassLineManager::dataUpdateTimeout";
    m_noDataTicks = 0;
    reconnectForReason(ChangeReason_NoData);
}

void LargeClassLineManager::bufferNullTimeOut()
{
    watchdogFired(
            "bufferNullTimeOut", m_bufferNullTimer, m_waitingData, ChangeReason_StillBuffering);
}

void LargeClassLineManager::watchdogFired(const char *slot,
                                          QTimer *timer,
                                          bool stillOwed,
                                          euChangeUrlReason reason)
{
    // In error mode the change timer changes lines; the watchdogs keep
    // running and only say that they fired.
    if (m_changeLineTimer->isActive()) {
        qCDebug(lcLines).noquote() << QLatin1String("LargeClassLineManager::") + QLatin1String(slot)
                                              + QLatin1String(" changeLineTimer->isActive()");
        return;
    }
    timer->stop();
    if (stillOwed)
        reconnectForReason(reason);
}

void LargeClassLineManager::changeLineTimeOut()
{
    reconnectForReason(m_lastChangeReason);
}

bool LargeClassLineManager::changeToNextLine(euChangeUrlReason reason)
{
    const BLine *current = backupLines.getCurrentLine();
    const int fromSupplier = current ? current->supplier : 0;
    const QString fromAddress = current ? current->playUrl : QString();
    const BLine *next = backupLines.getNextLine();
    if (!next)
        return false;
    if (!isPlayerPlaying())
        return false;
    const BLine line = *next;
    qCDebug(lcLines).noquote() << "LargeClassLineManager::changeToNextUrl: currentline= "
                                          + fromAddress;
    qCDebug(lcLines).noquote() << "--to-next-line= " + line.playUrl;
    qCDebug(lcLines).noquote() << "-- auto-live-line-change-reason:" << int(reason);
    ReportAVKeyEvent::reportAutoChangeLiveLine(fromSupplier, line.supplier, reasonText(reason));
    m_attachedPlayer->setStream(line.playUrl, m_attachedPlayer->streamType());
    ++m_autoChangeCount;
    rememberLine(line.url);
    if (m_autoChangeCount >= kLiveChangeLineNumberLimit) {
        m_autoChangeCount = 0;
        emitStatus(PlayStatus_AutoChangeLimit);
    }
    emitStatus(PlayStatus_AutoChanged);
    return true;
}

void LargeClassLineManager::reportBufferingTime()
{
    if (m_skipFirstBufferingRecord) {
        m_skipFirstBufferingRecord = false;
        return;
    }
    if (m_bufferingStartTime == 0)
        return;
    const qint64 end = now();
    const double lengthMs = double(end - m_bufferingStartTime);
    m_bufferingStartTime = 0;
    if (isPlayerPlaying())
        m_bufferingRecords.insert(recordTime(end), lengthMs);
}

void LargeClassLineManager::seriousBufferStatistics()
{
    if (!isPlayerPlaying())
        return;
    const qint64 nowSeconds = recordSeconds(recordTime(now()));
    int sum = 0;
    bool serious = false;
    for (auto record = m_bufferingRecords.begin(); record != m_bufferingRecords.end();) {
        const qint64 age = nowSeconds - recordSeconds(record.key());
        if (age > kLiveSeriousBufferPeriodSecs || record.value() < kLiveSeriousBufferMinBufferMs) {
            record = m_bufferingRecords.erase(record);
            continue;
        }
        sum = int(sum + record.value());
        if (sum >= kLiveSeriousBufferTimeoutMs) {
            serious = true;
            break;
        }
        ++record;
    }
    if (!serious)
        return;
    m_bufferingRecords.clear();
    const qint64 time = now();
    if (!m_firstSeriousTip && time - m_lastSeriousTipTime <= kSeriousTipSpacingMs)
        return;
    m_firstSeriousTip = false;
    m_lastSeriousTipTime = time;
    emitStatus(PlayStatus_SeriousBuffering);
}

void LargeClassLineManager::tipsChange()
{
    emitStatus(m_bufferingNow ? PlayStatus_StillBuffering : PlayStatus_BufferingOver);
}

bool LargeClassLineManager::isPlayerPlaying() const
{
    return m_attachedPlayer && m_attachedPlayer->isPlaying();
}

void LargeClassLineManager::rememberLine(const QString &url)
{
    if (ClientContext::clientContext)
        ClientContext::clientContext->localData.insert(QLatin1String(kLastLineKey), url);
}

void LargeClassLineManager::emitStatus(PlayStatus status)
{
    emit signal_playStatus(status, backupLines.currentIndex);
}

void LargeClassLineManager::restart(QTimer *timer, int intervalMs)
{
    timer->start(scaled(intervalMs));
}

int LargeClassLineManager::scaled(int ms) const
{
    return qMax(1, qRound(ms * m_timeScale));
}

namespace {

const char kWsDnsKey[] = "wsHttpDnsUrl";
const char kAliDnsKey[] = "aliHttpDnsUrl";
const int kMaxPlayAddressLength = 2048;

QString setting(const char *key)
{
    return ClientContext::clientContext
                   ? ClientContext::clientContext->getParameter(QLatin1String(key))
                   : QString();
}

// The answer is fetched over plain HTTP and becomes what the player opens:
// only a well-formed RTMP address of bounded length gets that far.
bool isPlayableAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > kMaxPlayAddressLength)
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("rtmp") || scheme == QLatin1String("rtmps"))
           && !url.host().isEmpty();
}

// The resolved address, or empty when it is not one to play.
QString playable(const QString &address)
{
    if (isPlayableAddress(address))
        return address;
    qCWarning(lcLines).noquote() << "--unusable address of" << address.size() << "characters";
    return {};
}

// The body of a GET to the HTTP DNS service, or empty (the error logged).
QString resolve(QNetworkRequest &request)
{
    QString result;
    QString error;
    DefaultBusinessService *service = ClientContext::clientContext
                                              ? ClientContext::clientContext->businessService
                                              : nullptr;
    if (!service)
        return {};
    service->syncRequestGet(request, result, error);
    if (result.isEmpty() && !error.isEmpty())
        qCDebug(lcLines).noquote() << "--error=" + error;
    return result;
}

} // namespace

QString LargeClassLineManager::getWsRtmpPath(const QString &url) const
{
    qCDebug(lcLines).noquote() << "LargeClassLineManager::getWsRtmpPath:" + url;
    const QString service = setting(kWsDnsKey);
    if (service.isEmpty()) {
        qCWarning(lcLines) << "--no setting" << kWsDnsKey;
        return {};
    }
    QNetworkRequest request{QUrl(service)};
    request.setRawHeader("WS_URL", url.toUtf8());
    request.setRawHeader("WS_RETIP_NUM", "1");
    request.setRawHeader("WS_URL_TYPE", "3");
    const QString result = resolve(request);
    if (result.isEmpty())
        return {};
    qCDebug(lcLines).noquote() << "--result=" + result;
    return playable(result);
}

QString LargeClassLineManager::getAliRtmpPath(const QString &url) const
{
    qCDebug(lcLines).noquote() << "LargeClassLineManager::getAliRtmpPath:" + url;
    const QString service = setting(kAliDnsKey);
    if (service.isEmpty()) {
        qCWarning(lcLines) << "--no setting" << kAliDnsKey;
        return {};
    }
    const QHash<QString, QString> parts = getAliUrlComponents(url);
    const QString host = parts.value(QStringLiteral("host_"));
    const QString app = parts.value(QStringLiteral("app_"));
    const QString stream = parts.value(QStringLiteral("stream_"));
    // Each value encoded, so that none can add parameters of its own.
    QNetworkRequest request{QUrl(service + QLatin1String("/dns_resolve_stream?")
                                         + QStringLiteral("host=%1&stream=%2&app=%3&client=1.1.1.1")
                                                   .arg(DefaultBusinessService::queryValue(host),
                                                        DefaultBusinessService::queryValue(stream),
                                                        DefaultBusinessService::queryValue(app)),
                                 QUrl::TolerantMode)};
    const QString result = resolve(request);
    if (result.isEmpty())
        return {};
    qCDebug(lcLines).noquote() << "--result=" + result;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    const QJsonObject reply = document.object();
    const QString replyHost = reply.value(QLatin1String("host")).toString();
    const QJsonArray ips = reply.value(QLatin1String("ips")).toArray();
    if (ips.isEmpty()) {
        qCDebug(lcLines) << "--result json is invalid";
        return {};
    }
    const QString ip = ips.first().toString();
    if (ip.isEmpty()) {
        qCDebug(lcLines) << "--no ips";
        return playable(QStringLiteral("rtmp://%1/%2/%3").arg(replyHost, app, stream));
    }
    qCDebug(lcLines).noquote() << "--ips:" + ip;
    return playable(QStringLiteral("rtmp://%1/%2/%3/%4").arg(ip, replyHost, app, stream));
}

QHash<QString, QString> LargeClassLineManager::getAliUrlComponents(const QString &url)
{
    QString rest = url;
    rest.remove(QStringLiteral("rtmp://"));
    const int firstSlash = rest.indexOf(QLatin1Char('/'));
    const int lastSlash = rest.lastIndexOf(QLatin1Char('/'));
    const QString stream = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    if (firstSlash < 0)
        return {{QStringLiteral("host_"), rest},
                {QStringLiteral("app_"), rest},
                {QStringLiteral("stream_"), stream}};
    return {{QStringLiteral("host_"), rest.left(firstSlash)},
            {QStringLiteral("app_"), rest.mid(firstSlash + 1, qMax(0, lastSlash - firstSlash - 1))},
            {QStringLiteral("stream_"), stream}};
}
