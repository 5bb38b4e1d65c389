#include "devicetestview.h"
#include "utils/booltext.h"

/*
 * The device checks the page drives, one at a time: a live camera preview
 * in a small floating window over the page, the microphone's capture volume,
 * or a test sound on the chosen speaker with the system output volume. The
 * page picks the check and the devices; the window switches the engine's
 * test modes, polls the volumes while the microphone or speaker check runs,
 * and hands device events and camera errors on to the page.
 */

#include "adapter/captureadapter.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/viewlayercontroller.h"
#include "utils/log4z/log4z.h"
#include "utils/viewutility/translucency.h"
#include "view/common/uisettings.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QTimerEvent>

#include <cefwebview.h>

Q_DECLARE_LOGGING_CATEGORY(lcDeviceTestView)

namespace {

const int kPreviewLevel = 7;
const QPoint kPreviewOffset(197, 141);
int g_checkIntervalMs = 500;

DeviceTestView::Checking checkingOf(const QString &name)
{
    if (name == QLatin1String("video"))
        return DeviceTestView::CheckingCamera;
    if (name == QLatin1String("microphone"))
        return DeviceTestView::CheckingMicrophone;
    if (name == QLatin1String("speaker"))
        return DeviceTestView::CheckingSpeaker;
    return DeviceTestView::CheckingNone;
}

} // namespace

void DeviceTestView::setCheckIntervalMs(int milliseconds)
{
    g_checkIntervalMs = milliseconds;
}

void DeviceTestView::testInputs(const QString &microphoneId,
                                const QString &cameraId,
                                QFrame *preview)
{
    StreamContext::testInputDevices(microphoneId, cameraId, preview);
    setCaptureDevices(cameraId, microphoneId);
}

void DeviceTestView::setCaptureDevices(const QString &cameraId, const QString &microphoneId)
{
    if (CaptureAdapter *capture = m_cameraCapture.data();
        capture && m_engineName == QLatin1String("zego"))
        capture->setDeviceId(cameraId, microphoneId);
}

void DeviceTestView::clearTestStatus()
{
    qCInfo(lcDeviceTestView) << "clearTestStatus";
    switch (m_currentChecking) {
    case CheckingCamera:
        runVideoTest(false);
        break;
    case CheckingMicrophone:
        testInputs(QString(), QString(), nullptr);
        m_lastMicrophoneVolume = 0;
        break;
    case CheckingSpeaker:
        runSpeakerPlay(false);
        m_lastSpeakerVolume = 0;
        break;
    case CheckingNone:
        break;
    }
    m_currentChecking = CheckingNone;
    killCheckTimer();
}

void DeviceTestView::setCurrentChecking(const QString &name)
{
    qCInfo(lcDeviceTestView).noquote() << "setCurrentChecking" << name;
    notifyJslog(QStringLiteral("get CurrentChecking to ") + name);
    const Checking checking = checkingOf(name);
    if (checking == m_currentChecking)
        return;
    clearTestStatus();
    m_currentChecking = checking;
    switch (checking) {
    case CheckingCamera:
        runVideoTest(true);
        break;
    case CheckingSpeaker:
        runSpeakerPlay(m_speakerPlaying);
        restartCheckTimer();
        break;
    case CheckingMicrophone: {
        const DeviceController *devices = deviceController();
        testInputs(devices ? devices->currentMicrophoneId() : QString(), QString(), nullptr);
        restartCheckTimer();
        break;
    }
    case CheckingNone:
        break;
    }
}

void DeviceTestView::runVideoTest(bool on)
{
    qCInfo(lcDeviceTestView).noquote() << "runVideoTest" << boolText(on);
    if (!on) {
        testInputs(QString(), QString(), nullptr);
        if (m_videoShow)
            m_videoShow->hide();
        qCInfo(lcDeviceTestView) << "runVideoTest"
                                 << "videoShowFrame end hide";
        return;
    }
    if (!m_videoShow) {
        m_videoShow = std::make_unique<DeviceTestVideoShow>(this);
        m_videoShow->setFixedSize(238, 136);
    }
    CaptureAdapter *capture
            = m_engineName == QLatin1String("zego") ? m_cameraCapture.data() : nullptr;
    if (capture)
        capture->stop();
    // A previous test is reset first.
    testInputs(QString(), QString(), nullptr);
    const DeviceController *devices = deviceController();
    const QString cameraId = devices ? devices->currentCameraId() : QString();
    testInputs(QString(), cameraId, m_videoShow.get());
    if (cameraId.isEmpty()) {
        m_videoShow->hide();
        qCInfo(lcDeviceTestView) << "runVideoTest"
                                 << "videoShowFrame hide";
        return;
    }
    m_videoShow->show();
    qCInfo(lcDeviceTestView) << "runVideoTest"
                             << "videoShowFrame show";
    moveShowVideo();
    if (capture)
        capture->start();
}

void DeviceTestView::moveShowVideo()
{
    QWidget *show = m_videoShow.get();
    if (!show || show->isHidden())
        return;
    const QPoint position = frameGeometry().topLeft() + kPreviewOffset;
    show->move(position);
    qCInfo(lcDeviceTestView) << "moveShowVideo" << position;
}

void DeviceTestView::runSpeakerPlay(bool on)
{
    if (on) {
        const DeviceController *devices = deviceController();
        const QString speakerId = devices ? devices->currentSpeakerId() : QString();
        StreamContext::setCurrentSpeaker(speakerId);
        StreamContext::setRtmpCurrentSpeaker(speakerId);
        StreamContext::testSpeaker(speakerId,
                                   devices ? devices->getSpeakerTestAudioFile() : QString());
    } else if (m_speakerPlaying) {
        StreamContext::testSpeaker(QString(), QString());
    }
    m_speakerPlaying = on;
}

void DeviceTestView::restartCheckTimer()
{
    killCheckTimer();
    m_checkTimerId = startTimer(g_checkIntervalMs, Qt::CoarseTimer);
}

void DeviceTestView::startCheckTimerIfIdle()
{
    if (m_checkTimerId == 0)
        m_checkTimerId = startTimer(g_checkIntervalMs, Qt::CoarseTimer);
}

void DeviceTestView::killCheckTimer()
{
    if (m_checkTimerId != 0)
        killTimer(m_checkTimerId);
    m_checkTimerId = 0;
}

void DeviceTestView::slot_videoDeviceChange(const QString &id)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "slot_videoDeviceChange" << id;
    notifyJslog(QStringLiteral("videoDeviceChange to ") + id);
    DeviceController *devices = deviceController();
    if (devices && id != devices->currentCameraId())
        devices->updateCurrentCamera(id);
    runVideoTest(true);
}

void DeviceTestView::slot_SpeakerPlay(bool on)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "slot_SpeakerPlay" << boolText(on);
    notifyJslog(QStringLiteral("speakerPlay to ") + boolText(on));
    runSpeakerPlay(on);
}

void DeviceTestView::slot_SpeakerDeviceChanged(const QString &id)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "slot_SpeakerDeviceChanged" << id;
    notifyJslog(QStringLiteral("SpeakerDeviceChanged to ") + id);
    DeviceController *devices = deviceController();
    if (devices && id != devices->currentSpeakerId()) {
        devices->updateCurrentSpeaker(id);
        devices->unmuteCurrentSpeaker();
        // A playing sound moves to the new speaker.
        runSpeakerPlay(m_speakerPlaying);
    }
    startCheckTimerIfIdle();
}

void DeviceTestView::slot_SpeakerVolumeChanged(int volume)
{
    qCInfo(lcDeviceTestView) << "fun="
                             << "slot_SpeakerVolumeChanged" << volume;
    notifyJslog(QStringLiteral("SpeakerVolumeChanged to ") + QString::number(volume));
    if (m_currentChecking != CheckingSpeaker)
        return;
    StreamContext::setSystemVolume(volume);
    if (ClientContext *context = ClientContext::clientContext)
        context->localData.insert(QStringLiteral("systemVolume"), QString::number(volume));
}

void DeviceTestView::slot_MicrophoneDeviceChanged(const QString &id)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "slot_MicrophoneDeviceChanged" << id;
    notifyJslog(QStringLiteral("MicrophoneDeviceChanged to ") + id);
    DeviceController *devices = deviceController();
    if (!devices || id == devices->currentMicrophoneId()) {
        setCaptureDevices(QString(), id);
    } else {
        devices->updateCurrentMicrophone(id);
        devices->unmuteCurrentMicrophone();
        testInputs(id, QString(), nullptr);
    }
    startCheckTimerIfIdle();
}

void DeviceTestView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_checkTimerId) {
        DialogBase::timerEvent(event);
        return;
    }
    switch (m_currentChecking) {
    case CheckingMicrophone: {
        const DeviceController *devices = deviceController();
        if (!devices || !devices->isAudioEnabled()) {
            m_lastMicrophoneVolume = 0;
            return;
        }
        const int volume = StreamContext::getCaptureVolume();
        if (volume != m_lastMicrophoneVolume) {
            m_lastMicrophoneVolume = volume;
            notifyMicrophoneVolumeChanged(volume);
        }
        return;
    }
    case CheckingSpeaker:
        if (StreamContext::streamContext && StreamContext::syncSpeakerVolumeWithSystem()) {
            const int volume = StreamContext::getSystemVolume();
            if (volume != m_lastSpeakerVolume) {
                m_lastSpeakerVolume = volume;
                notifySpeakerVolumeChanged(volume);
            }
            return;
        }
        killCheckTimer();
        return;
    case CheckingCamera:
    case CheckingNone:
        killCheckTimer();
        return;
    }
}

void DeviceTestView::slot_deviceStateChanged(StreamDeviceType type,
                                             const QString &id,
                                             StreamDeviceWorkingState state)
{
    LOG4Z_FORMAT(zsummer::log4z::LOG4Z_MAIN_LOGGER_ID,
                 zsummer::log4z::LOG_LEVEL_INFO,
                 "DeviceTestView::slot_deviceStateChanged=%d ,%s, %d",
                 int(type),
                 id.toUtf8().constData(),
                 int(state));
    // The page is told of states 1, 2 and 5 only.
    if (state != StreamDeviceWorkingState_Added && state != StreamDeviceWorkingState_Removed
        && state != StreamDeviceWorkingState_ListChanged)
        return;
    // A type-0 event in state 5 concerns whichever check runs.
    const bool anyDevice
            = type == StreamDeviceType_None && state == StreamDeviceWorkingState_ListChanged;
    if (m_currentChecking == CheckingSpeaker && (type == StreamDeviceType_Speaker || anyDevice))
        notifySpeakerDeviceStateChanged(id, state);
    else if (m_currentChecking == CheckingMicrophone
             && (type == StreamDeviceType_Microphone || anyDevice))
        notifyMicrophoneDeviceStateChanged(id, state);
    else if (m_currentChecking == CheckingCamera && (type == StreamDeviceType_Camera || anyDevice))
        notifyVideoDeviceStateChanged(id, state);
}

void DeviceTestView::slot_deviceError(int code, const QString &text)
{
    qCInfo(lcDeviceTestView).noquote() << "slot_deviceError" << code << text;
    if (m_currentChecking != CheckingCamera)
        return;
    if (m_videoShow)
        m_videoShow->hide();
    notifyVideoDeviceState(false,
                           UISettings::soleInstance()->getString(QStringLiteral("camera_error")));
}

// ---- The preview window ----

DeviceTestVideoShow::DeviceTestVideoShow(QWidget *parent)
    : LabelBase(parent)
{
    translucency::makeTranslucent(this, translucency::Fallback::Background);
    // A tool window of the test window (see its flags).
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    ViewLayerController::setWindowLayerForMac(this, kPreviewLevel);
    notifySubWindowCreate();
}

void DeviceTestVideoShow::paintEvent(QPaintEvent *event)
{
    LabelBase::paintEvent(event);
    emit signal_paintevent();
}

void DeviceTestVideoShow::mousePressEvent(QMouseEvent *event)
{
    if (auto *view = qobject_cast<CefWebView *>(parentWidget()))
        view->clickPos(event->pos().x(), event->pos().y());
    else
        event->ignore();
}
