// The cloud object: each call writes its journal entry and its line of the
// kit's own log, then does what it stands for.

#include "trtccloud.h"
#include "trtckit.h"
#include "trtckittest.h"

#include <calljournal.h>
#include <videosurface.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <climits>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace {

using Lock = std::lock_guard<std::mutex>;
using KitBase::journalArgument;
using KitBase::Role;

constexpr int infoLevel = 2;
constexpr const char *logFileName = "trtckit.log";
constexpr const char *kitVersion = "9.3.0.stand-in";

class Cloud;

struct Kit
{
    KitBase::CallJournal journal;
    std::mutex mutex;
    bool available = true;
    std::unique_ptr<Cloud> cloud;
    QList<trtc::ITRTCCloudCallback *> callbacks;
    QString logFolder;
    int logLevel = infoLevel;
    bool console = true;
    // The room.
    QString room;
    bool holdExit = false;
    int heldExits = 0;
    bool enterScripted = false;
    int enterResult = 0;
    // Remote videos drawn, by "<user id>_<kit stream type>", into their views.
    QHash<QString, QPointer<QWidget>> remoteViews;
    bool screenCapturing = false;
};

Kit &kit()
{
    static Kit instance;
    return instance;
}

using TRtcKit::raiseLater;
using TRtcKit::record;

QString text(const char *characters)
{
    return characters ? QString::fromUtf8(characters) : QString();
}

// The room an entry names, or the error that refuses it.
int checkEntry(const trtc::TRTCParams &params, QString *room)
{
    if (params.sdkAppId == 0 || text(params.userId).isEmpty() || text(params.userSig).isEmpty())
        return TXLiteAVError::ERR_ENTER_ROOM_PARAM_NULL;
    const QJsonObject business
            = QJsonDocument::fromJson(text(params.businessInfo).toUtf8()).object();
    *room = business.value(QLatin1String("strGroupId")).toString();
    if (room->isEmpty() && params.strRoomId)
        *room = text(params.strRoomId);
    if (room->isEmpty() && params.roomId != 0 && params.roomId != UINT32_MAX)
        *room = QString::number(params.roomId);
    return room->isEmpty() ? TXLiteAVError::ERR_ROOM_ENTER_FAIL : 0;
}

// The picture size of an encoder resolution, landscape.
QSize resolutionSize(trtc::TRTCVideoResolution resolution)
{
    switch (resolution) {
    case trtc::TRTCVideoResolution_160_120:
        return {160, 120};
    case trtc::TRTCVideoResolution_240_180:
        return {240, 180};
    case trtc::TRTCVideoResolution_280_210:
        return {280, 210};
    case trtc::TRTCVideoResolution_320_240:
        return {320, 240};
    case trtc::TRTCVideoResolution_400_300:
        return {400, 300};
    case trtc::TRTCVideoResolution_480_360:
        return {480, 360};
    case trtc::TRTCVideoResolution_640_480:
        return {640, 480};
    case trtc::TRTCVideoResolution_960_720:
        return {960, 720};
    case trtc::TRTCVideoResolution_160_90:
        return {160, 90};
    case trtc::TRTCVideoResolution_256_144:
        return {256, 144};
    case trtc::TRTCVideoResolution_320_180:
        return {320, 180};
    case trtc::TRTCVideoResolution_480_270:
        return {480, 270};
    case trtc::TRTCVideoResolution_640_360:
        return {640, 360};
    case trtc::TRTCVideoResolution_960_540:
        return {960, 540};
    case trtc::TRTCVideoResolution_1280_720:
        return {1280, 720};
    case trtc::TRTCVideoResolution_1920_1080:
        return {1920, 1080};
    }
    return {};
}

void recordEncoder(const char *function, const trtc::TRTCVideoEncParam &param)
{
    record(function,
           int(param.videoResolution),
           int(param.resMode),
           unsigned(param.videoFps),
           unsigned(param.videoBitrate),
           unsigned(param.minVideoBitrate),
           param.enableAdjustRes);
}

QString remoteKey(const char *userId, trtc::TRTCVideoStreamType streamType)
{
    return QStringLiteral("%1_%2").arg(text(userId)).arg(int(streamType));
}

// A window number as the kit's view argument carries it.
long long windowNumber(trtc::TXView window)
{
    return static_cast<long long>(reinterpret_cast<quintptr>(window));
}

bool enterScripted()
{
    Lock lock(kit().mutex);
    return kit().enterScripted;
}

// Enters the room on the room server when one is named; the entry's result
// comes once its list has arrived.
bool joinRoom(const QString &room, const QString &userId)
{
    return TRtcKit::joinRoomMedia(room, userId, [room](int result) {
        {
            Lock lock(kit().mutex);
            kit().room = result > 0 ? room : QString();
        }
        raiseLater([result](trtc::ITRTCCloudCallback *receiver) { receiver->onEnterRoom(result); });
    });
}

// A remote video's view (none to stop drawing it); the room plays what the
// views show.
void showRemote(const QString &key, QWidget *view)
{
    QPointer<QWidget> old;
    {
        Lock lock(kit().mutex);
        old = kit().remoteViews.value(key);
        if (view)
            kit().remoteViews.insert(key, view);
        else
            kit().remoteViews.remove(key);
    }
    if (view)
        KitBase::attachSurface(old, view, QStringLiteral("remote ") + key);
    TRtcKit::remoteViewsChanged();
}

// The inputs of a mix that the local user sends, in order: the stand-in
// draws only those.
QVector<TRtcKit::MixPart> ownParts(const trtc::TRTCMixConfig &config)
{
    QVector<TRtcKit::MixPart> parts;
    for (uint32_t i = 0; config.inputs && i < config.inputCount; ++i) {
        const trtc::TRTCMixInput &input = config.inputs[i];
        if (!text(input.userId).isEmpty())
            continue;
        const QRect place(QPoint(int(input.rect.left), int(input.rect.top)),
                          QPoint(int(input.rect.right) - 1, int(input.rect.bottom) - 1));
        parts.append({input.streamType, place});
    }
    return parts;
}

void answerExit()
{
    {
        Lock lock(kit().mutex);
        kit().room.clear();
        kit().remoteViews.clear();
    }
    raiseLater([](trtc::ITRTCCloudCallback *receiver) { receiver->onExitRoom(0); });
}

class Cloud final : public trtc::ITRTCCloud
{
public:
    ~Cloud() override = default;

    void addCallback(trtc::ITRTCCloudCallback *callback) override
    {
        record("addCallback", Role{"callback", callback});
        Lock lock(kit().mutex);
        if (callback && !kit().callbacks.contains(callback))
            kit().callbacks.append(callback);
    }

    void removeCallback(trtc::ITRTCCloudCallback *callback) override
    {
        record("removeCallback", Role{"callback", callback});
        Lock lock(kit().mutex);
        kit().callbacks.removeAll(callback);
    }

    const char *getSDKVersion() override
    {
        record("getSDKVersion");
        return kitVersion;
    }

    void setLogDirPath(const char *path) override
    {
        const QString folder = path ? QString::fromUtf8(path) : QString();
        if (!folder.isEmpty() && !QDir().mkpath(folder))
            std::fprintf(stderr, "trtckit: cannot make the log folder %s\n", path);
        {
            Lock lock(kit().mutex);
            kit().logFolder = folder;
        }
        record("setLogDirPath", path);
    }

    void setLogCompressEnabled(bool enabled) override
    {
        // The stand-in's log stays plain text either way.
        record("setLogCompressEnabled", enabled);
    }

    void setLogLevel(int level) override
    {
        record("setLogLevel", level);
        Lock lock(kit().mutex);
        kit().logLevel = level;
    }

    void setConsoleEnabled(bool enabled) override
    {
        {
            Lock lock(kit().mutex);
            kit().console = enabled;
        }
        record("setConsoleEnabled", enabled);
    }

    void callExperimentalAPI(const char *jsonStr) override
    {
        record("callExperimentalAPI", jsonStr);
    }

    void enterRoom(const trtc::TRTCParams &params, trtc::TRTCAppScene scene) override
    {
        // The signature is a credential: it never enters the journal or the log.
        record("enterRoom",
               unsigned(params.sdkAppId),
               params.userId,
               unsigned(params.roomId),
               params.strRoomId,
               int(params.role),
               params.businessInfo,
               int(scene));
        QElapsedTimer took;
        took.start();
        QString room;
        int result = checkEntry(params, &room);
        if (result == 0 && !enterScripted() && joinRoom(room, text(params.userId)))
            return;
        {
            Lock lock(kit().mutex);
            if (result == 0)
                result = int(qMax<qint64>(1, took.elapsed()));
            if (kit().enterScripted)
                result = kit().enterResult;
            kit().room = result > 0 ? room : QString();
        }
        raiseLater([result](trtc::ITRTCCloudCallback *receiver) { receiver->onEnterRoom(result); });
    }

    void exitRoom() override
    {
        record("exitRoom");
        TRtcKit::leaveRoomMedia();
        {
            Lock lock(kit().mutex);
            if (kit().holdExit) {
                ++kit().heldExits;
                return;
            }
        }
        answerExit();
    }

    void setDefaultStreamRecvMode(bool autoRecvAudio, bool autoRecvVideo) override
    {
        record("setDefaultStreamRecvMode", autoRecvAudio, autoRecvVideo);
    }

    void setNetworkQosParam(int preference, int controlMode) override
    {
        record("setNetworkQosParam", preference, controlMode);
    }

    void startLocalPreview(trtc::TXView view) override
    {
        record("startLocalPreview", Role{"view", view});
        TRtcKit::startPreview(static_cast<QWidget *>(view));
    }

    void updateLocalView(trtc::TXView view) override
    {
        record("updateLocalView", Role{"view", view});
        TRtcKit::movePreview(static_cast<QWidget *>(view));
    }

    void stopLocalPreview() override
    {
        record("stopLocalPreview");
        TRtcKit::stopPreview();
    }

    void muteLocalVideo(bool mute) override
    {
        record("muteLocalVideo", mute);
        TRtcKit::setVideoMuted(mute);
    }

    void setVideoEncoderParam(const trtc::TRTCVideoEncParam &param) override
    {
        recordEncoder("setVideoEncoderParam", param);
        QSize size = resolutionSize(param.videoResolution);
        if (param.resMode == trtc::TRTCVideoResolutionModePortrait)
            size.transpose();
        TRtcKit::setCaptureFormat(size.width(), size.height(), int(param.videoFps));
    }

    void setVideoEncoderMirror(bool mirror) override { record("setVideoEncoderMirror", mirror); }

    void setVideoEncoderRotation(trtc::TRTCVideoRotation rotation) override
    {
        record("setVideoEncoderRotation", int(rotation));
    }

    void setLocalRenderParams(const trtc::TRTCRenderParams &params) override
    {
        record("setLocalRenderParams",
               int(params.rotation),
               int(params.fillMode),
               int(params.mirrorType));
        // The views are always filled; the mirror and turn apply.
        TRtcKit::setPreviewRendering(params.mirrorType == trtc::TRTCVideoMirrorType_Enable,
                                     int(params.rotation));
    }

    void startLocalAudio(int quality) override
    {
        record("startLocalAudio", quality);
        TRtcKit::startAudio();
    }

    void stopLocalAudio() override
    {
        record("stopLocalAudio");
        TRtcKit::stopAudio();
    }

    void muteLocalAudio(bool mute) override
    {
        record("muteLocalAudio", mute);
        TRtcKit::setAudioMuted(mute);
    }

    void startSystemAudioLoopback(const char *) override
    {
        record("startSystemAudioLoopback");
        TRtcKit::setSystemSoundMixed(true);
    }

    void stopSystemAudioLoopback() override
    {
        record("stopSystemAudioLoopback");
        TRtcKit::setSystemSoundMixed(false);
    }

    void setAudioCaptureVolume(int volume) override
    {
        record("setAudioCaptureVolume", volume);
        TRtcKit::setCaptureVolume(volume);
    }

    int getAudioCaptureVolume() override
    {
        record("getAudioCaptureVolume");
        return TRtcKit::captureVolume();
    }

    void snapshotVideo(const char *userId,
                       trtc::TRTCVideoStreamType streamType,
                       trtc::TRTCSnapshotSourceType sourceType) override
    {
        record("snapshotVideo", userId, int(streamType), int(sourceType));
        // Only the local camera is captured here: other users' pictures
        // come with their streams.
        if (!text(userId).isEmpty() || streamType != trtc::TRTCVideoStreamTypeBig)
            return;
        const QImage picture = TRtcKit::lastPicture().convertToFormat(QImage::Format_ARGB32);
        raiseLater([picture, streamType](trtc::ITRTCCloudCallback *receiver) {
            QImage pixels = picture;
            receiver->onSnapshotComplete("",
                                         streamType,
                                         pixels.isNull() ? nullptr
                                                         : reinterpret_cast<char *>(pixels.bits()),
                                         uint32_t(pixels.sizeInBytes()),
                                         uint32_t(pixels.width()),
                                         uint32_t(pixels.height()),
                                         trtc::TRTCVideoPixelFormat_BGRA32);
        });
    }

    void enableAudioVolumeEvaluation(uint32_t interval) override
    {
        record("enableAudioVolumeEvaluation", interval);
        TRtcKit::setVoiceLevelInterval(int(qMin<uint32_t>(interval, INT_MAX)));
    }

    void startRemoteView(const char *userId,
                         trtc::TRTCVideoStreamType streamType,
                         trtc::TXView view) override
    {
        record("startRemoteView", userId, int(streamType), Role{"view", view});
        showRemote(remoteKey(userId, streamType), static_cast<QWidget *>(view));
    }

    void updateRemoteView(const char *userId,
                          trtc::TRTCVideoStreamType streamType,
                          trtc::TXView view) override
    {
        record("updateRemoteView", userId, int(streamType), Role{"view", view});
        const QString key = remoteKey(userId, streamType);
        bool shown = false;
        {
            Lock lock(kit().mutex);
            shown = kit().remoteViews.contains(key);
        }
        if (shown)
            showRemote(key, static_cast<QWidget *>(view));
    }

    void stopRemoteView(const char *userId, trtc::TRTCVideoStreamType streamType) override
    {
        record("stopRemoteView", userId, int(streamType));
        showRemote(remoteKey(userId, streamType), nullptr);
    }

    void setRemoteRenderParams(const char *userId,
                               trtc::TRTCVideoStreamType streamType,
                               const trtc::TRTCRenderParams &params) override
    {
        record("setRemoteRenderParams",
               userId,
               int(streamType),
               int(params.rotation),
               int(params.fillMode),
               int(params.mirrorType));
    }

    void muteRemoteAudio(const char *userId, bool mute) override
    {
        record("muteRemoteAudio", userId, mute);
        TRtcKit::muteRemoteAudio(text(userId), mute);
    }

    void muteRemoteVideoStream(const char *userId, bool mute) override
    {
        record("muteRemoteVideoStream", userId, mute);
        TRtcKit::muteRemoteVideo(text(userId), mute);
    }

    trtc::ITRTCScreenCaptureSourceList *getScreenCaptureSources(const trtc::SIZE &thumbnailSize,
                                                                const trtc::SIZE &iconSize) override
    {
        record("getScreenCaptureSources",
               int(thumbnailSize.width),
               int(thumbnailSize.height),
               int(iconSize.width),
               int(iconSize.height));
        return TRtcKit::screenCaptureSources(
                QSize(int(thumbnailSize.width), int(thumbnailSize.height)));
    }

    void selectScreenCaptureTarget(const trtc::TRTCScreenCaptureSourceInfo &source,
                                   const trtc::RECT &captureRect,
                                   const trtc::TRTCScreenCaptureProperty &property) override
    {
        record("selectScreenCaptureTarget",
               int(source.type),
               windowNumber(source.sourceId),
               int(captureRect.left),
               int(captureRect.top),
               int(captureRect.right),
               int(captureRect.bottom),
               property.enableCaptureMouse,
               property.enableHighLight,
               property.enableHighPerformance,
               property.highLightColor,
               property.highLightWidth,
               property.enableCaptureChildWindow);
        TRtcKit::setScreenTarget(
                source.type,
                quint64(windowNumber(source.sourceId)),
                QRect(QPoint(int(captureRect.left), int(captureRect.top)),
                      QPoint(int(captureRect.right) - 1, int(captureRect.bottom) - 1)));
    }

    void setSubStreamEncoderParam(const trtc::TRTCVideoEncParam &param) override
    {
        recordEncoder("setSubStreamEncoderParam", param);
        const QSize size = resolutionSize(param.videoResolution);
        TRtcKit::setScreenFormat(size.width(), size.height(), int(param.videoFps));
    }

    void startScreenCapture(trtc::TXView view,
                            trtc::TRTCVideoStreamType streamType,
                            trtc::TRTCVideoEncParam *params) override
    {
        record("startScreenCapture",
               Role{"view", view},
               int(streamType),
               params ? int(params->videoResolution) : -1);
        {
            Lock lock(kit().mutex);
            kit().screenCapturing = true;
        }
        TRtcKit::startScreenShare();
    }

    void stopScreenCapture() override
    {
        record("stopScreenCapture");
        {
            Lock lock(kit().mutex);
            kit().screenCapturing = false;
        }
        TRtcKit::stopScreenShare();
    }

    void addExcludedShareWindow(trtc::TXView window) override
    {
        record("addExcludedShareWindow", windowNumber(window));
    }

    void removeExcludedShareWindow(trtc::TXView window) override
    {
        record("removeExcludedShareWindow", windowNumber(window));
    }

    void removeAllExcludedShareWindow() override { record("removeAllExcludedShareWindow"); }

    void addIncludedShareWindow(trtc::TXView window) override
    {
        record("addIncludedShareWindow", windowNumber(window));
    }

    void removeIncludedShareWindow(trtc::TXView window) override
    {
        record("removeIncludedShareWindow", windowNumber(window));
    }

    void removeAllIncludedShareWindow() override { record("removeAllIncludedShareWindow"); }

    void setMixConfig(const trtc::TRTCMixConfig &config) override
    {
        record("setMixConfig",
               config.userId,
               unsigned(config.width),
               unsigned(config.height),
               unsigned(config.inputCount));
        const QString mixUser = text(config.userId);
        const QVector<TRtcKit::MixPart> parts = ownParts(config);
        const bool ending = config.inputCount == 0 || !config.inputs;
        TRtcKit::setRoomMix(mixUser,
                            QSize(int(config.width), int(config.height)),
                            ending ? QVector<TRtcKit::MixPart>() : parts);
        const TXLiteAVError result = ending || !parts.isEmpty()
                                             ? TXLiteAVError::ERR_NULL
                                             : TXLiteAVError::ERR_MIX_INPUT_MISSING;
        const QByteArray id = mixUser.toUtf8();
        raiseLater([result, id](trtc::ITRTCCloudCallback *receiver) {
            receiver->onMixConfigResult(result, id.constData());
        });
    }

    trtc::ITXDeviceManagerImpl *getDeviceManager() override
    {
        record("getDeviceManager");
        return TRtcKit::deviceManager();
    }

    void setBeautyStyle(int style, uint32_t beauty, uint32_t white, uint32_t ruddiness) override
    {
        record("setBeautyStyle", style, beauty, white, ruddiness);
    }
};

} // namespace

namespace TRtcKit {

void appendCall(const QString &entry)
{
    Kit &k = kit();
    k.journal.append(entry);
    QString folder;
    bool console = false;
    {
        Lock lock(k.mutex);
        if (k.logLevel > infoLevel)
            return;
        folder = k.logFolder;
        console = k.console;
    }
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8()
                            + " I " + entry.toUtf8() + '\n';
    if (console)
        std::fputs(line.constData(), stderr);
    if (folder.isEmpty())
        return;
    QFile file(QDir(folder).filePath(QLatin1String(logFileName)));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line);
}

QPointer<QWidget> remoteView(const QString &userId, trtc::TRTCVideoStreamType streamType)
{
    Lock lock(kit().mutex);
    return kit().remoteViews.value(remoteKey(userId.toUtf8().constData(), streamType));
}

void raiseLater(std::function<void(trtc::ITRTCCloudCallback *)> raise)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
            app,
            [raise] {
                QList<trtc::ITRTCCloudCallback *> receivers;
                {
                    Lock lock(kit().mutex);
                    receivers = kit().callbacks;
                }
                for (trtc::ITRTCCloudCallback *receiver : receivers)
                    raise(receiver);
            },
            Qt::QueuedConnection);
}

} // namespace TRtcKit

trtc::ITRTCCloud *getTRTCShareInstance()
{
    record("getTRTCShareInstance");
    Kit &k = kit();
    Lock lock(k.mutex);
    if (!k.available)
        return nullptr;
    if (!k.cloud)
        k.cloud = std::make_unique<Cloud>();
    return k.cloud.get();
}

void destroyTRTCShareInstance()
{
    record("destroyTRTCShareInstance");
    TRtcKit::leaveRoomMedia();
    TRtcKit::stopScreenShare();
    TRtcKit::stopLocalMedia();
    std::unique_ptr<Cloud> cloud;
    Kit &k = kit();
    Lock lock(k.mutex);
    cloud = std::move(k.cloud);
    k.callbacks.clear();
    k.remoteViews.clear();
    k.screenCapturing = false;
}

namespace TRtcKitTest {

QStringList journal()
{
    return kit().journal.entries();
}

QStringList takeJournal()
{
    return kit().journal.take();
}

QStringList journalOf(const QStringList &functions)
{
    return kit().journal.of(functions);
}

void reset()
{
    TRtcKit::resetRoomMedia();
    TRtcKit::stopScreenShare();
    TRtcKit::resetLocalMedia();
    Kit &k = kit();
    std::unique_ptr<Cloud> cloud;
    {
        Lock lock(k.mutex);
        cloud = std::move(k.cloud);
        k.callbacks.clear();
        k.available = true;
        k.logFolder.clear();
        k.logLevel = infoLevel;
        k.console = true;
        k.room.clear();
        k.holdExit = false;
        k.heldExits = 0;
        k.enterScripted = false;
        k.enterResult = 0;
        k.remoteViews.clear();
        k.screenCapturing = false;
    }
    TRtcKit::resetScreenSources();
    k.journal.clear();
}

void holdExitRoom(bool hold)
{
    int waiting = 0;
    {
        Lock lock(kit().mutex);
        kit().holdExit = hold;
        if (!hold)
            waiting = std::exchange(kit().heldExits, 0);
    }
    for (int i = 0; i < waiting; ++i)
        answerExit();
}

void scriptEnterRoomResult(int result)
{
    Lock lock(kit().mutex);
    kit().enterScripted = true;
    kit().enterResult = result;
}

QString currentRoom()
{
    Lock lock(kit().mutex);
    return kit().room;
}

void setShareInstanceAvailable(bool available)
{
    Lock lock(kit().mutex);
    kit().available = available;
}

QWidget *remoteViewOf(const QString &userId, trtc::TRTCVideoStreamType streamType)
{
    return TRtcKit::remoteView(userId, streamType);
}

bool screenCaptureRunning()
{
    Lock lock(kit().mutex);
    return kit().screenCapturing;
}

QList<trtc::ITRTCCloudCallback *> callbacks()
{
    Lock lock(kit().mutex);
    return kit().callbacks;
}

QString logFilePath()
{
    Lock lock(kit().mutex);
    return kit().logFolder.isEmpty() ? QString()
                                     : QDir(kit().logFolder).filePath(QLatin1String(logFileName));
}

} // namespace TRtcKitTest
