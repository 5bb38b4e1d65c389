// Mixed streams of a large class: the teacher's screen or camera as the
// primary picture, the camera in a side column and the co-host students where
// their preview floats, mixed by the engine into the viewers' stream (index 1)
// and the web player's narrower stream (index 2).

#include "view/classboard/teacherclassboard.h"

#include "adapter/captureadapter.h"
#include "adapter/mixstreamconfig.h"
#include "adapter/streamcontext.h"
#include "adapter/windowsnapshotprovider.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "view/classboard/classboard_p.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/lianmaipreviewframe.h"
#include "view/previewframe/videoholder.h"

#include <QTimerEvent>

#include <cmath>

namespace {

constexpr int kDebounceMs = 100;
constexpr QSize kMainOutput{1280, 720};
constexpr int kH5TeacherWidth = 240;
constexpr int kH5TeacherHeight = 180;
// A stream that must stay in the mix but shows nothing: a corner this big,
// under everything else.
constexpr int kHiddenSide = 16;
constexpr int kMainBackgroundColor = int(0xFFFFFF00);
constexpr int kMainMixIndex = 1;
constexpr int kH5MixIndex = 2;

const char kBackupBackground[] = ":/bkg/images/largeclass_background_720P.jpg";
const char kOnStageBackground[] = "preset-id://1736011776_live_onplatform.jpg";
const char kCameraClosedBackground[] = "preset-id://1736011776_live_closecamera.jpg";
const char kNormalBackground[] = "preset-id://1736011776_live_normal.jpg";

bool mainMixOn()
{
    return appcontext::parameter("largeClassMixStream") != QLatin1String("disabled");
}

bool h5MixOn()
{
    return appcontext::parameter("largeClassH5MixStream") == QLatin1String("enabled");
}

// A large class with the backup mixed stream: its own background, content
// control and web-player rules.
bool backupLargeClass()
{
    return classboard::appMode() == AppModeLargeClass && classboard::backupMixStreamOn();
}

// The web-player mix goes out unless the backup large class sends the main one.
bool h5MixWanted()
{
    return h5MixOn() && !(backupLargeClass() && mainMixOn());
}

QString mixstreamOwnId()
{
    const User *self = classboard::currentUser();
    return self ? self->id : QString();
}

QString streamServerUrl()
{
    return appcontext::parameter("streamServerUrl");
}

QString mixstreamFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Halves go up.
int nearest(float value)
{
    return int(std::floor(value + 0.5f));
}

float ratioOf(const QSize &size)
{
    return float(size.width()) / float(size.height());
}

bool hasArea(const QSize &size)
{
    return size.width() > 0 && size.height() > 0;
}

QSize encodedSizeOf(const CaptureAdapter *capture)
{
    return capture ? capture->encodedResolution() : QSize();
}

// What the screen capture sends: its encoded size, or, where the engine
// encodes the captured area at a size of its own choosing (TRTC), the
// area's.
QSize screenSourceSize(const CaptureAdapter *capture)
{
    const QSize encoded = encodedSizeOf(capture);
    if (hasArea(encoded))
        return encoded;
    const auto *screen = dynamic_cast<const IScreenCapture *>(capture);
    return screen ? screen->captureSize() : QSize();
}

MixStreamInput itemAt(const QString &id, int left, int top, int width, int height)
{
    MixStreamInput item;
    item.streamID = id;
    item.layout.left = left;
    item.layout.top = top;
    item.layout.right = left + width;
    item.layout.bottom = top + height;
    return item;
}

// Fits a source of ratio source into the box at (left, top), width x height:
// full width when the source is at least as wide as threshold, else full
// height, centred on the other side.
MixStreamInput
fitted(const QString &id, int left, int top, int width, int height, float source, float threshold)
{
    if (source >= threshold) {
        const int fittedHeight = int(float(width) / source);
        return itemAt(id, left, top + (height - fittedHeight) / 2, width, fittedHeight);
    }
    const int fittedWidth = int(source * float(height));
    return itemAt(id, left + (width - fittedWidth) / 2, top, fittedWidth, height);
}

// The stand-in of a stream without picture: 16 x 16 at the primary picture's
// corner, drawn first.
void insertHidden(QList<MixStreamInput> &items, const QString &id, const MixStreamInput &primary)
{
    items.prepend(itemAt(id, primary.layout.left, primary.layout.top, kHiddenSide, kHiddenSide));
}

void logItem(const char *what, const MixStreamInput &item)
{
    qCInfo(lcClassBoard).noquote().nospace()
            << "TeacherClassBoard::mixStreams:" << what << ":streamID:" << item.streamID
            << ",layout.left:" << item.layout.left << ",layout.top:" << item.layout.top
            << ",layout.bottom:" << item.layout.bottom << ",layout.right:" << item.layout.right
            << ",layout.nContentControl:" << item.nContentControl;
}

void logMixCall(const char *function,
                const QString &primaryStream,
                const QString &teacherStream,
                const QStringList &studentStreams,
                float primaryStreamAspectRatio)
{
    qCInfo(lcClassBoard).noquote().nospace()
            << "TeacherClassBoard::" << function << ": primaryStream=" << primaryStream
            << ", teacherStream=" << teacherStream
            << ", studentStreams=" << studentStreams.join(QLatin1Char(','))
            << ", primaryStreamAspectRatio=" << primaryStreamAspectRatio;
}

// The output of a mix at the screen share's capture settings.
MixStreamConfig
mixOutput(const ClassController *controller, int index, const QString &target, const QSize &size)
{
    MixStreamConfig config;
    config.outputTarget = target;
    config.bOutputIsUrl = true;
    config.nOutputFps = controller->getScreenShareCaptureFps();
    config.nOutputBitrate = controller->getScreenShareCaptureBitrate();
    config.nOutputWidth = size.width();
    config.nOutputHeight = size.height();
    config.nMixStreamIndex = index;
    qCInfo(lcClassBoard).noquote().nospace()
            << "TeacherClassBoard::mixStreams: params,nMixStreamIndex:" << config.nMixStreamIndex
            << ",nOutputWidth:" << config.nOutputWidth << ",nOutputHeight:" << config.nOutputHeight
            << ",nOutputBitrate:" << config.nOutputBitrate << ",nOutputFps:" << config.nOutputFps;
    return config;
}

} // namespace

bool TeacherClassBoard::needMixStreams() const
{
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *current = context ? context->currentClass : nullptr;
    if (current && current->lessonType == 2)
        return false;
    return mainMixOn() || h5MixOn();
}

void TeacherClassBoard::startMixStreams()
{
    if (!needMixStreams())
        return;
    qCInfo(lcClassBoard) << "TeacherClassBoard::startMixStreams";
    doUpdateMixStreams();
}

void TeacherClassBoard::updateMixStreams()
{
    if (!needMixStreams())
        return;
    qCInfo(lcClassBoard) << "TeacherClassBoard::updateMixStreams";
    if (m_updateMixStreamsTimerId > 0)
        killTimer(m_updateMixStreamsTimerId);
    // Repeating: a tick before the class is ongoing leaves it for the next.
    m_updateMixStreamsTimerId = startTimer(kDebounceMs, Qt::CoarseTimer);
}

void TeacherClassBoard::doUpdateMixStreams()
{
    if (!needMixStreams())
        return;
    qCInfo(lcClassBoard).noquote().nospace()
            << "TeacherClassBoard::doUpdateMixStreams: mixStreamPerm="
            << appcontext::parameter("largeClassMixStream")
            << ", h5MixStreamPerm=" << appcontext::parameter("largeClassH5MixStream");
    if (m_updateMixStreamsTimerId > 0)
        killTimer(m_updateMixStreamsTimerId);
    m_updateMixStreamsTimerId = 0;

    QString primary;
    QString teacher;
    float ratio = 0.75f;
    const bool cameraLive = m_cameraCapture && !m_cameraCapture->isStoped();
    if (m_screenCapture && !m_screenCapture->isStoped()) {
        primary = m_classController->getLargeClassScreenStreamId();
        const auto *screen = dynamic_cast<IScreenCapture *>(m_screenCapture.data());
        if (m_isScreenSharing && screen && hasArea(screen->captureSize()))
            ratio = 1.0f / ratioOf(screen->captureSize());
        if (cameraLive)
            teacher = m_classController->getLargeClassCameraStreamId();
    } else if (ownCameraLeadsTheMix()) {
        primary = m_classController->getLargeClassCameraStreamId();
    }
    if (mainMixOn())
        mixStreams(primary, teacher, m_mixStreamIds, ratio);
    if (h5MixWanted())
        mixStreamsForH5(primary, teacher, m_mixStreamIds, ratio);
}

void TeacherClassBoard::stopMixStreams()
{
    if (!needMixStreams())
        return;
    qCInfo(lcClassBoard).noquote().nospace()
            << "TeacherClassBoard::stopMixStreams: mixStreamPerm="
            << appcontext::parameter("largeClassMixStream")
            << ", h5MixStreamPerm=" << appcontext::parameter("largeClassH5MixStream");
    if (m_updateMixStreamsTimerId > 0) {
        killTimer(m_updateMixStreamsTimerId);
        m_updateMixStreamsTimerId = 0;
    }
    // An empty input list ends the mix of that index.
    MixStreamConfig stop;
    stop.bOutputIsUrl = true;
    const QString prefix = streamServerUrl();
    if (mainMixOn()) {
        stop.nMixStreamIndex = kMainMixIndex;
        stop.outputTarget = QStringLiteral("%1/%2").arg(
                prefix, m_classController->getLargeClassMixStreamId());
        StreamContext::mixStream(stop);
    }
    if (h5MixWanted()) {
        stop.nMixStreamIndex = kH5MixIndex;
        stop.outputTarget = QStringLiteral("%1/%2").arg(
                prefix, m_classController->getLargeClassH5MixStreamId());
        StreamContext::mixStream(stop);
    }
}

// The mix is announced to the students from the start: while her camera
// runs and nothing else of hers sends in the main area (her screen capture
// waits there, stopped, until she shares), her camera is its main input, so
// the class sees and hears her before she puts anything there.
bool TeacherClassBoard::ownCameraLeadsTheMix() const
{
    if (!m_cameraCapture || m_cameraCapture->isStoped())
        return false;
    if (!isCorevideoRuning())
        return true;
    const QObject *shown = m_coreVideoHolder->getStream();
    const bool screenWaits = m_screenCapture && m_screenCapture->isStoped();
    return shown == m_cameraCapture.data() || (shown == m_screenCapture.data() && screenWaits);
}

bool TeacherClassBoard::teacherOnStage() const
{
    if (m_actorsPreviewFrame
        && m_actorsPreviewFrame->getFloatActorPreview(mixstreamOwnId(), StreamType(3)))
        return true;
    if (m_coreVideoHolder && m_coreVideoHolder->getStreamType() == StreamType(3))
        return true;
    const bool screenLive = m_screenCapture && !m_screenCapture->isStoped();
    return !screenLive && ownCameraLeadsTheMix();
}

// The primary picture fitted into the area (width x height at the origin);
// false when the source's encode size is unknown, and no mix may be sent.
bool TeacherClassBoard::placeMixPrimary(MixStreamInput &item,
                                        const QString &primaryStream,
                                        bool hasTeacher,
                                        const QSize &area) const
{
    const float areaRatio = ratioOf(area);
    float source = areaRatio;
    if (teacherOnStage()) {
        if (StreamContext::getLocalVideoRenderMode() != StreamContext::VideoRenderMode_Fill) {
            const QSize camera = encodedSizeOf(m_cameraCapture);
            if (!hasArea(camera))
                return false;
            source = ratioOf(camera);
        }
    } else {
        const QSize screen = screenSourceSize(m_screenCapture);
        if (!hasArea(screen))
            return false;
        source = ratioOf(screen);
    }
    item = fitted(primaryStream, 0, 0, area.width(), area.height(), source, areaRatio);
    if (backupLargeClass())
        item.nContentControl = m_isScreenSharing ? 1 : 0;
    else
        item.nContentControl = hasTeacher ? 2 : 0;
    return true;
}

// The teacher's camera: placed by place() while it is open, else hidden under
// the primary picture (left out in the backup large class).
void TeacherClassBoard::addMixTeacher(QList<MixStreamInput> &items,
                                      const QString &teacherStream,
                                      const MixStreamInput &primary,
                                      const std::function<MixStreamInput(float)> &place) const
{
    DeviceController *devices = m_classController->getDeviceController();
    if (devices && devices->getCameraStatus(mixstreamOwnId()) == StreamDeviceStatus_Normal) {
        float ratio = 0;
        if (StreamContext::getLocalVideoRenderMode() == StreamContext::VideoRenderMode_Fill) {
            qCInfo(lcClassBoard) << "TeacherClassBoard::mixStreams:teacher camera open:"
                                    "VideoRenderMode_Fill";
        } else {
            const QSize camera = encodedSizeOf(m_cameraCapture);
            qCInfo(lcClassBoard) << "TeacherClassBoard::mixStreams:teacher camera open:"
                                    "encodeResolution:"
                                 << camera;
            ratio = hasArea(camera) ? ratioOf(camera) : 0;
        }
        MixStreamInput item = place(ratio);
        item.streamID = teacherStream;
        items.append(item);
        qCInfo(lcClassBoard) << "TeacherClassBoard::mixStreams:teacherStreamItem:append to layout";
        logItem("teacherStreamItem", item);
        return;
    }
    if (backupLargeClass())
        return;
    insertHidden(items, teacherStream, primary);
    qCInfo(lcClassBoard) << "TeacherClassBoard::mixStreams:teacherStreamItem:camera closed,"
                            "insert to layout 0";
    logItem("teacherStreamItem", items.first());
}

// The co-host students where their preview floats over the slides, scaled from
// the preview's container to the primary picture of width primaryWidth.
void TeacherClassBoard::addMixCoHosts(QList<MixStreamInput> &items,
                                      const QStringList &studentStreams,
                                      const MixStreamInput &primary,
                                      int primaryWidth) const
{
    if (studentStreams.isEmpty() || !m_lianMaiPreviewFrame || !m_slideFrame
        || m_slideFrame->width() <= 0)
        return;
    QWidget *container = m_lianMaiPreviewFrame->getCurrentContainerWidget();
    if (!container || container->width() <= 0)
        return;
    const QPoint position
            = container->mapFromGlobal(m_lianMaiPreviewFrame->globalGeometry().topLeft());
    const float scale = float(primaryWidth) / float(container->width());
    const int x = nearest(float(position.x()) * scale) + primary.layout.left;
    const int y = nearest(float(position.y()) * scale) + primary.layout.top;
    qCInfo(lcClassBoard).noquote().nospace()
            << "TeacherClassBoard::mixStreams:lianmai pos:" << QPoint(x, y) << ",ratio:" << scale
            << "," << primaryWidth << "," << container->width();
    DeviceController *devices = m_classController->getDeviceController();
    const User *coHost = m_lianMaiHolder ? m_lianMaiHolder->getUser() : nullptr;
    const bool cameraOpen = m_lianMaiHolder && devices
                            && devices->getCameraStatus(coHost ? coHost->id : QString())
                                       == StreamDeviceStatus_Normal;
    const int width = int(float(m_lianMaiPreviewFrame->width()) * scale);
    const int height = int(float(m_lianMaiPreviewFrame->height()) * scale);
    for (const QString &id : studentStreams) {
        if (cameraOpen)
            items.append(itemAt(id, x, y, width, height));
        else
            insertHidden(items, id, primary);
    }
}

QString TeacherClassBoard::mainMixBackground() const
{
    if (backupLargeClass())
        return QLatin1String(kBackupBackground);
    if (teacherOnStage())
        return QLatin1String(kOnStageBackground);
    DeviceController *devices = m_classController->getDeviceController();
    if (devices && devices->isVideoMuted(mixstreamOwnId()))
        return QLatin1String(kCameraClosedBackground);
    return QLatin1String(kNormalBackground);
}

void TeacherClassBoard::mixStreams(const QString &primaryStream,
                                   const QString &teacherStream,
                                   const QStringList &studentStreams,
                                   float primaryStreamAspectRatio)
{
    logMixCall(
            "mixStreams", primaryStream, teacherStream, studentStreams, primaryStreamAspectRatio);
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::mixStreams::is sharing screen:"
                                   << mixstreamFlag(m_isScreenSharing);
    const QSize output = m_isScreenSharing ? m_classController->getScreenShareCaptureMaxResolution()
                                           : kMainOutput;
    MixStreamConfig config = mixOutput(
            m_classController,
            kMainMixIndex,
            QStringLiteral("%1/%2_7").arg(streamServerUrl(), m_classController->getIdentifier()),
            output);
    config.nOutputBackgroundColor = kMainBackgroundColor;
    config.outputBackgroundImage = mainMixBackground();

    const int sideWidth = int(float(output.width()) * 0.25f);
    const QSize area(output.width() - sideWidth, output.height());
    MixStreamInput primary;
    if (!placeMixPrimary(primary, primaryStream, !teacherStream.isEmpty(), area))
        return;
    config.inputStreams.append(primary);
    logItem("primaryStreamItem", primary);

    if (!teacherStream.isEmpty()) {
        const float areaRatio = ratioOf(area);
        const int boxHeight = (sideWidth / 4) * 3;
        addMixTeacher(config.inputStreams, teacherStream, primary, [&](float cameraRatio) {
            const float ratio = cameraRatio > 0 ? cameraRatio : areaRatio;
            // Compared with the primary area's ratio, as the viewers' player expects.
            return fitted(QString(), area.width(), 0, sideWidth, boxHeight, ratio, areaRatio);
        });
    }
    addMixCoHosts(config.inputStreams, studentStreams, primary, area.width());
    StreamContext::mixStream(config);
}

void TeacherClassBoard::mixStreamsForH5(const QString &primaryStream,
                                        const QString &teacherStream,
                                        const QStringList &studentStreams,
                                        float primaryStreamAspectRatio)
{
    logMixCall("mixStreamsForH5",
               primaryStream,
               teacherStream,
               studentStreams,
               primaryStreamAspectRatio);
    const QSize maximum = m_classController->getScreenShareCaptureMaxResolution();
    const QSize output(int(float(maximum.width()) * 0.75f), maximum.height());
    MixStreamConfig config
            = mixOutput(m_classController,
                        kH5MixIndex,
                        QStringLiteral("%1/%2").arg(
                                streamServerUrl(), m_classController->getLargeClassH5MixStreamId()),
                        output);

    MixStreamInput primary;
    if (!placeMixPrimary(primary, primaryStream, !teacherStream.isEmpty(), output))
        return;
    config.inputStreams.append(primary);
    logItem("primaryStreamItem", primary);
    if (!teacherStream.isEmpty()) {
        addMixTeacher(config.inputStreams, teacherStream, primary, [&](float) {
            return itemAt(QString(),
                          output.width() - kH5TeacherWidth,
                          0,
                          kH5TeacherWidth,
                          kH5TeacherHeight);
        });
    }
    const int primaryWidth = primary.layout.right - primary.layout.left;
    addMixCoHosts(config.inputStreams, studentStreams, primary, primaryWidth);
    StreamContext::mixStream(config);
}

void TeacherClassBoard::onMixStreamResult(int code, QStringList errorStreams)
{
    qCInfo(lcClassBoard).noquote().nospace()
            << "TeacherClassBoard::onMixStreamResult:code=" << code
            << ", errorStreams=" << errorStreams.join(QLatin1Char(','));
    if (getCurrentClassStatus() != 2 || code == 0)
        return;
    if (code != 1) {
        toastTip(QStringLiteral("mixStreamError"), 3000);
        return;
    }
    // Inputs missing: publish the own ones again, then mix anew.
    const auto republished = [](const QPointer<CaptureAdapter> &capture, const QString &id) {
        if (!capture || !capture->hasPublishUrl(id) || capture->isStoped())
            return false;
        capture->stop();
        capture->start();
        return true;
    };
    for (const QString &id : qAsConst(errorStreams)) {
        if (republished(m_cameraCapture, id))
            qCInfo(lcClassBoard).noquote() << "-- republish camera stream:" << id;
        else if (republished(m_screenCapture, id))
            qCInfo(lcClassBoard).noquote() << "-- republish screen stream:" << id;
    }
    doUpdateMixStreams();
}

void TeacherClassBoard::slot_largeClassUpdateMixStreams()
{
    auto *screen = dynamic_cast<IScreenCapture *>(m_screenCapture.data());
    if (!screen) {
        qCWarning(lcClassBoard) << "ScreenshareManager::startScreenshare() iScreenCapture is null";
        return;
    }
    if (classboard::appMode() == AppModeLargeClass) {
        if (m_backupMixSnapshotProvider)
            m_backupMixSnapshotProvider->stop();
        screen->setExternalScreenProvider(nullptr);
    }
    updateMixStreams();
}
