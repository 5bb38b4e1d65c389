#include "trtcstreamcontext.h"

#include "adapter/captureadapter.h"
#include "adapter/classmediaaccess.h"
#include "adapter/engineshutdown.h"
#include "trtccameracaptureadapter.h"
#include "trtcengineeventhandler.h"
#include "trtcenginelog.h"
#include "trtcplayeradapter.h"
#include "trtcscreencaptureadapter.h"
#include "trtcstreamsession.h"
#include "utils/json.h"
#include "utils/standardpath/standardpath.h"

#include <utility>

Q_LOGGING_CATEGORY(lcTRtc, "classdesk.stream.trtc")

namespace {

// The kit shows no pop-up tips of its own, and leaves the choice of audio
// devices to the class.
constexpr const char *disablePopupTips
        = "{\"api\":\"enablePopupTips\",\"params\" :{\"enable\":false}}";
constexpr const char *keepAudioDevices
        = "{\"api\":\"setAudioDeviceSwitchStrategy\",\"params\":{\"autoSwitchStrategy\": 0}}";
// Info lines and above.
constexpr int trtcStreamContextKitLogLevel = 2;

} // namespace

int TRtcStreamContext::classVideoRotation()
{
    return classmedia::videoRotation().value_or(StreamContext::VideoRotation_None);
}

TRtcStreamContext::TRtcStreamContext()
{
    m_qosItems = QStringList{QStringLiteral("upBitrate"),
                             QStringLiteral("upFps"),
                             QStringLiteral("upQuality"),
                             QStringLiteral("downBitrate"),
                             QStringLiteral("downFps"),
                             QStringLiteral("downLostRate"),
                             QStringLiteral("downDelay"),
                             QStringLiteral("downQuality")};
    m_testItems = QStringList{QStringLiteral("camera"),
                              QStringLiteral("microphone"),
                              QStringLiteral("speaker"),
                              QStringLiteral("speakerListen")};
}

TRtcStreamContext::~TRtcStreamContext()
{
    release();
}

void TRtcStreamContext::initialize(const QString &config)
{
    if (initialized)
        return;
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::initialize config");
    freeStaticVars();

    auto *engine = new TRtcStreamContext;
    streamContext = engine;
    streamSession = new TRtcStreamSession;
    engine->connectSession();
    engine->readConfig(config);

    if (!engine->initializeTRtcEngine()) {
        // The engine stays installed; the next start of any engine deletes it.
        emit signalObject()->signal_initializeFailed();
        return;
    }
    engine->startVolumeMonitor();
    initialized = true;
    emit signalObject()->signal_initializeSuccessed();
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::initialize finish");
}

void TRtcStreamContext::connectSession()
{
    connect(streamSession, SIGNAL(signal_joinRoom(QString)), this, SLOT(onEnterRoom(QString)));
    connect(streamSession, SIGNAL(signal_leaveRoom(QString)), this, SLOT(onLeftRoom(QString)));
    connect(streamSession,
            SIGNAL(signal_enableSendStream(bool)),
            this,
            SLOT(enableStreamSend(bool)));
}

void TRtcStreamContext::readConfig(const QString &config)
{
    // The kit's user id is always the current user's: "userId" is not read.
    Json json(config);
    mAppId = json.getString(QStringLiteral("appId")).toInt(nullptr, 10);
    mUserSig = json.getString(QStringLiteral("userSig"));
    mFps = json.getInt(QStringLiteral("fps"));
    mBitrate = json.getInt(QStringLiteral("bitrate"));
    mWidth = json.getInt(QStringLiteral("width"));
    mHeight = json.getInt(QStringLiteral("height"));
}

bool TRtcStreamContext::initializeTRtcEngine()
{
    TRTC_ENGINE_LOG("TRtcStreamContext::initializeTttRtcEngine");
    if (!mTrtcEngine)
        mTrtcEngine = getTRTCShareInstance();
    if (!mTrtcEngine) {
        TRTC_ENGINE_LOG("TRtcStreamContext::initializeTRtcEngine mTrtcEngine null");
        return false;
    }
    if (!mDeviceManager)
        mDeviceManager = mTrtcEngine->getDeviceManager();
    if (!mEventHandler)
        mEventHandler = std::make_unique<TRtcEngineEventHandler>();
    mTrtcEngine->addCallback(mEventHandler.get());
    TRTC_ENGINE_LOG("TRTC set getSDKVersion, version=%s", mTrtcEngine->getSDKVersion());

    QString appData;
    StandardPath::getAppDataDir(appData);
    const QByteArray logFolder = (appData + QStringLiteral("/trtclog/")).toUtf8();
    mTrtcEngine->setLogDirPath(logFolder.constData());
    mTrtcEngine->setLogCompressEnabled(false);
    mTrtcEngine->setLogLevel(trtcStreamContextKitLogLevel);
    mTrtcEngine->setConsoleEnabled(false);
    TRTC_ENGINE_LOG("TRTC set setLogDirPath, path=%s, setLogCompressEnabled, enabled=0, "
                    "setLogLevel, level=%d, setConsoleEnabled, enabled=0",
                    logFolder.constData(),
                    trtcStreamContextKitLogLevel);

    mTrtcEngine->callExperimentalAPI(disablePopupTips);
    mTrtcEngine->callExperimentalAPI(keepAudioDevices);
    TRTC_ENGINE_LOG("TRTC set callExperimentalAPI setAudioDeviceSwitchStrategy 0");

    connectEngineEvents();

    mLocalRenderParams.fillMode = trtc::TRTCVideoFillMode_Fill;
    mLocalRenderParams.mirrorType = trtc::TRTCVideoMirrorType_Disable;
    mLocalRenderParams.rotation = trtc::TRTCVideoRotation(classVideoRotation());
    applyClassPictureSettings();
    return true;
}

void TRtcStreamContext::applyClassPictureSettings()
{
    _applyMirrorSetting();
    _setVideoRotation(VideoRotation(classVideoRotation()));
}

void TRtcStreamContext::connectEngineEvents()
{
    using Self = TRtcStreamContext;
    TRtcSignalObject *events = mEventHandler->signalObject();
    connect(events, SIGNAL(signal_onEnterRoom(int)), this, SLOT(onLogInRoom(int)));
    connect(events, SIGNAL(signal_onExitRoom(int)), this, SLOT(onLogOutRoom(int)));
    connect(events, &TRtcSignalObject::signal_onError, this, &Self::onError);
    connect(events,
            &TRtcSignalObject::signal_onWarning,
            this,
            [this](TXLiteAVWarning code, const char *message, void *) {
                onWarning(code, QString::fromUtf8(message));
            });
    connect(events,
            &TRtcSignalObject::signal_onRemoteUserEnterRoom,
            this,
            &Self::onRemoteUserEnterRoom);
    connect(events,
            &TRtcSignalObject::signal_onRemoteUserLeaveRoom,
            this,
            &Self::onRemoteUserLeaveRoom);
    connect(events,
            &TRtcSignalObject::signal_onUserVideoAvailable,
            this,
            &Self::onUserVideoAvailable);
    connect(events,
            &TRtcSignalObject::signal_onUserSubStreamAvailable,
            this,
            &Self::onUserSubStreamAvailable);
    connect(events, &TRtcSignalObject::signal_onConnectionLost, this, &Self::onConnectionLost);
    connect(events, &TRtcSignalObject::signal_onUserVoiceVolume, this, &Self::onUserVoiceVolume);
    connect(events, &TRtcSignalObject::signal_onDeviceChange, this, &Self::onDeviceChange);
    connect(events, &TRtcSignalObject::signal_onTestMicVolume, this, &Self::onTestMicVolume);
    connect(events,
            &TRtcSignalObject::signal_onTestSpeakerVolume,
            this,
            &Self::onTestSpeakerVolume);
    connect(events, &TRtcSignalObject::signal_onCameraDidReady, this, &Self::onCameraDidReady);
    connect(events, &TRtcSignalObject::signal_onMicDidReady, this, &Self::onMicDidReady);
    connect(events,
            &TRtcSignalObject::signal_onAudioDeviceCaptureVolumeChanged,
            this,
            &Self::onAudioDeviceCaptureVolumeChanged);
    connect(events,
            &TRtcSignalObject::signal_onAudioDevicePlayoutVolumeChanged,
            this,
            &Self::onAudioDevicePlayoutVolumeChanged);
    connect(events, &TRtcSignalObject::signal_reviewSnapshot, this, &Self::slot_reviewSnapshot);
    connect(events,
            &TRtcSignalObject::signal_localNetworkQuality,
            this,
            &Self::slot_localNetworkQuality);
    connect(events, &TRtcSignalObject::signal_onMixConfigResult, this, &Self::onMixConfigResult);
}

void TRtcStreamContext::disconnectEngineEvents()
{
    if (mEventHandler)
        disconnect(mEventHandler->signalObject(), nullptr, this, nullptr);
}

bool TRtcStreamContext::_updateConfig(const QString &config)
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::_updateConfig config");
    // A new application id or signature takes effect at the next join.
    readConfig(config);
    applyClassPictureSettings();
    return false;
}

void TRtcStreamContext::release()
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::release");
    disconnectEngineEvents();
    delete std::exchange(mCameraCaptureAdapter, nullptr);
    delete std::exchange(mScreenCaptureAdapter, nullptr);
    // The players belong to their callers: they only forget the engine.
    for (TRtcPlayerAdapter *player : qAsConst(mPlayers))
        player->detachContext();
    mPlayers.clear();
    reset();
    pendingJoinChannelId.clear();
    if (mTrtcEngine) {
        mDeviceManager = nullptr;
        mTrtcEngine = nullptr;
        destroyTRTCShareInstance();
        TRTC_ENGINE_LOG("TRTC set destroyTRTCShareInstance");
    }
    // Only once the kit that called it is gone.
    mEventHandler.reset();
}

void TRtcStreamContext::reset()
{
    leavingChannel = false;
    joinedChannel = false;
    joiningChannel = false;
    mCurrentChannelId.clear();
    mRemoteVideoStreams.clear();
}

void TRtcStreamContext::_uninitialize()
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::_uninitialize start");
    if (!initialized && uninitializing)
        return;
    if (mTrtcEngine) {
        mTrtcEngine->removeCallback(mEventHandler.get());
        TRTC_ENGINE_LOG("TRTC set removeCallback");
    }
    release();
    finishEngineShutdown(this);
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::_uninitialize finish");
}

QString TRtcStreamContext::getIdentifier() const
{
    return userId;
}

bool TRtcStreamContext::_startServerRecording()
{
    TRTC_ENGINE_ERROR("TRTC TRtcStreamContext::_startServerRecording disabled");
    return false;
}

bool TRtcStreamContext::_stopServerRecording()
{
    TRTC_ENGINE_ERROR("TRTC TRtcStreamContext::_stopServerRecording disabled");
    return false;
}

QString TRtcStreamContext::_getPublishUrlByPlayMode(const QString &, StreamPlayMode)
{
    return QString();
}

// Streams and capture.

QString TRtcStreamContext::_getStreamPublishUrl(const QString &, StreamType type)
{
    // The kit publishes under the user's id: 1 names the camera stream, 4
    // the screen's.
    const int number = (type & StreamType_Video) ? 1 : (type & StreamType_Screen) ? 4 : int(type);
    return QStringLiteral("%1_%2").arg(userId, QString::number(number));
}

CaptureAdapter *TRtcStreamContext::_createCameraCaptureAdapter()
{
    if (!mCameraCaptureAdapter)
        mCameraCaptureAdapter = new TRtcCameraCaptureAdapter(this);
    return mCameraCaptureAdapter;
}

void TRtcStreamContext::releaseCapturer(CaptureAdapter *adapter)
{
    if (adapter == mCameraCaptureAdapter)
        mCameraCaptureAdapter = nullptr;
    else if (adapter == mScreenCaptureAdapter)
        mScreenCaptureAdapter = nullptr;
}

CaptureAdapter *TRtcStreamContext::_createScreenCaptureAdapter()
{
    if (!mScreenCaptureAdapter)
        mScreenCaptureAdapter = new TRtcScreenCaptureAdapter(this);
    return mScreenCaptureAdapter;
}

void TRtcStreamContext::slot_reviewSnapshot(QImage *image, int index)
{
    qCDebug(lcTRtc) << "fun="
                    << "slot_reviewSnapshot" << index;
    // The receiver takes the image over.
    emit signalObject()->signal_snapshot(image, index);
}
