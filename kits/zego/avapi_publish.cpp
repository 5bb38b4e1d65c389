// The kit's publishing: the capture's settings, the preview, the external
// capture devices and the published streams.

#include "avapi_p.h"
#include <roomlink.h>

#include <QImage>
#include <QPainter>
#include <QUrl>

#include <utility>

using namespace ZegoKit;
using namespace ZegoKit::Api;
using namespace ZEGO::AV;

namespace {

// A frame of an external device as a picture over its bytes; null in a
// format the kit does not send.
QImage pictureOf(const char *data, int length, const AVE::VideoCaptureFormat &format)
{
    QImage::Format layout = QImage::Format_Invalid;
    if (format.pixel_format == AVE::PIXEL_FORMAT_BGRA32)
        layout = QImage::Format_ARGB32; // B, G, R, A in memory on this byte order
    else if (format.pixel_format == AVE::PIXEL_FORMAT_RGBA32)
        layout = QImage::Format_RGBA8888;
    const int stride = format.strides[0] > 0 ? format.strides[0] : format.width * 4;
    if (layout == QImage::Format_Invalid || stride < format.width * 4
        || qint64(stride) * format.height > length)
        return QImage();
    return QImage(
            reinterpret_cast<const uchar *>(data), format.width, format.height, stride, layout);
}

// The frames a publish channel's external device pushes reach this client.
class CaptureClient final : public AVE::VideoCaptureDevice::Client
{
public:
    void setChannel(int channel) { m_channel = channel; }

    void *GetInterface() override { return static_cast<AVE::VideoCaptureInput *>(this); }
    void OnError(const char *) override {}
    void Destroy() override {}
    void OnIncomingCapturedData(const char *data,
                                int length,
                                const AVE::VideoCaptureFormat &format,
                                unsigned long long,
                                unsigned int) override
    {
        if (!data || length <= 0 || format.width <= 0 || format.height <= 0)
            return;
        bool sent = false;
        {
            Lock lock(kit().mutex);
            ++kit().capturedFrames[m_channel];
            sent = m_channel == PUBLISH_CHN_AUX && kit().media
                   && kit().published.contains(PUBLISH_CHN_AUX);
        }
        // The stream copies the picture before this returns.
        if (sent)
            kit().auxPictures->push(pictureOf(data, length, format));
    }
    void OnTakeSnapshot(void *) override {}
    void SetFillMode(int) override {}

private:
    int m_channel = 0;
};

CaptureClient captureClients[2];
AVE::VideoCaptureDeviceBase *captureDevices[2] = {nullptr, nullptr};

// Kit thread: the channel's external device starts or stops with its publish.
void startExternalCapture(int channel, AVE::VideoCaptureFactory *factory)
{
    if (!factory || captureDevices[channel])
        return;
    AVE::VideoCaptureDeviceBase *device = factory->Create(nullptr);
    if (!device)
        return;
    captureDevices[channel] = device;
    captureClients[channel].setChannel(channel);
    device->AllocateAndStart(
            static_cast<AVE::VideoCaptureDeviceBase::Client *>(&captureClients[channel]));
    device->StartCapture();
}

QImage testPatternImage(const QString &content)
{
    QImage image(320, 180, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, content);
    return image;
}

void publishOnKitThread(int channel, const QString &streamId, int seq)
{
    Kit &k = kit();
    int code = 0;
    {
        Lock lock(k.mutex);
        if (k.published.value(channel).streamId != streamId)
            return; // stopped meanwhile
        if (!k.loggedIn)
            code = ZegoKitTest::ErrorNotLogin;
    }
    const bool answered = k.answerCode(QStringLiteral("StartPublish2"), &code);
    // The camera and microphone, or the external device's pictures, go to
    // the media room server; what others are told of the stream waits for
    // its answer.
    if (code == 0 && !answered && mediaInUse()) {
        if (channel == PUBLISH_CHN_AUX) {
            AVE::VideoCaptureFactory *factory = nullptr;
            {
                Lock lock(k.mutex);
                factory = k.factories.value(channel);
            }
            // The stream takes its size from the pictures that come.
            startExternalCapture(channel, factory);
        }
        publishMedia(channel, streamId, [channel, streamId, seq](int mediaCode) {
            finishPublish(channel, streamId, seq, mediaCode);
        });
        return;
    }
    // The session with the room server named for the class is gone.
    if (code == 0 && !answered && mediaNamed())
        code = ZegoKitTest::ErrorMediaServerNetwork;
    finishPublish(channel, streamId, seq, code);
}

void stopPublishOnKitThread(int channel, const QString &streamId)
{
    Kit &k = kit();
    AVE::VideoCaptureFactory *factory = nullptr;
    RoomLink *room = nullptr;
    {
        Lock lock(k.mutex);
        factory = k.factories.value(channel);
        room = k.room.get();
    }
    stopExternalCapture(channel, factory);
    unpublishMedia(streamId);
    if (room)
        room->unpublishStream(streamId);
}

} // namespace

namespace ZegoKit {
namespace Api {

void stopExternalCapture(int channel, AVE::VideoCaptureFactory *factory)
{
    AVE::VideoCaptureDeviceBase *device = std::exchange(captureDevices[channel], nullptr);
    if (!device)
        return;
    device->StopCapture();
    device->StopAndDeAllocate();
    if (factory)
        factory->Destroy(device);
}

void finishPublish(int channel, const QString &streamId, int seq, int code)
{
    Kit &k = kit();
    AVE::VideoCaptureFactory *factory = nullptr;
    RoomLink *room = nullptr;
    {
        Lock lock(k.mutex);
        if (k.published.value(channel).streamId != streamId)
            return; // stopped meanwhile
        if (code == 0)
            k.published[channel].begun = true;
        factory = k.factories.value(channel);
        room = k.room.get();
    }
    if (code == 0) {
        startExternalCapture(channel, factory);
        if (room)
            room->publishStream(streamId, channel);
    } else {
        {
            Lock lock(k.mutex);
            k.published.remove(channel);
        }
        stopExternalCapture(channel, factory);
        updatePreviewCamera();
    }
    const QByteArray id = streamId.toUtf8();
    const QByteArray url = "rtmp://zegokit.local/live/" + QUrl::toPercentEncoding(streamId);
    ZegoStreamInfo info{};
    if (code == 0) {
        info.arrRtmpURLs[0] = url.constData();
        info.uiRtmpURLCount = 1;
    }
    if (IZegoLiveCallback2 *callback = k.live.load())
        callback->OnPublishStateUpdate(
                unsigned(code), id.constData(), seq, info, PublishChannelIndex(channel));
}

bool stillPublished(int channel, const QString &streamId)
{
    Lock lock(kit().mutex);
    return kit().published.value(channel).streamId == streamId;
}

} // namespace Api
} // namespace ZegoKit

namespace ZEGO {
namespace AV {

bool SetVideoFPS(int nFps, int nChannel)
{
    record("SetVideoFPS", nFps, nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    changeCapture(nChannel, [nFps](MediaCore::CaptureSettings &capture) {
        if (nFps > 0)
            capture.fps = nFps;
    });
    return true;
}

bool SetVideoBitrate(int nBitrate, int nChannel)
{
    record("SetVideoBitrate", nBitrate, nChannel);
    if (!isPublishChannel(nChannel) || nBitrate <= 0)
        return false;
    changeCapture(nChannel, [nBitrate](MediaCore::CaptureSettings &capture) {
        capture.videoBitrateBps = nBitrate;
    });
    return true;
}

bool SetVideoEncodeResolution(int nWidth, int nHeight, int nChannel)
{
    record("SetVideoEncodeResolution", nWidth, nHeight, nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    changeCapture(nChannel, [nWidth, nHeight](MediaCore::CaptureSettings &capture) {
        // Encoders take even sizes only.
        if (nWidth > 0 && nHeight > 0) {
            capture.width = nWidth & ~1;
            capture.height = nHeight & ~1;
        }
    });
    return true;
}

bool SetVideoCaptureResolution(int nWidth, int nHeight, int nChannel)
{
    record("SetVideoCaptureResolution", nWidth, nHeight, nChannel);
    return isPublishChannel(nChannel);
}

bool SetAudioBitrate(int bitrate)
{
    record("SetAudioBitrate", bitrate);
    changeCapture(PUBLISH_CHN_MAIN, [bitrate](MediaCore::CaptureSettings &capture) {
        if (bitrate > 0)
            capture.audioBitrateBps = bitrate;
    });
    return true;
}

void SetCapturePipelineScaleMode(int mode)
{
    record("SetCapturePipelineScaleMode", mode);
}

bool StartPreview(int nChannel)
{
    record("StartPreview", nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    Lock lock(kit().mutex);
    kit().previewing[nChannel] = true;
    kit().thread.post(updatePreviewCamera);
    return true;
}

bool StopPreview(int nChannel)
{
    record("StopPreview", nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    Lock lock(kit().mutex);
    kit().previewing[nChannel] = false;
    kit().thread.post(updatePreviewCamera);
    return true;
}

bool SetPreviewView(void *pView, int nChannel)
{
    record("SetPreviewView", Role{"view", pView}, nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    auto *view = static_cast<QWidget *>(pView);
    Lock lock(kit().mutex);
    attachSurface(
            kit().previewViews.value(nChannel), view, QStringLiteral("preview %1").arg(nChannel));
    kit().previewViews[nChannel] = view;
    return true;
}

bool SetPreviewViewMode(ZegoVideoViewMode mode, int nChannel)
{
    record("SetPreviewViewMode", int(mode), nChannel);
    return isPublishChannel(nChannel);
}

bool SetCaptureFrameRotation(int nRotation, int nChannel)
{
    record("SetCaptureFrameRotation", nRotation, nChannel);
    return isPublishChannel(nChannel) && nRotation % 90 == 0;
}

bool EnableCamera(bool bEnable, int nChannel)
{
    record("EnableCamera", bEnable, nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    changeCapture(nChannel,
                  [bEnable](MediaCore::CaptureSettings &capture) { capture.cameraOn = bEnable; });
    return true;
}

bool EnableMic(bool bEnable)
{
    record("EnableMic", bEnable);
    changeCapture(PUBLISH_CHN_MAIN, [bEnable](MediaCore::CaptureSettings &capture) {
        capture.microphoneOn = bEnable;
    });
    return true;
}

bool SetCustomPublishTarget(const char *target, int nChannel)
{
    record("SetCustomPublishTarget", target, nChannel);
    return isPublishChannel(nChannel);
}

bool StartPublish2(const char *pszTitle,
                   const char *pszStreamID,
                   int flag,
                   const char *pszParams,
                   int nChannel)
{
    record("StartPublish2", pszTitle, pszStreamID, flag, pszParams, nChannel);
    Kit &k = kit();
    const QString streamId = text(pszStreamID);
    if (!isPublishChannel(nChannel) || streamId.isEmpty()
        || !k.scriptedReturn(QStringLiteral("StartPublish2"), true).toBool())
        return false;
    int seq = 0;
    {
        Lock lock(k.mutex);
        if (!k.running)
            return false;
        k.published[nChannel] = {streamId, text(pszTitle)};
        seq = ++k.publishSeq;
    }
    k.thread.post([nChannel, streamId, seq] { publishOnKitThread(nChannel, streamId, seq); });
    return true;
}

bool StopPublish(int flag, const char *msg, int nChannel)
{
    record("StopPublish", flag, msg, nChannel);
    Kit &k = kit();
    QString streamId;
    {
        Lock lock(k.mutex);
        if (!k.published.contains(nChannel))
            return false;
        streamId = k.published.take(nChannel).streamId;
    }
    k.thread.post([nChannel, streamId] { stopPublishOnKitThread(nChannel, streamId); });
    return true;
}

bool TakeSnapshotPreview(int nChannel)
{
    record("TakeSnapshotPreview", nChannel);
    Kit &k = kit();
    {
        Lock lock(k.mutex);
        if (!k.previewing.value(nChannel))
            return false;
    }
    k.raise(k.live, [nChannel](IZegoLiveCallback2 *cb) {
        QImage image = testPatternImage(QStringLiteral("preview %1").arg(nChannel));
        cb->OnPreviewSnapshot(&image, PublishChannelIndex(nChannel));
    });
    return true;
}

void EnableMixSystemPlayout(bool bEnable)
{
    record("EnableMixSystemPlayout", bEnable);
    changeCapture(PUBLISH_CHN_MAIN, [bEnable](MediaCore::CaptureSettings &capture) {
        capture.systemSound
                = bEnable ? QString::fromLatin1(MediaCore::SystemSoundSourceId) : QString();
    });
}

void MixSysPlayoutWithProperty(bool bEnable, int propertyMask)
{
    record("MixSysPlayoutWithProperty", bEnable, propertyMask);
}

bool EnableLoopback(bool bEnable)
{
    record("EnableLoopback", bEnable);
    return kit().scriptedReturn(QStringLiteral("EnableLoopback"), true).toBool();
}
float GetCaptureSoundLevel()
{
    record("GetCaptureSoundLevel");
    Kit &k = kit();
    const QVariant scripted = k.scriptedReturn(QStringLiteral("GetCaptureSoundLevel"), QVariant());
    if (scripted.isValid())
        return scripted.toFloat();
    QString streamId;
    {
        Lock lock(k.mutex);
        if (!k.published.contains(PUBLISH_CHN_MAIN))
            return 0.0f;
        if (!k.media)
            return generatedSoundLevel(-1);
        streamId = k.published.value(PUBLISH_CHN_MAIN).streamId;
    }
    return mediaCaptureLevel(streamId);
}
} // namespace AV

namespace VCAP {

void SetVideoCaptureFactory(AVE::VideoCaptureFactory *factory, int nChannel)
{
    record("SetVideoCaptureFactory", Role{"factory", factory}, nChannel);
    if (!isPublishChannel(nChannel))
        return;
    Lock lock(kit().mutex);
    kit().factories[nChannel] = factory;
}

} // namespace VCAP
} // namespace ZEGO
