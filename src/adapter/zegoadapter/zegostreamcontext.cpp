#include "zegostreamcontext.h"

#include "adapter/engineshutdown.h"
#include "adapter/qxadapter/qxstreamcontext.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "utils/booltext.h"
#include "utils/json.h"
#include "utils/standardpath/standardpath.h"
#include "zegocallback.h"
#include "zegoenginelog.h"
#include "zegokitowners.h"
#include "zegoplayeradapter.h"
#include "zegostreamsession.h"
#include "zegovideocapturefactory.h"

#include <zegoavapi.h>

#include <QJsonDocument>
#include <QJsonObject>

Q_LOGGING_CATEGORY(lcZego, "classdesk.stream.zego")

namespace {

constexpr unsigned int qualityMonitorCycleMs = 6000;
constexpr int zegoStreamContextKitLogLevel = 4;
constexpr unsigned int zegoStreamContextKitLogFileBytes = 5 * 1024 * 1024;
// The kit takes exactly this many bytes of application sign.
constexpr int zegoStreamContextAppSignBytes = 32;
const QString appSignatureKey = QStringLiteral("appSignature");

// The configuration as the client log may hold it: the sign is taken out of
// the parsed object, so no spelling of it can slip through.
QString configForLog(const QString &config)
{
    QJsonObject object = QJsonDocument::fromJson(config.toUtf8()).object();
    object.remove(appSignatureKey);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool isSameCityClass()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass && context->currentClass->sameCity;
}

QString kitLogFolder()
{
    QString folder;
    StandardPath::getAppDataDir(folder);
    return folder + QStringLiteral("/zegolog/");
}

} // namespace

struct ZegoStreamContext::Config
{
    uint32_t appId = 0;
    int businessType = 0;
    QString appSignature;
    bool forLargeClass = false;
    QString streamServerUrl;
    bool needRtmpPlayer = false;
};

ZegoStreamContext::Config ZegoStreamContext::parseConfig(const QString &config)
{
    Json reader(config);
    Config parsed;
    parsed.appId = reader.getString(QStringLiteral("appId")).toUInt();
    parsed.businessType = reader.getInt(QStringLiteral("businessType"), 0);
    parsed.appSignature = reader.getString(appSignatureKey);
    parsed.forLargeClass
            = reader.getString(QStringLiteral("forLargeClass")) == QLatin1String("true");
    parsed.streamServerUrl = reader.getString(QStringLiteral("streamServerUrl"));
    parsed.needRtmpPlayer
            = reader.getString(QStringLiteral("needRtmpPlayer")) == QLatin1String("true");
    return parsed;
}

ZegoStreamContext::ZegoStreamContext()
    : m_captureFactory(std::make_unique<ZegoExternalCaptureFactory>())
    , m_callback(std::make_unique<ZegoCallback>())
{
    registerCallbacks();

    ZegoSignalObject *events = kitEvents();
    connect(events, &ZegoSignalObject::signal_sdkInited, this, &ZegoStreamContext::onSdkInited);
    connectRoomEvents(events);
    connectDeviceEvents(events);

    m_qosItems = QStringList{QStringLiteral("upBitrate"),
                             QStringLiteral("upFps"),
                             QStringLiteral("upLostRate"),
                             QStringLiteral("upQuality"),
                             QStringLiteral("upDelay"),
                             QStringLiteral("downBitrate"),
                             QStringLiteral("downFps"),
                             QStringLiteral("downLostRate"),
                             QStringLiteral("downQuality"),
                             QStringLiteral("downDelay")};
    m_testItems = QStringList{QStringLiteral("camera"),
                              QStringLiteral("microphone"),
                              QStringLiteral("speaker"),
                              QStringLiteral("speakerListen")};

    ZEGO::AV::SetPlayQualityMoniterCycle(qualityMonitorCycleMs);
    ZEGO::AV::SetPublishQualityMoniterCycle(qualityMonitorCycleMs);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetPlayQualityMoniterCycle, SetPublishQualityMoniterCycle, "
                    "cycle=%u",
                    qualityMonitorCycleMs);
}

ZegoStreamContext::~ZegoStreamContext()
{
    if (m_volumeTimer != -1)
        killTimer(m_volumeTimer);
    delete m_cameraAdapter.data();
    delete m_screenAdapter.data();
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::~ZegoStreamContext finish");
}

ZegoSignalObject *ZegoStreamContext::kitEvents() const
{
    return m_callback->signalObject();
}

int ZegoStreamContext::appMode()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->appMode : 0;
}

ZegoStreamContext *ZegoStreamContext::current()
{
    return qobject_cast<ZegoStreamContext *>(streamContext);
}

ZegoStreamSession *ZegoStreamContext::zegoSession()
{
    return qobject_cast<ZegoStreamSession *>(streamSession);
}

ZegoExternalCaptureFactory *ZegoStreamContext::getExternalCaptureFactory()
{
    ZegoStreamContext *engine = current();
    return engine ? engine->m_captureFactory.get() : nullptr;
}

void ZegoStreamContext::registerCallbacks()
{
    ZEGO::AV::SetCallback2(m_callback.get());
    ZEGO::AV::SetDeviceStateCallback(m_callback.get());
    ZEGO::MIXSTREAM::SetMixStreamExCallback(m_callback.get());
    ZEGO::AV::SetLiveEventCallback(m_callback.get());
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetCallback2, SetDeviceStateCallback, "
                    "SetMixStreamExCallback, SetLiveEventCallback");
}

void ZegoStreamContext::unregisterFromKit()
{
    ZEGO::AV::SetDeviceStateCallback(nullptr);
    ZEGO::VCAP::SetVideoCaptureFactory(nullptr, ZEGO::AV::PUBLISH_CHN_AUX);
    ZEGO::AV::SetCallback2(nullptr);
    ZEGO::MIXSTREAM::SetMixStreamExCallback(nullptr);
    ZEGO::AV::SetLiveEventCallback(nullptr);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetDeviceStateCallback, SetVideoCaptureFactory, "
                    "SetCallback2, SetMixStreamExCallback, SetLiveEventCallback, null");
}

void ZegoStreamContext::initialize(const QString &config)
{
    qCInfo(lcZego).noquote() << "ZegoStreamContext::initialize:" + configForLog(config);
    if (initialized) {
        applyMirrorSetting();
        qCInfo(lcZego) << "-- has initialized";
        return;
    }
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::initialize, config");
    ZegoSignalObject::registerKitMetaTypes();
    freeStaticVars();

    const Config parsed = parseConfig(config);
    const bool needRtmpPlayer = parsed.needRtmpPlayer || isSameCityClass();
    auto *engine = new ZegoStreamContext;
    streamContext = engine;
    engine->m_appId = parsed.appId;
    engine->m_businessType = parsed.businessType;
    engine->m_appSignature = parsed.appSignature;
    engine->m_forLargeClass = parsed.forLargeClass;
    engine->m_streamServerUrl = parsed.streamServerUrl;

    if (!engine->startKit()) {
        // The engine stays the current context; the next start replaces it.
        qCWarning(lcZego) << "--initialize failed";
        emit signalObject()->signal_initializeFailed();
        ZEGO_ENGINE_ERROR("ZEGO set ZEGO::AV::InitSDK error");
        return;
    }
    engine->createStreamSession();
    engine->configureStartedKit();
    qCInfo(lcZego).noquote() << QStringLiteral(" needRtmpPlayer:") + boolWord(needRtmpPlayer);
    if (needRtmpPlayer && !QxStreamContext::initializeAsRtmpContext()) {
        qCWarning(lcZego) << "--initialize rtmp context failed";
        emit signalObject()->signal_initializeFailed();
        return;
    }
    engine->startVolumeMonitor();
    initialized = true;
    emit signalObject()->signal_initializeSuccessed();
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::initialize finish");
}

bool ZegoStreamContext::startKit()
{
    // The kit knows no negative business types.
    const int kitBusinessType = qMax(m_businessType, 0);
    ZEGO::AV::SetBusinessType(kitBusinessType);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetBusinessType, type=%d", kitBusinessType);

    const int playChannels = ZEGO::AV::GetMaxPlayChannelCount();
    if (playChannels < _getMaxPlayerCount())
        qCCritical(lcZego).noquote()
                << QStringLiteral("zego-exceed-max-player-count-") + QString::number(playChannels);
    qCInfo(lcZego) << "Zego player count limit:" << playChannels;

    const QByteArray logFolder = kitLogFolder().toLocal8Bit();
    ZEGO::AV::SetLogLevel(zegoStreamContextKitLogLevel,
                          logFolder.constData(),
                          zegoStreamContextKitLogFileBytes,
                          nullptr);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetLogLevel, level=%d, folder=%s, size=%u",
                    zegoStreamContextKitLogLevel,
                    logFolder.constData(),
                    zegoStreamContextKitLogFileBytes);
    const char *version = ZEGO::AV::GetSDKVersion();
    const char *version2 = ZEGO::AV::GetSDKVersion2();
    ZEGO_ENGINE_LOG("ZEGO set GetSDKVersion ver1=%s, ver2=%s", version, version2);

    QByteArray sign = QByteArray::fromBase64(m_appSignature.toLatin1());
    ZEGO::VCAP::SetVideoCaptureFactory(m_captureFactory.get(), ZEGO::AV::PUBLISH_CHN_AUX);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::VCAP::SetVideoCaptureFactory, channel=%d",
                    int(ZEGO::AV::PUBLISH_CHN_AUX));
    if (m_forLargeClass) {
        zego_external_audio_device_set_audio_src_for_auxiliary_publish_channel(0);
        ZEGO_ENGINE_LOG("ZEGO set zego_external_audio_device_set_audio_src_for_auxiliary_"
                        "publish_channel, source=0");
    }
    // A shorter sign would have the kit read past its end, a longer one be
    // cut: neither reaches the kit.
    if (sign.size() != zegoStreamContextAppSignBytes) {
        qCWarning(lcZego) << "ZegoStreamContext::initialize: the app sign decodes to" << sign.size()
                          << "bytes, not" << zegoStreamContextAppSignBytes;
        return false;
    }
    const ZegoKitOwners::Share share = ZegoKitOwners::acquire([this, &sign] {
        const bool started = ZEGO::AV::InitSDK(m_appId,
                                               reinterpret_cast<unsigned char *>(sign.data()),
                                               zegoStreamContextAppSignBytes);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::InitSDK, appId=%u, ret=%d", m_appId, int(started));
        return started;
    });
    sign.fill('\0');
    if (share == ZegoKitOwners::Share::Joined) {
        // Media players started the kit before the class: it stays theirs as
        // much as ours, and its start answer came long ago.
        qCInfo(lcZego) << "ZegoStreamContext::initialize: the kit runs already, shared";
        QMetaObject::invokeMethod(
                this, [this] { onSdkInited(0); }, Qt::QueuedConnection);
    }
    return share != ZegoKitOwners::Share::Refused;
}

void ZegoStreamContext::createStreamSession()
{
    auto *session = new ZegoStreamSession;
    streamSession = session;
    connectSessionToRoom(session);
}

void ZegoStreamContext::configureStartedKit()
{
    ZEGO::AUDIOAUX::EnableAux(false);
    ZEGO::AV::EnableAGC(true);
    ZEGO::AV::EnableNoiseSuppress(true);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AUDIOAUX::EnableAux(false), ZEGO::AV::EnableAGC(true), "
                    "ZEGO::AV::EnableNoiseSuppress(true)");
    _applyMirrorSetting();
    reportMirrorSetting();
    ZEGO::AV::SetLatencyMode(ZEGO::AV::ZEGO_LATENCY_MODE_LOW3);
    ZEGO::AV::SetUseTestEnv(false);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetLatencyMode, mode=%d, ZEGO::AV::SetUseTestEnv(false)",
                    int(ZEGO::AV::ZEGO_LATENCY_MODE_LOW3));
    // This business type reports neither delay nor loss.
    if (m_businessType == 0) {
        for (const char *item : {"upDelay", "upLostRate", "downDelay", "downLostRate"})
            m_qosItems.removeAll(QLatin1String(item));
    }
}

void ZegoStreamContext::_enableMirror(bool enable, int mirrorStatus)
{
    using namespace ZEGO::AV;
    EnablePreviewMirror(enable, PUBLISH_CHN_MAIN);
    VideoMirrorMode mode = VideoMirrorModePreviewCaptureBothNoMirror;
    if (enable) {
        switch (mirrorStatus) {
        case 0:
            mode = VideoMirrorModePreviewMirrorPublishNoMirror;
            break;
        case 1:
            mode = VideoMirrorModePreviewCaptureBothMirror;
            break;
        case 2:
            mode = VideoMirrorModePreviewNoMirrorPublishMirror;
            break;
        default:
            EnablePreviewMirror(false, PUBLISH_CHN_MAIN);
            break;
        }
    }
    SetVideoMirrorMode(mode, PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnablePreviewMirror, enable=%d, "
                    "ZEGO::AV::SetVideoMirrorMode, mode=%d",
                    int(enable),
                    int(mode));
}

bool ZegoStreamContext::_updateConfig(const QString &config)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::_updateConfig, config");
    const Config parsed = parseConfig(config);
    if (parsed.appId != m_appId || parsed.businessType != m_businessType
        || parsed.appSignature != m_appSignature || parsed.forLargeClass != m_forLargeClass)
        return true;
    m_streamServerUrl = parsed.streamServerUrl;
    _applyMirrorSetting();
    if (isSameCityClass() && !rtmpContext) {
        qCWarning(lcZego) << "No rtmpContext for same city class, create it";
        if (!QxStreamContext::initializeAsRtmpContext()) {
            qCWarning(lcZego) << "--initialize rtmp context failed";
            emit signalObject()->signal_initializeFailed();
        }
    }
    return false;
}

void ZegoStreamContext::onSdkInited(int ret)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::onSdkInited, ret=%d", ret);
    // An answer still queued when the engine was shut down.
    if (streamContext != this)
        return;
    if (ret == 0) {
        m_msgChannelStarted = false;
        startSdkMsgChannel();
        return;
    }
    qCCritical(lcZego).noquote() << QStringLiteral("ZegoStreamContext-onSdkInited-failed-")
                                            + QString::number(ret);
    if (streamSession)
        emit streamSession->signal_streamFatalError();
}

void ZegoStreamContext::startSdkMsgChannel()
{
    if (isLargeClassAppMode() || m_msgChannelStarted)
        return;
    qCInfo(lcZego) << "zego-channel:startSdkMsgChannel";
    ZEGO::MEDIASIDEINFO::SetMediaSideFlags(true, false, 1, 1, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO::MEDIASIDEINFO::SetMediaSideCallback(m_callback.get());
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::MEDIASIDEINFO::SetMediaSideFlags, start=1, "
                    "ZEGO::MEDIASIDEINFO::SetMediaSideCallback");
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_recv_sdk_message,
            this,
            &ZegoStreamContext::onRecvMessageFromSdk,
            Qt::UniqueConnection);
    m_msgChannelStarted = true;
}

void ZegoStreamContext::stopSdkMsgChannel()
{
    if (isLargeClassAppMode())
        return;
    ZEGO::MEDIASIDEINFO::SetMediaSideFlags(false, false, 1, 1, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO::MEDIASIDEINFO::SetMediaSideCallback(nullptr);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::MEDIASIDEINFO::SetMediaSideFlags, start=0, "
                    "ZEGO::MEDIASIDEINFO::SetMediaSideCallback(null)");
    disconnect(NotificationCenter::instance(),
               &NotificationCenter::signal_recv_sdk_message,
               this,
               &ZegoStreamContext::onRecvMessageFromSdk);
    m_msgChannelStarted = false;
}

void ZegoStreamContext::_uninitialize()
{
    if (!initialized)
        return;
    qCInfo(lcZego) << "ZegoStreamContext::_uninitialize";
    QxStreamContext::uninitializeRtmpContext();
    disconnect(kitEvents(), nullptr, this, nullptr);
    if (m_volumeTimer != -1) {
        killTimer(m_volumeTimer);
        m_volumeTimer = -1;
    }
    if (m_joined) {
        const bool loggedOut = ZEGO::AV::LogoutChannel();
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::LogoutChannel, ret=%d", int(loggedOut));
    }
    qCInfo(lcZego) << "ZegoStreamContext::_uninitialize  ZEGO::AV::SetPreviewView(Q_NULLPTR)";
    ZEGO::AV::SetPreviewView(nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    if (auto *camera = dynamic_cast<ICameraCapture *>(m_cameraAdapter.data()))
        camera->updatePaintAttribute(false);
    ZEGO::AV::StopPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
    stopAndDeletePlayers();
    ZEGO::AV::StopPublish(0, nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetPreviewView(null), StopPreview, StopPublish");
    delete m_cameraAdapter.data();
    delete m_screenAdapter.data();
    // Media players still playing keep the kit running.
    ZegoKitOwners::release([] {
        const bool stopped = ZEGO::AV::UninitSDK();
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::UninitSDK, ret=%d", int(stopped));
        return stopped;
    });
    unregisterFromKit();
    reset();

    finishEngineShutdown(this);
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::_uninitialize finish");
}

void ZegoStreamContext::stopAndDeletePlayers()
{
    for (ZegoPlayerAdapterInner *&entry : m_players) {
        // Taken out first: the player's destructor gives its entry back.
        ZegoPlayerAdapterInner *player = std::exchange(entry, nullptr);
        if (!player)
            continue;
        if (!player->streamId().isEmpty()) {
            const QByteArray streamId = player->streamId().toLatin1();
            ZEGO::AV::StopPlayStream(streamId.constData());
            ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StopPlayStream, streamId=%s", streamId.constData());
        }
        delete player;
    }
}

void ZegoStreamContext::reset()
{
    m_roomId.clear();
    m_joining = false;
    m_joined = false;
    m_inRoom = false;
    m_appId = UINT32_MAX;
    m_businessType = -1;
    m_cameraAdapter = nullptr;
    m_screenAdapter = nullptr;
    m_appSignature.clear();
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::reset");
}

StreamQuality ZegoStreamContext::mapPublishQuality(const ZEGO::AV::PublishQuality &quality)
{
    switch (quality.quality) {
    case 1:
        return StreamQuality_Medium;
    case 2:
        return StreamQuality_Poor;
    case 3:
        return StreamQuality_Bad;
    default:
        return StreamQuality_Good;
    }
}

StreamQuality ZegoStreamContext::mapPlayQuality(const ZEGO::AV::PlayQuality &quality)
{
    // Rows by loss (the kit's raw value), columns by round trip: the worse of
    // the two decides, with small losses forgiven on short round trips.
    const int rtt = quality.rtt;
    const int loss = quality.pktLostRate;
    const int rttColumn = rtt < 31 ? 0 : rtt < 61 ? 1 : rtt < 200 ? 2 : 3;
    const int lossRow = loss <= 0 ? 0 : loss <= 3 ? 1 : loss <= 9 ? 2 : 3;
    static constexpr StreamQuality table[4][4] = {
            {StreamQuality_Excellent, StreamQuality_Good, StreamQuality_Medium, StreamQuality_Poor},
            {StreamQuality_Good, StreamQuality_Good, StreamQuality_Medium, StreamQuality_Poor},
            {StreamQuality_Medium, StreamQuality_Medium, StreamQuality_Medium, StreamQuality_Poor},
            {StreamQuality_Poor, StreamQuality_Poor, StreamQuality_Poor, StreamQuality_Poor},
    };
    return table[lossRow][rttColumn];
}
