// The kit's room: entering and leaving on the stream session's requests, a
// join that waits for a leave, and the kit's errors and connection events.

#include "trtcstreamcontext.h"

#include "adapter/classmediaaccess.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/mediaroomservers.h"
#include "report/modules/reportavkeyevent.h"
#include "report/modules/reportcommonlog.h"
#include "trtcenginelog.h"

#include <trtckitroom.h>

#include <QTimer>

namespace {

const QString keyEventCode = QStringLiteral("1000");
const QString joinResult = QStringLiteral("av_join_ret");
const QString roomEngineName = QStringLiteral("trtc");

// Every room the class enters is the one numeric room of the application;
// the class's own room travels in the business information.
constexpr uint32_t sharedRoomId = 4294967295u;
constexpr int deferredJoinRetries = 10;
// The kit's warning of a camera it cannot use.
constexpr int cameraWarning = 1112;

struct ErrorClass
{
    const char *reportType;
    int kind;
    bool flag;
    bool cameraFailed;
};

ErrorClass classify(int code)
{
    switch (code) {
    case -1301:
    case -1315:
    case -1316:
        return {"1000", 2, true, true};
    case -1314:
        return {"1000", 2, false, true};
    case -1302:
    case -1318:
    case -1319:
    case -1320:
        return {"1001", 3, true, false};
    case -1317:
        return {"1001", 3, false, false};
    case -1323:
        return {"1002", 4, true, false};
    default:
        return {"1006", 10000, true, false};
    }
}

QString errorText(int code, const QString &message)
{
    return QStringLiteral("Trtc-error-%1,%2").arg(QString::number(code), message);
}

bool classBeauty()
{
    return classmedia::beautyOn();
}

const char *trueFalse(bool value)
{
    return value ? "true" : "false";
}

} // namespace

StreamQuality TRtcStreamContext::mapQuality(int grade)
{
    switch (grade) {
    case 2:
    case 3:
        return StreamQuality(3);
    case 4:
    case 5:
        return StreamQuality(4);
    case 6:
        return StreamQuality(5);
    default:
        return StreamQuality(2);
    }
}

void TRtcStreamContext::onEnterRoom(const QString &channelId)
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::onEnterRoom, roomId=%s",
                    channelId.toUtf8().constData());
    mInStreamRoom = true;
    joinChannel(channelId);
}

void TRtcStreamContext::joinChannel(const QString &channelId)
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::joinChannel, channelId=%s, joinedChannel=%d, "
                    "joiningChannel=%d",
                    channelId.toUtf8().constData(),
                    int(joinedChannel),
                    int(joiningChannel));
    resetStreamQos();
    if (channelId.isEmpty()) {
        ReportAVKeyEvent::reportKeyEventRet(
                joinResult, keyEventCode, joinResult, 1, QStringLiteral("channelId is empty"), {});
        return;
    }
    _stopDeviceTest();
    // A leave keeps the joined flag until the kit confirms the exit: a join
    // meanwhile waits for it rather than being taken for a repeat.
    if (leavingChannel) {
        qCDebug(lcTRtc) << "--leaving channel, pending call joinChannel later";
        pendingJoinChannelId = channelId;
        scheduleRetry();
        return;
    }
    if (joinedChannel || joiningChannel) {
        qCDebug(lcTRtc).nospace() << "-- joinedChannel=" << trueFalse(joinedChannel)
                                  << ", joiningChannel=" << trueFalse(joiningChannel);
        return;
    }
    if (!mTrtcEngine) {
        // An engine whose kit never started cannot enter: the session hears
        // of a failed join rather than waiting for one.
        TRTC_ENGINE_ERROR("TRTC TRtcStreamContext::joinChannel without the kit");
        mInStreamRoom = false;
        emit streamSession->signal_enteredStreamRoom(QString());
        return;
    }
    joiningChannel = true;
    mCurrentChannelId = channelId;
    enterKitRoom(channelId);
    ReportAVKeyEvent::reportKeyEvent(QStringLiteral("av_join"),
                                     keyEventCode,
                                     QStringLiteral("av_join"),
                                     roomEngineName,
                                     userId + QLatin1Char(',') + channelId);
}

void TRtcStreamContext::enterKitRoom(const QString &channelId)
{
    mTrtcEngine->setNetworkQosParam(2, 1);
    TRTC_ENGINE_LOG("TRTC set setNetworkQosParam, preference=2, controlMode=1");

    // The texts stay alive until enterRoom has returned.
    const QByteArray user = userId.toUtf8();
    const QByteArray signature = mUserSig.toUtf8();
    const QByteArray business = QStringLiteral("{\"strGroupId\": \"%1\"}").arg(channelId).toUtf8();
    trtc::TRTCParams params;
    params.sdkAppId = uint32_t(mAppId);
    params.userId = user.constData();
    params.userSig = signature.constData();
    params.roomId = sharedRoomId;
    params.strRoomId = nullptr;
    params.role = trtc::TRTCRoleType(20);
    params.streamId = nullptr;
    params.userDefineRecordId = nullptr;
    params.privateMapKey = nullptr;
    params.businessInfo = business.constData();

    if (_supportAudioVolumeIndication())
        _enableAudioVolumeIndication(true);
    // The microphone runs from the start; its sound goes out once the camera
    // capture enables sending.
    mTrtcEngine->startLocalAudio(1);
    TRTC_ENGINE_LOG("TRTC set startLocalAudio");
    mTrtcEngine->muteLocalAudio(true);
    TRTC_ENGINE_LOG("TRTC set muteLocalAudio, mute=true");
    reportMirrorSetting();
    _setBeauty(classBeauty());
    mTrtcEngine->setDefaultStreamRecvMode(true, false);
    TRTC_ENGINE_LOG("TRTC set setDefaultStreamRecvMode");
    passMediaRoomServers(TRtcKitRoom::setRoomServer, TRtcKitRoom::setVideoServer);
    mTrtcEngine->enterRoom(params, trtc::TRTCAppScene(0));
    TRTC_ENGINE_LOG("TRTC set enterRoom");
}

void TRtcStreamContext::onLogInRoom(int result)
{
    if (result <= 0) {
        qCDebug(lcTRtc) << "--join failed:" << result;
        joiningChannel = false;
        mInStreamRoom = false;
        ReportAVKeyEvent::reportKeyEventRet(
                joinResult, keyEventCode, joinResult, 1, QStringLiteral("firstjoin"), {});
        emit streamSession->signal_enteredStreamRoom(QString());
        return;
    }
    pendingJoinChannelId.clear();
    if (!joiningChannel) {
        qCDebug(lcTRtc) << "-- leaving channel before join channel success callback";
        return;
    }
    joinedChannel = true;
    joiningChannel = false;
    emit streamSession->signal_enteredStreamRoom(mCurrentChannelId);
    ReportAVKeyEvent::reportKeyEventRet(
            joinResult, keyEventCode, joinResult, 0, QStringLiteral("firstjoin"), {});
}

void TRtcStreamContext::onLeftRoom(const QString &channelId)
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::onLeftRoom, roomId=%s",
                    channelId.toUtf8().constData());
    mInStreamRoom = false;
    pendingJoinChannelId.clear();
    leaveChannel();
}

void TRtcStreamContext::leaveChannel()
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::leaveChannel, leavingChannel=%d, joinedChannel=%d, "
                    "joiningChannel=%d",
                    int(leavingChannel),
                    int(joinedChannel),
                    int(joiningChannel));
    if (leavingChannel) {
        qCDebug(lcTRtc) << "--has being leave channel, cannot leave channel again";
        return;
    }
    if ((joinedChannel || joiningChannel) && mTrtcEngine) {
        joiningChannel = false;
        leavingChannel = true;
        resetStreamQos();
        mTrtcEngine->exitRoom();
        TRTC_ENGINE_LOG("TRTC set exitRoom");
        return;
    }
    qCDebug(lcTRtc).nospace() << "-- joinedChannel=" << trueFalse(joinedChannel)
                              << ", joiningChannel=" << trueFalse(joiningChannel);
    emit streamSession->signal_leftStreamRoom(QString());
}

void TRtcStreamContext::onLogOutRoom(int reason)
{
    qCDebug(lcTRtc) << "TRtcStreamContext::onLeaveChannel, reason=" << reason;
    leavingChannel = false;
    joinedChannel = false;
    // A deferred join keeps its channel across the reset.
    reset();
    emit streamSession->signal_leftStreamRoom(QString());
}

void TRtcStreamContext::scheduleRetry()
{
    if (!mRetryTimer) {
        mRetryTimer = new QTimer(this);
        mRetryTimer->setSingleShot(true);
        connect(mRetryTimer, SIGNAL(timeout()), this, SLOT(retryCall()));
    }
    mRetryTimer->start(mRetryIntervalMs);
}

void TRtcStreamContext::retryCall()
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::retryCall, retryCallCount=%d, pendingJoinChannelId=%s",
                    retryCallCount,
                    pendingJoinChannelId.toUtf8().constData());
    if (!mInStreamRoom || pendingJoinChannelId.isEmpty()) {
        retryCallCount = 0;
        return;
    }
    if (leavingChannel) {
        if (retryCallCount++ < deferredJoinRetries) {
            scheduleRetry();
            return;
        }
        ReportAVKeyEvent::reportKeyEventRet(
                joinResult, keyEventCode, joinResult, 1, QStringLiteral("retry to max count"), {});
        emit streamSession->signal_streamFatalError();
        return;
    }
    retryCallCount = 0;
    joinChannel(pendingJoinChannelId);
}

void TRtcStreamContext::enableStreamSend(bool enable)
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::enableStreamSend, enable=%d", int(enable));
}

void TRtcStreamContext::onError(TXLiteAVError errCode, const char *errMsg, void *)
{
    const QString message = errMsg ? QString::fromUtf8(errMsg) : QString();
    const QString text = errorText(errCode, message);
    qCDebug(lcTRtc).noquote() << "TRtcStreamContext::onError:" << text;
    const ErrorClass kind = classify(errCode);
    if (kind.cameraFailed)
        _notifyOpenCameraFailed();
    emit signalObject()->signal_deviceError(kind.kind, message, kind.flag);
    ReportCommonLog::mediaError(
            QLatin1String(kind.reportType), text, roomEngineName, QString::number(int(errCode)));
}

void TRtcStreamContext::onWarning(int warningCode, const QString &warningMsg)
{
    if (warningCode != cameraWarning)
        return;
    _notifyOpenCameraFailed();
    emit signalObject()->signal_deviceError(2, warningMsg, false);
    ReportCommonLog::mediaError(QStringLiteral("1000"),
                                errorText(warningCode, warningMsg),
                                roomEngineName,
                                QString::number(warningCode));
}

void TRtcStreamContext::onConnectionLost()
{
    // The kit reconnects by itself; the room stays as it is.
    ReportAVKeyEvent::reportKeyEvent(
            QStringLiteral("av_disconnect"), keyEventCode, QString(), roomEngineName, QString());
}

void TRtcStreamContext::_enableAudioVolumeIndication(bool enable)
{
    if (!mTrtcEngine)
        return;
    const uint32_t interval = enable ? 300 : 0;
    mTrtcEngine->enableAudioVolumeEvaluation(interval);
    TRTC_ENGINE_LOG("TRTC set enableAudioVolumeEvaluation, interval=%d", int(interval));
}

void TRtcStreamContext::_setBeauty(bool on)
{
    if (!mTrtcEngine)
        return;
    const int beauty = on ? 9 : 0;
    const int white = on ? 7 : 0;
    mTrtcEngine->setBeautyStyle(1, beauty, white, 0);
    TRTC_ENGINE_LOG("TRTC set setBeautyStyle, type=%d, beauty=%d, white=%d, ruddiness=%d",
                    1,
                    beauty,
                    white,
                    0);
}
