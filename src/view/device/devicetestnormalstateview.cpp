#include "devicetestnormalstateview.h"

#include "adapter/captureadapter.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"
#include "controller/assistantdevicecheckcontroller.h"
#include "controller/remotedevicechecksession.h"
#include "controller/remotedevicecontroller.h"
#include "devicechangepopupview.h"
#include "model/classentry.h"
#include "stepdevicetestdialog.h"
#include "view/common/uisettings.h"
#include "volumeindication.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListView>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDeviceTestViews, "classdesk.view.device")

namespace {

int s_microphonePollMs = 500;
int s_speakerPollMs = 500;

QString wordOf(StreamDeviceType type)
{
    switch (type) {
    case StreamDeviceType_Camera:
        return QStringLiteral("camera");
    case StreamDeviceType_Microphone:
        return QStringLiteral("microphone");
    default:
        return QStringLiteral("speaker");
    }
}

QString titleKeyOf(StreamDeviceType type)
{
    switch (type) {
    case StreamDeviceType_Camera:
        return QStringLiteral("currentCamera");
    case StreamDeviceType_Microphone:
        return QStringLiteral("currentMicrophone");
    default:
        return QStringLiteral("currentSpeaker");
    }
}

QString noneTextKeyOf(StreamDeviceType type)
{
    switch (type) {
    case StreamDeviceType_Camera:
        return QStringLiteral("novideodevice");
    case StreamDeviceType_Microphone:
        return QStringLiteral("noaudiodevice");
    default:
        return QStringLiteral("nospeaker");
    }
}

// Sets the machine's volume and keeps it with the local data.
void applySystemVolume(int volume)
{
    StreamContext::setSystemVolume(volume);
    if (ClientContext *context = ClientContext::clientContext)
        context->localData.insert(QStringLiteral("systemVolume"), QString::number(volume));
}

AssistantDeviceCheckController *checkingAssistant()
{
    RemoteDeviceCheckSession *session = RemoteDeviceCheckSession::soleInstance;
    return session ? session->checkedController() : nullptr;
}

QLabel *iconLabel(const QString &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(80, 80);
    label->setStyleSheet(style);
    return label;
}

} // namespace

// ---- DeviceTestNormalStateView ----

DeviceTestNormalStateView::DeviceTestNormalStateView(StepDeviceTestDialog *dialog,
                                                     StreamDeviceType type)
    : DeviceTestStateView(dialog)
    , m_type(type)
{}

void DeviceTestNormalStateView::setupCoreView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 30, 60, 30);
    layout->setSpacing(0);
    m_mainLayout = layout;

    m_titleLabel = new QLabel(uiText(titleKeyOf(m_type)), this);
    m_titleLabel->setObjectName(QStringLiteral("deviceTitleLabel"));
    layout->addWidget(m_titleLabel);
    layout->addSpacing(25);

    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("deviceComboBox"));
    m_comboBox->setFocusPolicy(Qt::NoFocus);
    m_comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_comboBox->setFixedHeight(40);
    m_comboBox->setStyleSheet(QStringLiteral("background:white;"));
    m_comboBox->setMaxVisibleItems(5);
    auto *list = new QListView(m_comboBox);
    list->setIconSize(QSize(32, 36));
    m_comboBox->setView(list);
    layout->addWidget(m_comboBox);
    layout->addSpacing(40);
}

QBoxLayout *
DeviceTestNormalStateView::addTestRow(QWidget *left, const QString &questionKey, bool questionOnly)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(left, 0, Qt::AlignVCenter);
    row->addSpacing(25);

    auto *question = new QLabel(uiText(questionKey), this);
    question->setObjectName(QStringLiteral("deviceStateQuestionLabel"));
    question->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    question->setAlignment(Qt::AlignCenter);
    QBoxLayout *questionPart = row;
    if (questionOnly) {
        row->addWidget(question, 0, Qt::AlignVCenter);
    } else {
        auto *column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(question);
        row->addLayout(column);
        questionPart = column;
    }
    m_mainLayout->addLayout(row);
    m_mainLayout->addStretch(1);
    return questionPart;
}

void DeviceTestNormalStateView::listenToChoices()
{
    updateDeviceOptions();
    connect(this,
            &DeviceTestNormalStateView::signal_optionChanged,
            this,
            &DeviceTestNormalStateView::onDeviceChosen);
    if (DeviceController *controller = devices())
        DeviceTestDevices::listenToDeviceEvents(
                controller, this, &DeviceTestNormalStateView::onDeviceStateChanged);
}

void DeviceTestNormalStateView::testByAssistant()
{
    m_comboBox->setEnabled(false);
}

void DeviceTestNormalStateView::updateDeviceOptions()
{
    disconnect(m_comboBox,
               qOverload<int>(&QComboBox::currentIndexChanged),
               this,
               &DeviceTestNormalStateView::onOptionChanged);
    const DeviceController *controller = devices();
    if (controller) {
        QStringList ids = DeviceTestDevices::ids(controller, m_type);
        QStringList names = DeviceTestDevices::names(controller, m_type, ids);
        if (ids.isEmpty()) {
            ids.append(DeviceTestDevices::noneId(m_type));
            names.append(uiText(noneTextKeyOf(m_type)));
        }
        updateSelectOptions(ids, names);
        setSelectOption(DeviceTestDevices::currentId(controller, m_type));
    }
    connect(m_comboBox,
            qOverload<int>(&QComboBox::currentIndexChanged),
            this,
            &DeviceTestNormalStateView::onOptionChanged);
}

void DeviceTestNormalStateView::updateSelectOptions(const QList<QString> &ids,
                                                    const QList<QString> &names)
{
    m_comboBox->clear();
    for (int i = 0; i < ids.size() && i < names.size(); ++i)
        m_comboBox->addItem(names.at(i), ids.at(i));
    m_comboBox->view()->setFixedHeight(ids.size() * 36 + 12);
}

QString DeviceTestNormalStateView::getSelectOption() const
{
    return m_comboBox->currentData().toString();
}

void DeviceTestNormalStateView::setSelectOption(const QString &id)
{
    const int index = m_comboBox->findData(id);
    if (index >= 0)
        m_comboBox->setCurrentIndex(index);
}

void DeviceTestNormalStateView::onOptionChanged(int index)
{
    Q_EMIT signal_optionChanged(m_comboBox->itemData(index).toString());
}

bool DeviceTestNormalStateView::tryAnotherDevice()
{
    if (m_tried)
        return false;
    m_tried = true;
    if (m_comboBox->count() <= 1)
        return false;
    showDeviceChangePopView(wordOf(m_type));
    return true;
}

void DeviceTestNormalStateView::showDeviceChangePopView(const QString &deviceName)
{
    auto *popup = new DeviceChangePopupView(this);
    popup->setup(deviceName, m_comboBox->count());
    popup->show(m_comboBox);
}

void DeviceTestNormalStateView::onDeviceStateChanged(StreamDeviceType type,
                                                     const QString &id,
                                                     StreamDeviceWorkingState state)
{
    if (m_type == StreamDeviceType_Microphone) {
        qCInfo(lcDeviceTestViews).nospace()
                << "micsound:MicrophoneTestNormalStateView::onDeviceStateChanged:deviceType:"
                << int(type) << ",deviceId:" << id << ",state:" << int(state);
    }
    const bool ownKind = type == m_type
                         && (state == StreamDeviceWorkingState_Added
                             || state == StreamDeviceWorkingState_Removed
                             || state == StreamDeviceWorkingState_ListChanged);
    const bool activeChanged
            = type == StreamDeviceType_None && state == StreamDeviceWorkingState_ListChanged;
    if (!ownKind && !activeChanged)
        return;
    const QString old = getSelectOption();
    updateDeviceOptions();
    QString chosen = getSelectOption();
    if (chosen == old)
        return;
    if (chosen == DeviceTestDevices::noneId(m_type))
        chosen.clear();
    if (!isRemoteMode() && restartsOnChange())
        restartTest(chosen);
    Q_EMIT signal_optionChanged(chosen);
}

void DeviceTestNormalStateView::onDeviceChosen(const QString &id)
{
    if (m_type == StreamDeviceType_Microphone)
        qCInfo(lcDeviceTestViews) << "micsound:MicrophoneTestNormalStateView::onMicrophoneChanged:"
                                  << id;
    DeviceController *controller = devices();
    if (!controller || id == DeviceTestDevices::currentId(controller, m_type))
        return;
    switch (m_type) {
    case StreamDeviceType_Camera:
        controller->updateCurrentCamera(id);
        break;
    case StreamDeviceType_Microphone:
        controller->updateCurrentMicrophone(id);
        controller->unmuteCurrentMicrophone();
        break;
    default:
        controller->updateCurrentSpeaker(id);
        controller->unmuteCurrentSpeaker();
        break;
    }
    if (isRemoteMode())
        return;
    if (restartsOnChange())
        restartTest(id);
}

// ---- CameraTestNormalStateView ----

CameraTestNormalStateView::CameraTestNormalStateView(StepDeviceTestDialog *dialog)
    : DeviceTestNormalStateView(dialog, StreamDeviceType_Camera)
{}

CameraTestNormalStateView::~CameraTestNormalStateView()
{
    if (!m_remote) {
        StreamContext::testInputDevices(QString(), QString(), nullptr);
        return;
    }
    // The borrowed stream goes back to its seat.
    if (m_remotePlayer)
        m_remotePlayer->setVideoFrame(qobject_cast<QFrame *>(m_previousPlayerFrame.data()));
}

void CameraTestNormalStateView::setupCoreView()
{
    DeviceTestNormalStateView::setupCoreView();
    m_previewFrame = new QFrame(this);
    m_previewFrame->setStyleSheet(QStringLiteral("background: black;"));
    const bool qx = StreamContextManager::manager
                    && StreamContextManager::manager->currentStreamService == QLatin1String("qx");
    m_previewFrame->setFixedSize(qx ? QSize(156, 117) : QSize(210, 118));
    addTestRow(m_previewFrame, QStringLiteral("cameraStateQuestion"), true);
    listenToChoices();

    DeviceController *controller = devices();
    if (isRemoteMode()) {
        m_remote = true;
        auto *remote = qobject_cast<RemoteDeviceController *>(controller);
        if (PlayerAdapter *player = remote ? remote->attachedPlayer() : nullptr) {
            m_remotePlayer = player;
            m_previousPlayerFrame = player->videoFrame();
            player->setVideoFrame(m_previewFrame);
        }
    } else {
        if (controller)
            controller->resetCurrentCameraError();
        StreamContext::testInputDevices(
                QString(), DeviceTestDevices::currentId(controller, deviceType()), m_previewFrame);
    }
    if (checkingAssistant())
        testByAssistant();
}

void CameraTestNormalStateView::restartTest(const QString &id)
{
    StreamContext::testInputDevices(QString(), id, m_previewFrame);
}

// ---- MicrophoneTestNormalStateView ----

MicrophoneTestNormalStateView::MicrophoneTestNormalStateView(StepDeviceTestDialog *dialog)
    : DeviceTestNormalStateView(dialog, StreamDeviceType_Microphone)
{}

MicrophoneTestNormalStateView::~MicrophoneTestNormalStateView()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    if (isExperienceLesson())
        experienceLessonEnableAgoraAudio(false);
    StreamContext::testInputDevices(QString(), QString(), nullptr);
}

void MicrophoneTestNormalStateView::setPollIntervalMs(int intervalMs)
{
    s_microphonePollMs = intervalMs;
}

bool MicrophoneTestNormalStateView::isExperienceLesson()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass && context->currentClass->lessonType == 2;
}

void MicrophoneTestNormalStateView::setupCoreView()
{
    DeviceTestNormalStateView::setupCoreView();
    QLabel *icon = iconLabel(
            QStringLiteral("image: url(':/icon/images/icon_microphone_large_hint')"), this);
    QBoxLayout *question = addTestRow(icon, QStringLiteral("microphoneStateQuestion"), false);
    question->addWidget(createVolumeIndicationWidget());
    listenToChoices();

    DeviceController *controller = devices();
    if (isRemoteMode()) {
        if (auto *remote = qobject_cast<RemoteDeviceController *>(controller)) {
            connect(remote,
                    &RemoteDeviceController::signal_remoteVolumeChanged,
                    this,
                    &MicrophoneTestNormalStateView::onRemoteMicVolumeChanged);
        }
    } else {
        const QString id = DeviceTestDevices::currentId(controller, deviceType());
        StreamContext::testInputDevices(id, QString(), nullptr);
        qCInfo(lcDeviceTestViews).nospace()
                << "micsound:setcurrent mic id:" << id << ",and start update volume timer";
        m_timerId = startTimer(s_microphonePollMs, Qt::CoarseTimer);
    }
    if (checkingAssistant())
        testByAssistant();
    if (isExperienceLesson())
        experienceLessonEnableAgoraAudio(true);
}

QWidget *MicrophoneTestNormalStateView::createVolumeIndicationWidget()
{
    auto *widget = new QWidget(this);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    widget->setFixedHeight(20);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *icon = new QLabel(widget);
    icon->setObjectName(QStringLiteral("volumeIndicationIcon"));
    icon->setFixedSize(14, 14);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addSpacing(10);
    m_volume = new VolumeIndication(widget);
    m_volume->setObjectName(QStringLiteral("volumeIndication"));
    m_volume->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_volume->setFixedHeight(20);
    m_volume->updateVolume(0);
    layout->addWidget(m_volume);
    return widget;
}

void MicrophoneTestNormalStateView::restartTest(const QString &id)
{
    StreamContext::testInputDevices(id, QString(), nullptr);
}

void MicrophoneTestNormalStateView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        DeviceTestNormalStateView::timerEvent(event);
        return;
    }
    const DeviceController *controller = devices();
    const bool hearing = controller && controller->isAudioEnabled() && StreamContext::streamContext;
    m_volume->updateVolume(hearing ? StreamContext::getCaptureVolume() : 0);
}

void MicrophoneTestNormalStateView::onRemoteMicVolumeChanged(int volume)
{
    m_volume->updateVolume(volume);
}

void MicrophoneTestNormalStateView::experienceLessonEnableAgoraAudio(bool enable)
{
    // No engine of ours has this capture adapter; kept for engines that do.
    StreamContext *engine = StreamContext::streamContext;
    if (!engine || !StreamContext::streamSession)
        return;
    CaptureAdapter *capture = StreamContext::createCameraCaptureAdapter();
    if (capture && qstrcmp(capture->metaObject()->className(), "AgoraCameraCaptureAdapter") == 0)
        Q_EMIT StreamContext::streamSession->signal_enableSendStream(enable);
}

// ---- SpeakerPlayButton ----

SpeakerPlayButton::SpeakerPlayButton(QWidget *parent)
    : QLabel(parent)
    , m_timer(new QTimer(this))
{
    setStyleSheet(QStringLiteral("background-color:#5280FB; border:none; border-radius:8px;"));
    setPixmap(QPixmap(QStringLiteral(":/icon/images/speakerPlayIcon.png")));
    connect(m_timer, &QTimer::timeout, this, &SpeakerPlayButton::onTimeout);
}

void SpeakerPlayButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT released();
}

void SpeakerPlayButton::startPlay()
{
    if (m_playing)
        return;
    m_playing = true;
    m_level = 1;
    showLevel();
    m_timer->start(200);
}

void SpeakerPlayButton::onTimeout()
{
    m_level = m_level == 1 || m_level == 2 ? m_level + 1 : 1;
    showLevel();
}

void SpeakerPlayButton::showLevel()
{
    setPixmap(QPixmap(QStringLiteral(":/icon/images/speakerPlayLevelIcon%1.png").arg(m_level)));
}

// ---- SpeakerTestNormalStateView ----

SpeakerTestNormalStateView::SpeakerTestNormalStateView(StepDeviceTestDialog *dialog)
    : DeviceTestNormalStateView(dialog, StreamDeviceType_Speaker)
{}

SpeakerTestNormalStateView::~SpeakerTestNormalStateView()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    StreamContext::testSpeaker(QString(), QString());
}

void SpeakerTestNormalStateView::setPollIntervalMs(int intervalMs)
{
    s_speakerPollMs = intervalMs;
}

void SpeakerTestNormalStateView::setupCoreView()
{
    DeviceTestNormalStateView::setupCoreView();
    const bool canPlay = StreamContext::supportSpeakerPlayTest();
    QWidget *left = nullptr;
    if (canPlay) {
        m_playButton = new SpeakerPlayButton(this);
        m_playButton->setFixedSize(80, 80);
        left = m_playButton;
    } else {
        left = iconLabel(QStringLiteral("image: url(':/icon/images/icon_speaker_large_hint')"),
                         this);
    }
    QBoxLayout *question = addTestRow(left,
                                      canPlay ? QStringLiteral("speakerStateQuestion")
                                              : QStringLiteral("speakerStateQuestion2"),
                                      false);
    question->addWidget(createVolumeAdjustWidget());

    DeviceController *controller = devices();
    if (isRemoteMode()) {
        auto *remote = qobject_cast<RemoteDeviceController *>(controller);
        m_slider->setValue(remote ? remote->remoteSpeakerVolume() : 0);
        // A change goes to the checked user when the handle is let go.
        m_slider->setTracking(false);
    } else {
        m_slider->setValue(StreamContext::getSystemVolume());
    }
    if (checkingAssistant())
        testByAssistant();
    else
        connect(m_slider,
                &QSlider::valueChanged,
                this,
                &SpeakerTestNormalStateView::onSpeakerVolumeChanged);
    listenToChoices();

    if (isRemoteMode())
        return;
    if (m_playButton) {
        connect(m_playButton,
                &SpeakerPlayButton::released,
                this,
                &SpeakerTestNormalStateView::onTestSpeaker);
    } else {
        playOn(DeviceTestDevices::currentId(controller, deviceType()));
    }
    m_timerId = startTimer(s_speakerPollMs, Qt::CoarseTimer);
}

QWidget *SpeakerTestNormalStateView::createVolumeAdjustWidget()
{
    auto *widget = new QWidget(this);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    widget->setFixedHeight(26);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *leftIcon = new QLabel(widget);
    leftIcon->setObjectName(QStringLiteral("speakerAdjustLeftIcon"));
    leftIcon->setFixedSize(26, 26);
    layout->addWidget(leftIcon, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    m_slider = new QSlider(Qt::Horizontal, widget);
    m_slider->setObjectName(QStringLiteral("volumeSlider"));
    m_slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_slider->setFixedHeight(20);
    m_slider->setRange(0, 100);
    layout->addWidget(m_slider, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    auto *rightIcon = new QLabel(widget);
    rightIcon->setObjectName(QStringLiteral("speakerAdjustRightIcon"));
    rightIcon->setFixedSize(26, 26);
    layout->addWidget(rightIcon, 0, Qt::AlignVCenter);
    return widget;
}

void SpeakerTestNormalStateView::testByAssistant()
{
    DeviceTestNormalStateView::testByAssistant();
    m_slider->setEnabled(false);
    disconnect(m_slider,
               &QSlider::valueChanged,
               this,
               &SpeakerTestNormalStateView::onSpeakerVolumeChanged);
    if (AssistantDeviceCheckController *assistant = checkingAssistant()) {
        connect(assistant,
                &AssistantDeviceCheckController::signal_speakerVolumeChanged,
                this,
                &SpeakerTestNormalStateView::onVolumeChangedByRemote,
                Qt::UniqueConnection);
    }
}

void SpeakerTestNormalStateView::playOn(const QString &id)
{
    StreamContext::setCurrentSpeaker(id);
    StreamContext::setRtmpCurrentSpeaker(id);
    const DeviceController *controller = devices();
    StreamContext::testSpeaker(id, controller ? controller->getSpeakerTestAudioFile() : QString());
}

void SpeakerTestNormalStateView::restartTest(const QString &id)
{
    const DeviceController *controller = devices();
    StreamContext::testSpeaker(id, controller ? controller->getSpeakerTestAudioFile() : QString());
}

void SpeakerTestNormalStateView::onTestSpeaker()
{
    if (!m_playButton || m_playButton->isPlay())
        return;
    playOn(DeviceTestDevices::currentId(devices(), deviceType()));
    m_playButton->startPlay();
}

void SpeakerTestNormalStateView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        DeviceTestNormalStateView::timerEvent(event);
        return;
    }
    if (!StreamContext::syncSpeakerVolumeWithSystem())
        return;
    const int volume = StreamContext::getSystemVolume();
    if (volume == m_slider->value())
        return;
    // Moved from outside the program: shown, not stored again.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(volume);
}

void SpeakerTestNormalStateView::onSpeakerVolumeChanged(int volume)
{
    if (isRemoteMode()) {
        if (auto *remote = qobject_cast<RemoteDeviceController *>(devices()))
            remote->changeRemoteSpeakerVolume(volume);
        return;
    }
    applySystemVolume(volume);
}

void SpeakerTestNormalStateView::onVolumeChangedByRemote(QString speakerId, int volume)
{
    if (speakerId != DeviceTestDevices::currentId(devices(), deviceType()))
        return;
    applySystemVolume(volume);
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(volume);
}
