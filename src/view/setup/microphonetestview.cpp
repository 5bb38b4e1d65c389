#include "view/setup/microphonetestview.h"

#include "adapter/captureadapter.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "view/common/uisettings.h"
#include "view/device/volumeindication.h"
#include "view/setup/qsetupcombobox.h"
#include "view/setup/videohelp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimerEvent>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcMicrophoneTestView, "classdesk.view.setup.microphone")

namespace {

const QString kNoMicrophoneId = QStringLiteral("microphoneId_none");
const int kTrialLesson = 2;
int g_volumeIntervalMs = 500;

QString microphoneTestViewText(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

QString currentMicrophone()
{
    const DeviceController *devices = QDeviceTestBase::deviceController();
    return devices ? devices->currentMicrophoneId() : QString();
}

StreamDeviceStatus microphoneStatus()
{
    const DeviceController *devices = QDeviceTestBase::deviceController();
    return devices ? devices->getMicrophoneStatus(QString()) : StreamDeviceStatus_NoDevice;
}

} // namespace

MicrophoneTestView::MicrophoneTestView(QWidget *parent)
    : QDeviceTestBase(parent)
{
    qCInfo(lcMicrophoneTestView) << "MicrophoneTestView::MicrophoneTestView";
    setObjectName(QStringLiteral("microphoneTestView"));
}

MicrophoneTestView::~MicrophoneTestView()
{
    enableTrialLessonSending(false);
    qCInfo(lcMicrophoneTestView) << "MicrophoneTestView::~MicrophoneTestView";
}

void MicrophoneTestView::setVolumeIntervalMs(int ms)
{
    g_volumeIntervalMs = ms;
}

void MicrophoneTestView::initUI()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *titleRow = new QWidget(this);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(6);
    auto *title = new QLabel(microphoneTestViewText("setup_microphone_title"), titleRow);
    title->setObjectName(QStringLiteral("microphonetestview_title"));
    titleLayout->addWidget(title);
    titleLayout->addWidget(
            VideoHelp::createPageIcon(titleRow,
                                      QStringLiteral("mic"),
                                      microphoneTestViewText("setup_micExceptionEffectHint"),
                                      true,
                                      true,
                                      true));
    m_errorLabel = new QLabel(titleRow);
    m_errorLabel->setObjectName(QStringLiteral("titleerrorlabel"));
    m_errorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLayout->addWidget(m_errorLabel);
    titleLayout->addStretch();
    layout->addWidget(titleRow);

    layout->addSpacing(22);
    m_deviceList = new qSetupCombobox(this);
    layout->addWidget(m_deviceList);
    initCombox();

    layout->addSpacing(22);
    auto *statusRow = new QWidget(this);
    auto *statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(10);
    auto *state = new QLabel(microphoneTestViewText("setup_microphone_state"), statusRow);
    state->setObjectName(QStringLiteral("microphone_state"));
    statusLayout->addWidget(state);
    m_volumeIndication = new VolumeIndication(statusRow);
    m_volumeIndication->setObjectName(QStringLiteral("volumeIndication"));
    m_volumeIndication->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_volumeIndication->setMinimumWidth(248);
    m_volumeIndication->setFixedHeight(14);
    m_volumeIndication->resize(248, 14);
    m_volumeIndication->updateVolume(0);
    m_volumeIndication->setColor(QColor(61, 192, 147), QColor(42, 45, 59));
    m_volumeIndication->setType(VolumeIndication::DrawFull);
    statusLayout->addWidget(m_volumeIndication);
    statusLayout->addStretch();
    layout->addWidget(statusRow);
}

void MicrophoneTestView::enableTrialLessonSending(bool enable)
{
    // Only a capture of that one name holds the stream back.
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass || context->currentClass->lessonType != kTrialLesson
        || !StreamContext::streamContext || !StreamContext::streamSession)
        return;
    const CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    if (camera && qstrcmp(camera->metaObject()->className(), "AgoraCameraCaptureAdapter") == 0)
        emit StreamContext::streamSession->signal_enableSendStream(enable);
}

void MicrophoneTestView::initData()
{
    runTest();
    killVolumeTimer();
    m_volumeTimerId = startTimer(g_volumeIntervalMs, Qt::CoarseTimer);

    const DeviceController *devices = deviceController();
    QStringList ids = devices ? devices->getMicrophoneIds() : QStringList();
    QStringList names = devices ? devices->getMicrophoneNames(ids) : QStringList();
    if (ids.isEmpty()) {
        ids = QStringList{kNoMicrophoneId};
        names = QStringList{microphoneTestViewText("setup_micNoFindHint")};
    }
    {
        const QSignalBlocker blocker(m_deviceList);
        updateSelectOptions(ids, names);
        setSelectOption(currentMicrophone());
    }
    enableTrialLessonSending(true);
    updateErrorUI(microphoneStatus());
}

void MicrophoneTestView::runTest()
{
    StreamContext::testInputDevices(currentMicrophone(), QString(), nullptr);
}

void MicrophoneTestView::updateErrorUI(StreamDeviceStatus status)
{
    if (status == StreamDeviceStatus_Normal) {
        m_errorLabel->hide();
        return;
    }
    if (status == StreamDeviceStatus_Muted) {
        const ClientContext *context = ClientContext::clientContext;
        const bool teacher = context && context->currentUser && context->currentUser->isTeacher();
        m_errorLabel->setText(
                microphoneTestViewText(teacher ? "mic_is_muted" : "mic_is_muted_student"));
    } else {
        qCInfo(lcMicrophoneTestView) << "MicrophoneTestView::updateErrorUI" << status;
        m_errorLabel->setText(microphoneTestViewText("mic_unauthorized"));
    }
    m_errorLabel->show();
}

void MicrophoneTestView::killVolumeTimer()
{
    if (m_volumeTimerId > 0)
        killTimer(m_volumeTimerId);
    m_volumeTimerId = 0;
}

void MicrophoneTestView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_volumeTimerId) {
        QDeviceTestBase::timerEvent(event);
        return;
    }
    const DeviceController *devices = deviceController();
    const bool hearing = devices && devices->isAudioEnabled() && StreamContext::streamContext;
    m_volumeIndication->updateVolume(hearing ? StreamContext::getCaptureVolume() : 0);
}

void MicrophoneTestView::onDevicelistChanged(const QString &deviceId)
{
    DeviceController *devices = deviceController();
    if (!devices || deviceId == devices->currentMicrophoneId())
        return;
    devices->updateCurrentMicrophone(deviceId);
    devices->unmuteCurrentMicrophone();
    runTest();
}

void MicrophoneTestView::slot_deviceSelectChanged(QString deviceId)
{
    onDevicelistChanged(deviceId);
}

void MicrophoneTestView::onDeviceStateChanged(StreamDeviceType deviceType,
                                              const QString &deviceId,
                                              StreamDeviceWorkingState state)
{
    qCInfo(lcMicrophoneTestView) << "onDeviceStateChanged" << deviceType << deviceId << state;
    if (!concernsPage(StreamDeviceType_Microphone, deviceType, state))
        return;
    const QString before = getSelectOption();
    if (refillsList(state))
        initData();
    QString choice;
    if (changedChoice(before, kNoMicrophoneId, choice))
        onDevicelistChanged(choice);
}

void MicrophoneTestView::slot_microphoneMuteChanged(bool muted)
{
    qCInfo(lcMicrophoneTestView) << "slot_microphoneMuteChanged" << (muted ? "true" : "false");
    updateErrorUI(microphoneStatus());
}

void MicrophoneTestView::connecSignalsSlot()
{
    QDeviceTestBase::connecSignalsSlot();
    if (DeviceController *devices = deviceController())
        m_audioMutedConnection = connect(devices,
                                         &DeviceController::signal_audioMuted,
                                         this,
                                         &MicrophoneTestView::slot_microphoneMuteChanged,
                                         Qt::QueuedConnection);
    qCInfo(lcMicrophoneTestView) << "connecSignalsSlot" << bool(m_audioMutedConnection);
}

void MicrophoneTestView::disConnectSignalsSlot()
{
    QDeviceTestBase::disConnectSignalsSlot();
    disconnect(m_audioMutedConnection);
    qCInfo(lcMicrophoneTestView) << "disConnectSignalsSlot";
}

void MicrophoneTestView::showEvent(QShowEvent *event)
{
    QDeviceTestBase::showEvent(event);
    initData();
}

void MicrophoneTestView::hideEvent(QHideEvent *event)
{
    // The wiring and the engine's microphone test stay until the next show.
    QFrame::hideEvent(event);
    killVolumeTimer();
}
