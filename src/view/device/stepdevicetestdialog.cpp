#include "stepdevicetestdialog.h"

#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/assistantdevicecheckcontroller.h"
#include "controller/devicecontroller.h"
#include "controller/remotedevicechecksession.h"
#include "controller/remotedevicecontroller.h"
#include "devicestateview.h"
#include "devicetestnormalstateview.h"
#include "devicetestresultstateview.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "report/modules/reportavkeyevent.h"
#include "utils/sysinfo/systeminfomanager.h"
#include "utils/utility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/dialog/backgrounddialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcStepDeviceTest, "classdesk.view.device.steptest")

namespace {

const int kHeaderNameLength = 20;

RemoteDeviceCheckSession *session()
{
    return RemoteDeviceCheckSession::soleInstance;
}

AssistantDeviceCheckController *stepDeviceTestDialogCheckingAssistant()
{
    return session() ? session()->checkedController() : nullptr;
}

const QString kLinkLine = QStringLiteral("image: url(':/icon/images/icon_device_link_dash_line');");
const QString kLinkLineHover
        = QStringLiteral("image: url(':/icon/images/icon_device_link_dash_line_hover');");

} // namespace

StepDeviceTestDialog::StepDeviceTestDialog(DeviceController *controller,
                                           bool inClassroom,
                                           QWidget *parent)
    : m_inClassroom(inClassroom)
    , m_devices(controller)
    , m_reference(parent)
{
    setObjectName(QStringLiteral("deviceTestDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const ClientContext *context = ClientContext::clientContext;
    const bool english = context && context->getLanguage() == QLatin1String("en");
    setFixedSize(english ? 620 : 580, 530);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *body = new QWidget(this);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(body);
    m_mainLayout = new QVBoxLayout(body);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    setStyleSheet(loadStyleSheet(QStringLiteral(":/qss/scripts/step_device_test_dialog.qss")));

    m_background = std::make_unique<BackgroundDialog>();
    QTimer::singleShot(0, this, [this] { updateBackGroundDlg(false); });

    RemoteDeviceController *remote = session() ? session()->checkingController() : nullptr;
    m_remoteMode = remote != nullptr;
    if (controller) {
        connect(controller,
                &DeviceController::signal_audioMuted,
                this,
                &StepDeviceTestDialog::onAudioMutedChanged);
        connect(controller,
                &DeviceController::signal_videoMuted,
                this,
                &StepDeviceTestDialog::onVideoMutedChanged);
        connect(controller,
                &DeviceController::signal_microphoneEnabled,
                this,
                &StepDeviceTestDialog::onMicrophoneEnabled);
        DeviceTestDevices::listenToDeviceEvents(
                controller, this, &StepDeviceTestDialog::onDeviceStateChanged);
    }
    if (remote) {
        connect(remote,
                &RemoteDeviceController::signal_deviceRefresed,
                this,
                &StepDeviceTestDialog::onRemoteDevicesRefreshed);
        connect(remote,
                &RemoteDeviceController::signal_testResult,
                this,
                &StepDeviceTestDialog::onRemoteDeviceTestResult);
        connect(remote,
                &RemoteDeviceController::signal_remoteRetest,
                this,
                &StepDeviceTestDialog::onRemoteRetestDevice);
    }
    if (session()) {
        connect(session(),
                &RemoteDeviceCheckSession::signal_deviceCheckClosed,
                this,
                &StepDeviceTestDialog::onRemoteDevicesCheckClosed);
    }
    if (!inClassroom && controller)
        controller->clearDeviceTestResults();
}

StepDeviceTestDialog::~StepDeviceTestDialog()
{
    // The state view's deletion ends its live test while the dialog stands.
    m_stateView.reset();
}

// ---- Layout ----

void StepDeviceTestDialog::setup()
{
    setupHeaderControlBar();
    setupHeaderView();

    auto *core = new QFrame(this);
    core->setObjectName(QStringLiteral("coreView"));
    core->setFixedHeight(305);
    core->setStyleSheet(QStringLiteral("#coreView {background:transparent;}"));
    m_coreLayout = new QVBoxLayout(core);
    m_coreLayout->setContentsMargins(0, 0, 0, 0);
    m_coreLayout->setSpacing(0);
    m_mainLayout->addWidget(core);
    m_mainLayout->addStretch();

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("footerView"));
    footer->setFixedHeight(40);
    footer->setStyleSheet(QStringLiteral("#footerView {background:transparent;}"));
    m_footerLayout = new QHBoxLayout(footer);
    m_footerLayout->setContentsMargins(60, 0, 60, 0);
    m_footerLayout->setSpacing(0);
    m_mainLayout->addWidget(footer);
    m_mainLayout->addSpacing(30);

    StreamContextSignal *engine = StreamContext::signalObject();
    connect(engine,
            &StreamContextSignal::signal_speakerMuteChanged,
            this,
            &StepDeviceTestDialog::onSpeakerMuteChanged);
    connect(engine,
            &StreamContextSignal::signal_microphoneMuteChanged,
            this,
            &StepDeviceTestDialog::onMicrophoneMuteChanged);
    connect(engine,
            &StreamContextSignal::signal_applicationMuteChanged,
            this,
            &StepDeviceTestDialog::onApplicationMuteChanged);
    testByAssistant();
}

void StepDeviceTestDialog::setupHeaderControlBar()
{
    auto *bar = new QFrame(this);
    bar->setFixedHeight(30);
    bar->setStyleSheet(QStringLiteral("background:transparent;"));
    const int margin = 15;
    const int closeSide = 14;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(margin, 0, margin, 0);
    layout->setSpacing(0);

    // Centred between the spacing on its left and the close button on its
    // right: a wider label pushed the button past the dialog's edge, and an
    // assistant checking a student's devices had no way to end the check.
    m_headerLabel = new QLabel(bar);
    m_headerLabel->setFixedSize(width() - 2 * (margin + closeSide), closeSide);
    m_headerLabel->setAlignment(Qt::AlignCenter);
    m_headerLabel->setStyleSheet(QStringLiteral("color: red;"));
    auto *remote = qobject_cast<RemoteDeviceController *>(m_devices.data());
    if (m_remoteMode && remote) {
        const User *user = UserManager::soleInstance
                                   ? UserManager::soleInstance->getUser(remote->checkedUser())
                                   : nullptr;
        // A user missing from the registry is named by the id.
        QString name = user ? user->name : remote->checkedUser();
        if (name.size() > kHeaderNameLength)
            name = name.left(kHeaderNameLength) + QStringLiteral("...");
        m_headerLabel->setText(uiText(QStringLiteral("remoteDeviceTest")).arg(name));
    } else {
        m_headerLabel->setText(uiText(QStringLiteral("deviceTestControlledByRemoteAssistant")));
        m_headerLabel->hide();
    }
    layout->addSpacing(closeSide);
    layout->addWidget(m_headerLabel, 0, Qt::AlignCenter);

    m_closeButton = new QPushButton(bar);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setFixedSize(closeSide, closeSide);
    // The plain window close: nothing is saved.
    connect(m_closeButton, &QPushButton::clicked, this, [this] { QDialog::close(); });
    m_closeButton->setVisible(m_inClassroom);
    layout->addWidget(m_closeButton, 0, Qt::AlignRight);
    m_mainLayout->addWidget(bar);
}

void StepDeviceTestDialog::setupHeaderView()
{
    auto *header = new QWidget(this);
    header->setFixedHeight(125);
    header->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title = new QLabel(uiText(QStringLiteral("deviceTest")), header);
    title->setObjectName(QStringLiteral("deviceTestTitleLabel"));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(15);
    setupTabRow(layout);
    layout->addSpacing(-1);
    auto *line = new QLabel(header);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #d1d7e0"));
    layout->addWidget(line);
    m_mainLayout->addWidget(header);
}

void StepDeviceTestDialog::setupTabRow(QVBoxLayout *layout)
{
    const QStringList items = m_devices ? m_devices->getTestItems() : QStringList();
    const bool speaker = items.contains(QStringLiteral("speaker"));
    const bool microphone = items.contains(QStringLiteral("microphone"));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    if (speaker) {
        m_speakerTab = new DeviceStateView(StreamDeviceType_Speaker, this);
        row->addWidget(m_speakerTab, 0, Qt::AlignVCenter);
    }
    if (microphone) {
        if (speaker)
            setupStateLinkLine(row, StreamDeviceType_Speaker);
        m_microphoneTab = new DeviceStateView(StreamDeviceType_Microphone, this);
        row->addWidget(m_microphoneTab, 0, Qt::AlignVCenter);
    }
    if (items.contains(QStringLiteral("camera"))) {
        if (items.size() > 1)
            setupStateLinkLine(row,
                               microphone ? StreamDeviceType_Microphone : StreamDeviceType_Speaker);
        m_cameraTab = new DeviceStateView(StreamDeviceType_Camera, this);
        row->addWidget(m_cameraTab);
    }
    row->addStretch();
    layout->addLayout(row);
    for (DeviceStateView *tab : {m_speakerTab, m_microphoneTab, m_cameraTab}) {
        if (tab)
            tab->setEnabled(m_inClassroom);
    }
    if (m_inClassroom)
        connectTabClicks();
}

void StepDeviceTestDialog::connectTabClicks()
{
    if (m_speakerTab)
        connect(m_speakerTab,
                &QPushButton::clicked,
                this,
                &StepDeviceTestDialog::onSpeakerSelected,
                Qt::UniqueConnection);
    if (m_microphoneTab)
        connect(m_microphoneTab,
                &QPushButton::clicked,
                this,
                &StepDeviceTestDialog::onMicrophoneSelected,
                Qt::UniqueConnection);
    if (m_cameraTab)
        connect(m_cameraTab,
                &QPushButton::clicked,
                this,
                &StepDeviceTestDialog::onCameraSelected,
                Qt::UniqueConnection);
}

void StepDeviceTestDialog::setupStateLinkLine(QHBoxLayout *row, StreamDeviceType after)
{
    auto *line = new QLabel(this);
    line->setFixedSize(54, 4);
    if (!m_inClassroom)
        line->setStyleSheet(kLinkLine);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(25);
    column->addWidget(line);
    column->addStretch();
    row->addSpacing(15);
    row->addLayout(column);
    row->addSpacing(15);
    (after == StreamDeviceType_Speaker ? m_linkAfterSpeaker : m_linkAfterMicrophone) = line;
}

DeviceStateView *StepDeviceTestDialog::tab(StreamDeviceType type) const
{
    switch (type) {
    case StreamDeviceType_Camera:
        return m_cameraTab;
    case StreamDeviceType_Microphone:
        return m_microphoneTab;
    case StreamDeviceType_Speaker:
        return m_speakerTab;
    default:
        return nullptr;
    }
}

// ---- Showing ----

int StepDeviceTestDialog::exec()
{
    QPointer<QWidget> mainWindow = roomaccess::mainWindow();
    if (!mainWindow || roomaccess::shownDialog()) {
        qCInfo(lcStepDeviceTest)
                << "StepDeviceTestDialog::exec: no main window or a dialog is shown";
        return 0;
    }
    roomaccess::onDialogShown(this);
    const int result = DialogBase::exec();
    if (mainWindow && roomaccess::shownDialog() == this)
        roomaccess::onDialogShown(nullptr);
    if (!m_remoteMode) {
        StreamContext::stopDeviceTest();
        if (m_devices)
            m_devices->setDeviceTest(m_inClassroom || m_finishedByUser);
    }
    if (session())
        session()->closeCurrentRemoteCheckDevice();
    return result;
}

void StepDeviceTestDialog::showEvent(QShowEvent *event)
{
    DialogBase::showEvent(event);
    moveshowpos();
    QTimer::singleShot(1, this, &StepDeviceTestDialog::startTest);
}

void StepDeviceTestDialog::startTest()
{
    if (m_devices) {
        auto *remote = qobject_cast<RemoteDeviceController *>(m_devices.data());
        const bool listed
                = remote ? remote->isRemoteDevicesRefreshed() : m_devices->isDevicesRefreshed();
        if (!listed)
            m_devices->refreshDevices();
        m_devices->resumeMutedDevices();
    }
    for (StreamDeviceType type :
         {StreamDeviceType_Camera, StreamDeviceType_Microphone, StreamDeviceType_Speaker})
        copySavedId(type);
    if (m_inClassroom)
        setDeviceInitStateViews();
    testDevice(getFirstTestDevice());
}

StreamDeviceType StepDeviceTestDialog::getFirstTestDevice() const
{
    for (StreamDeviceType type :
         {StreamDeviceType_Speaker, StreamDeviceType_Microphone, StreamDeviceType_Camera}) {
        if (isListed(type))
            return type;
    }
    return StreamDeviceType_None;
}

StreamDeviceType StepDeviceTestDialog::getNextTestDevice() const
{
    if (m_currentDevice == StreamDeviceType_Speaker) {
        if (isListed(StreamDeviceType_Microphone))
            return StreamDeviceType_Microphone;
        if (isListed(StreamDeviceType_Camera))
            return StreamDeviceType_Camera;
    } else if (m_currentDevice == StreamDeviceType_Microphone) {
        if (isListed(StreamDeviceType_Camera))
            return StreamDeviceType_Camera;
    }
    return m_currentDevice;
}

bool StepDeviceTestDialog::isListed(StreamDeviceType type) const
{
    return tab(type) != nullptr;
}

// ---- One device ----

void StepDeviceTestDialog::testDevice(StreamDeviceType type)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::testDevice: deviceType=" << int(type);
    if (type == m_currentDevice)
        return;
    m_previousDevice = m_currentDevice;
    m_currentDevice = type;
    setStage(Stage_Normal);
    autoTestCurrentDevice();
    updateCoreViews();
    updateFooterViews();
    updateDeviceSelectedViews();
    if (m_remoteMode) {
        if (auto *remote = qobject_cast<RemoteDeviceController *>(m_devices.data()))
            remote->checkDevice(type);
    }
}

void StepDeviceTestDialog::autoTestCurrentDevice()
{
    const StreamDeviceType type = m_currentDevice;
    if (type == StreamDeviceType_None)
        return;
    copySavedId(type);
    DeviceStateView *current = tab(type);
    if (type != StreamDeviceType_Speaker && isCurrentMuted(type)) {
        m_stage = Stage_Muted;
        current->setState(DeviceStateView::DeviceState_Abnormal);
    } else if (!hasDevicesOf(type)) {
        m_stage = Stage_Exception;
        current->setState(DeviceStateView::DeviceState_Abnormal);
        reportResult(type,
                     QString(),
                     DeviceController::DeviceTestResult_NotFound,
                     DeviceController::DeviceTestResult_NotFound);
    }
}

bool StepDeviceTestDialog::isCurrentMuted(StreamDeviceType type) const
{
    const DeviceController *devices = m_devices;
    if (type == StreamDeviceType_Camera)
        return DeviceTestDevices::isVideoMuted(devices) || (devices && !devices->isCameraEnabled());
    if (type == StreamDeviceType_Microphone)
        return DeviceTestDevices::isAudioMuted(devices)
               || (devices && !devices->isMicrophoneEnabled());
    return false;
}

bool StepDeviceTestDialog::hasDevicesOf(StreamDeviceType type) const
{
    return !DeviceTestDevices::ids(m_devices, type).isEmpty();
}

void StepDeviceTestDialog::setStage(Stage stage)
{
    m_previousStage = m_stage;
    m_stage = stage;
}

void StepDeviceTestDialog::rebuild()
{
    updateCoreViews();
    updateFooterViews();
}

void StepDeviceTestDialog::updateCoreViews()
{
    m_stateView.reset();
    const StreamDeviceType type = m_currentDevice;
    DeviceTestStateView *view = nullptr;
    switch (m_stage) {
    case Stage_Normal: {
        DeviceTestNormalStateView *normal = nullptr;
        if (type == StreamDeviceType_Camera) {
            normal = new CameraTestNormalStateView(this);
            connect(normal,
                    &DeviceTestNormalStateView::signal_optionChanged,
                    this,
                    &StepDeviceTestDialog::onCameraChanged);
        } else if (type == StreamDeviceType_Microphone) {
            normal = new MicrophoneTestNormalStateView(this);
            connect(normal,
                    &DeviceTestNormalStateView::signal_optionChanged,
                    this,
                    &StepDeviceTestDialog::onMicrophoneChanged);
        } else if (type == StreamDeviceType_Speaker) {
            normal = new SpeakerTestNormalStateView(this);
            connect(normal,
                    &DeviceTestNormalStateView::signal_optionChanged,
                    this,
                    &StepDeviceTestDialog::onSpeakerChanged);
        }
        view = normal;
        break;
    }
    case Stage_Exception:
        if (type == StreamDeviceType_Camera)
            view = new CameraTestExceptionStateView(this);
        else if (type == StreamDeviceType_Microphone)
            view = new MicrophoneTestExceptionStateView(this);
        else if (type == StreamDeviceType_Speaker)
            view = new SpeakerTestExceptionStateView(this);
        break;
    case Stage_SimpleOk:
        view = new DeviceTestSimpleOkStateView(this);
        break;
    case Stage_Muted:
        view = new DeviceTestMutedStateView(this);
        break;
    case Stage_Finished:
        view = new DeviceTestFinishedStateView(this);
        break;
    }
    if (!view)
        return;
    m_stateView.reset(view);
    view->setupCoreView();
    m_coreLayout->addWidget(view);
}

QPushButton *StepDeviceTestDialog::createActionButton(const QString &textKey,
                                                      const QString &objectName)
{
    auto *button = new QPushButton(uiText(textKey), m_buttonFrame.get());
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(210, 40);
    button->setObjectName(objectName);
    return button;
}

void StepDeviceTestDialog::updateFooterViews()
{
    if (m_stage == m_previousStage && m_buttonFrame)
        return;
    m_buttonFrame.reset();
    const bool resultAboveOne = needRetest(m_speakerResult) || needRetest(m_microphoneResult)
                                || needRetest(m_cameraResult);
    struct Action
    {
        QString textKey;
        QString objectName;
        void (StepDeviceTestDialog::*slot)();
    };
    const QString normal = QStringLiteral("normalActionButton");
    const QString primary = QStringLiteral("primaryActionButton");
    QList<Action> actions;
    switch (m_stage) {
    case Stage_Normal:
        if (!m_remoteMode)
            actions = {
                    {QStringLiteral("deviceIsOk"), normal, &StepDeviceTestDialog::onDeviceTestOk},
                    {QStringLiteral("deviceIsException"),
                     normal,
                     &StepDeviceTestDialog::onDeviceTestException}};
        break;
    case Stage_Exception:
        if (m_inClassroom)
            actions = {{QStringLiteral("recheckDevices"),
                        primary,
                        &StepDeviceTestDialog::onRetestDevice}};
        else
            actions = {{QStringLiteral("recheckDevices"),
                        normal,
                        &StepDeviceTestDialog::onRetestDevice},
                       {QStringLiteral("checkNextDevice"),
                        primary,
                        &StepDeviceTestDialog::onTestNextDevice}};
        break;
    case Stage_Muted:
        if (!m_inClassroom)
            actions = {{QStringLiteral("checkNextDevice"),
                        primary,
                        &StepDeviceTestDialog::onTestNextDevice}};
        break;
    case Stage_Finished:
        if (m_inClassroom)
            break;
        if (resultAboveOne)
            actions = {{QStringLiteral("deviceNeedRetest"),
                        normal,
                        &StepDeviceTestDialog::onDeviceNeedRetest},
                       {QStringLiteral("deviceNotNeedRetest"),
                        normal,
                        &StepDeviceTestDialog::onDeviceNotNeedRetest}};
        else
            actions = {{QStringLiteral("deviceChecked"),
                        primary,
                        &StepDeviceTestDialog::onDeviceTestFinished}};
        break;
    case Stage_SimpleOk:
        break;
    }
    if (actions.isEmpty())
        return;
    m_buttonFrame = std::make_unique<QFrame>(this);
    m_buttonFrame->setObjectName(QStringLiteral("actionButtonGroupFrame"));
    m_buttonFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_buttonFrame->setStyleSheet(
            QStringLiteral("#actionButtonGroupFrame { background: transparent;}"));
    auto *layout = new QHBoxLayout(m_buttonFrame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < actions.size(); ++i) {
        const Action &action = actions.at(i);
        if (i > 0)
            layout->addStretch();
        QPushButton *button = createActionButton(action.textKey, action.objectName);
        connect(button, &QPushButton::clicked, this, action.slot);
        if (actions.size() == 1)
            layout->addWidget(button, 0, Qt::AlignCenter);
        else
            layout->addWidget(button);
    }
    m_footerLayout->addWidget(m_buttonFrame.get());
}

void StepDeviceTestDialog::updateDeviceSelectedViews()
{
    if (m_currentDevice == m_previousDevice)
        return;
    if (DeviceStateView *previous = tab(m_previousDevice))
        previous->setSelected(false);
    if (DeviceStateView *current = tab(m_currentDevice))
        current->setSelected(true);
    if (m_inClassroom)
        return;
    if (m_currentDevice == StreamDeviceType_Speaker && m_linkAfterSpeaker)
        m_linkAfterSpeaker->setStyleSheet(kLinkLineHover);
    if (m_currentDevice == StreamDeviceType_Microphone && m_linkAfterMicrophone)
        m_linkAfterMicrophone->setStyleSheet(kLinkLineHover);
}

void StepDeviceTestDialog::setDeviceInitStateView(DeviceStateView *tab, const QString &id)
{
    if (!tab)
        return;
    const int result = m_devices ? m_devices->getDeviceTestResult(id) : 0;
    if (id.isEmpty() || result == DeviceController::DeviceTestResult_Fault)
        tab->setState(DeviceStateView::DeviceState_Abnormal);
    else if (result == DeviceController::DeviceTestResult_Works)
        tab->setState(DeviceStateView::DeviceState_Ok);
    else
        tab->setState(DeviceStateView::DeviceState_Untested);
}

void StepDeviceTestDialog::setDeviceInitStateViews()
{
    for (StreamDeviceType type : {StreamDeviceType_Camera, StreamDeviceType_Microphone}) {
        if (isCurrentMuted(type)) {
            if (DeviceStateView *muted = tab(type))
                muted->setState(DeviceStateView::DeviceState_Abnormal);
        } else {
            setDeviceInitStateView(tab(type), DeviceTestDevices::currentId(m_devices, type));
        }
    }
    setDeviceInitStateView(m_speakerTab,
                           DeviceTestDevices::currentId(m_devices, StreamDeviceType_Speaker));
}

QString &StepDeviceTestDialog::savedIdRef(StreamDeviceType type)
{
    if (type == StreamDeviceType_Camera)
        return m_savedCameraId;
    if (type == StreamDeviceType_Microphone)
        return m_savedMicrophoneId;
    return m_savedSpeakerId;
}

QString StepDeviceTestDialog::savedId(StreamDeviceType type) const
{
    return const_cast<StepDeviceTestDialog *>(this)->savedIdRef(type);
}

void StepDeviceTestDialog::copySavedId(StreamDeviceType type)
{
    savedIdRef(type) = DeviceTestDevices::currentId(m_devices, type);
}

// ---- Verdicts ----

bool StepDeviceTestDialog::isChecked() const
{
    return stepDeviceTestDialogCheckingAssistant() != nullptr;
}

int StepDeviceTestDialog::engineResultOf(StreamDeviceType type) const
{
    if (!m_devices)
        return 1;
    StreamDeviceStatus status = StreamDeviceStatus_Normal;
    if (type == StreamDeviceType_Camera)
        status = m_devices->getCameraStatus(QString());
    else if (type == StreamDeviceType_Microphone)
        status = m_devices->getMicrophoneStatus(QString());
    else if (type == StreamDeviceType_Speaker)
        status = m_devices->getSpeakerStatus();
    return status == StreamDeviceStatus_Failed ? 2 : 1;
}

void StepDeviceTestDialog::reportResult(StreamDeviceType type,
                                        const QString &id,
                                        int testResult,
                                        int engineResult)
{
    if (m_remoteMode)
        return;
    ReportAVKeyEvent::reportDeviceTestResult(type,
                                             id,
                                             DeviceTestDevices::name(m_devices, type, id),
                                             m_inClassroom,
                                             testResult,
                                             engineResult);
}

void StepDeviceTestDialog::setResult(StreamDeviceType type, int result)
{
    if (m_devices)
        m_devices->setDeviceTestResult(savedId(type), DeviceController::DeviceTestResult(result));
}

void StepDeviceTestDialog::onDeviceTestOk()
{
    const StreamDeviceType type = m_currentDevice;
    const QString id = savedId(type);
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onDeviceTestOk: deviceType=" << int(type)
                             << "--deviceId=" << id;
    if (DeviceStateView *current = tab(type))
        current->setState(DeviceStateView::DeviceState_Ok);
    setResult(type, DeviceController::DeviceTestResult_Works);
    reportResult(type, id, DeviceController::DeviceTestResult_Works, engineResultOf(type));
    if (!m_inClassroom) {
        onTestNextDevice();
        return;
    }
    setStage(Stage_SimpleOk);
    rebuild();
    updateDeviceSelectedViews();
    if (AssistantDeviceCheckController *assistant = stepDeviceTestDialogCheckingAssistant())
        assistant->currentDeviceTestResult(type, DeviceController::DeviceTestResult_Works);
}

void StepDeviceTestDialog::onDeviceTestException()
{
    const StreamDeviceType type = m_currentDevice;
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onDeviceTestException: deviceType="
                             << int(type);
    const QString id = savedId(type);
    const bool missing = id.isEmpty();
    const int testResult = missing ? DeviceController::DeviceTestResult_NotFound
                                   : DeviceController::DeviceTestResult_Fault;
    reportResult(type, id, testResult, missing ? 4 : engineResultOf(type));
    if (AssistantDeviceCheckController *assistant = stepDeviceTestDialogCheckingAssistant()) {
        assistant->currentDeviceTestResult(type, testResult);
    } else if (!m_remoteMode) {
        auto *normal = qobject_cast<DeviceTestNormalStateView *>(m_stateView.get());
        if (normal && normal->tryAnotherDevice())
            return;
    }
    qCInfo(lcStepDeviceTest) << "--deviceId=" << id;
    if (DeviceStateView *current = tab(type))
        current->setState(DeviceStateView::DeviceState_Abnormal);
    setResult(type, DeviceController::DeviceTestResult_Fault);
    setStage(Stage_Exception);
    rebuild();
}

void StepDeviceTestDialog::onRetestDevice()
{
    const StreamDeviceType type = m_currentDevice;
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onRetestDevice: deviceType=" << int(type);
    setStage(Stage_Normal);
    if (m_devices)
        m_devices->refreshDevices();
    setResult(type, 0);
    if (DeviceStateView *current = tab(type))
        current->setState(DeviceStateView::DeviceState_Untested);
    if (type == StreamDeviceType_Camera)
        StreamContext::notifyOpenCameraFailed();
    if (m_remoteMode) {
        if (auto *remote = qobject_cast<RemoteDeviceController *>(m_devices.data()))
            remote->retestRemoteDevice(type);
    } else {
        autoTestCurrentDevice();
        if (AssistantDeviceCheckController *assistant = stepDeviceTestDialogCheckingAssistant())
            assistant->retestDevice(type);
    }
    rebuild();
}

void StepDeviceTestDialog::onTestNextDevice()
{
    const StreamDeviceType next = getNextTestDevice();
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onTestNextDevice: deviceType="
                             << int(m_currentDevice) << ",nextDeviceType=" << int(next);
    if (next != m_currentDevice) {
        testDevice(next);
        return;
    }
    setStage(Stage_Finished);
    summarizeDeviceTest();
    rebuild();
    const QList<QPair<DeviceStateView *, int>> tabs = {{m_speakerTab, m_speakerResult},
                                                       {m_microphoneTab, m_microphoneResult},
                                                       {m_cameraTab, m_cameraResult}};
    for (const auto &entry : tabs) {
        if (!entry.first)
            continue;
        entry.first->setTestFinished(true);
        if (entry.second != DeviceController::DeviceTestResult_Works)
            entry.first->setState(DeviceStateView::DeviceState_Abnormal);
    }
}

void StepDeviceTestDialog::summarizeDeviceTest()
{
    const QList<QPair<StreamDeviceType, int *>> kinds
            = {{StreamDeviceType_Speaker, &m_speakerResult},
               {StreamDeviceType_Microphone, &m_microphoneResult},
               {StreamDeviceType_Camera, &m_cameraResult}};
    for (const auto &kind : kinds) {
        const StreamDeviceType type = kind.first;
        if (!isListed(type))
            continue;
        QString &saved = savedIdRef(type);
        int &result = *kind.second;
        if (hasDevicesOf(type)) {
            if (saved != DeviceTestDevices::currentId(m_devices, type))
                result = DeviceController::DeviceTestResult_Changed;
            else if (tab(type)->state() == DeviceStateView::DeviceState_Ok)
                result = DeviceController::DeviceTestResult_Works;
            else
                result = DeviceController::DeviceTestResult_Fault;
        } else {
            if (!saved.isEmpty())
                reportResult(type, QString(), 4, 4);
            saved.clear();
            result = DeviceController::DeviceTestResult_NotFound;
        }
        if (!saved.isEmpty())
            setResult(type, result);
    }
    qCInfo(lcStepDeviceTest).nospace()
            << "StepDeviceTestDialog::summarizeDeviceTest: cameraId=" << m_savedCameraId
            << ",result=" << m_cameraResult << "; micId=" << m_savedMicrophoneId
            << ", result=" << m_microphoneResult << "; speakerId=" << m_savedSpeakerId
            << ", result=" << m_speakerResult;
}

void StepDeviceTestDialog::onDeviceNeedRetest()
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onDeviceNeedRetest";
    m_inClassroom = true;
    m_currentDevice = StreamDeviceType_None;
    m_previousDevice = StreamDeviceType_None;
    if (m_devices)
        m_devices->refreshDevices();
    for (StreamDeviceType type :
         {StreamDeviceType_Camera, StreamDeviceType_Microphone, StreamDeviceType_Speaker})
        copySavedId(type);
    m_closeButton->show();
    for (DeviceStateView *tab : {m_speakerTab, m_microphoneTab, m_cameraTab}) {
        if (!tab)
            continue;
        tab->setTestFinished(false);
        tab->setEnabled(true);
    }
    connectTabClicks();
    for (QLabel *line : {m_linkAfterSpeaker, m_linkAfterMicrophone}) {
        if (line)
            line->setStyleSheet(QStringLiteral("image:url('');"));
    }
    if (needRetest(m_speakerResult))
        testDevice(StreamDeviceType_Speaker);
    else if (needRetest(m_microphoneResult))
        testDevice(StreamDeviceType_Microphone);
    else if (needRetest(m_cameraResult))
        testDevice(StreamDeviceType_Camera);
}

void StepDeviceTestDialog::onDeviceNotNeedRetest()
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onDeviceNotNeedRetest";
    onDeviceTestFinished();
}

void StepDeviceTestDialog::onDeviceTestFinished()
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onDeviceTestFinished: deviceType="
                             << int(m_currentDevice);
    m_finishedByUser = true;
    finish();
}

void StepDeviceTestDialog::close()
{
    finish();
}

void StepDeviceTestDialog::finish()
{
    setEnabled(false);
    if (!m_remoteMode) {
        if (ClientContext *context = ClientContext::clientContext)
            context->saveLocalData();
        updateReportData();
    }
    QDialog::close();
}

void StepDeviceTestDialog::updateReportData()
{
    if (!m_devices)
        return;
    SystemInfoManager *info = SystemInfoManager::instance();
    info->setCameraType(m_devices->getCameraName(m_devices->currentCameraId()));
    info->setMicType(m_devices->getMicrophoneName(m_devices->currentMicrophoneId()));
    info->setSpeakerName(m_devices->getSpeakerName(m_devices->currentSpeakerId()));
}

// ---- Tabs and device choices ----

void StepDeviceTestDialog::onSpeakerSelected()
{
    testDevice(StreamDeviceType_Speaker);
}

void StepDeviceTestDialog::onMicrophoneSelected()
{
    testDevice(StreamDeviceType_Microphone);
}

void StepDeviceTestDialog::onCameraSelected()
{
    testDevice(StreamDeviceType_Camera);
}

void StepDeviceTestDialog::onSpeakerChanged(const QString &speakerId)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onSpeakerChanged: speakerId=" << speakerId
                             << ",prevSpeakerId=" << m_savedSpeakerId;
    m_savedSpeakerId = speakerId;
    if (speakerId.isEmpty())
        onDeviceNotFound(StreamDeviceType_Speaker);
}

void StepDeviceTestDialog::onMicrophoneChanged(const QString &micId)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onMicrophoneChanged: micId=" << micId
                             << ",prevMicId=" << m_savedMicrophoneId;
    m_savedMicrophoneId = micId;
    if (micId.isEmpty())
        onDeviceNotFound(StreamDeviceType_Microphone);
}

void StepDeviceTestDialog::onCameraChanged(const QString &cameraId)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onCameraChanged: cameraId=" << cameraId
                             << ",prevCameraId=" << m_savedCameraId;
    m_savedCameraId = cameraId;
    if (cameraId.isEmpty())
        onDeviceNotFound(StreamDeviceType_Camera);
}

void StepDeviceTestDialog::onDeviceNotFound(StreamDeviceType type)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onDeviceNotFound: deviceType=" << int(type);
    if (type == m_currentDevice && (m_stage == Stage_Normal || m_stage == Stage_SimpleOk))
        onDeviceTestException();
}

// ---- Mutes ----

void StepDeviceTestDialog::onDeviceMuteChanged(StreamDeviceType type, bool muted)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onDeviceMuteChanged: deviceType="
                             << int(type) << ",muted=" << (muted ? "true" : "false");
    if (type != m_currentDevice)
        return;
    if (muted) {
        if (m_stage == Stage_Muted)
            return;
        setStage(Stage_Muted);
    } else {
        if (m_stage != Stage_Muted)
            return;
        m_stage = Stage_Normal;
        m_previousStage = Stage_Muted;
        autoTestCurrentDevice();
    }
    rebuild();
}

void StepDeviceTestDialog::onAudioMutedChanged(bool muted)
{
    const bool off = muted || (m_devices && !m_devices->isMicrophoneEnabled());
    onDeviceMuteChanged(StreamDeviceType_Microphone, off);
    if (off && m_microphoneTab)
        m_microphoneTab->setState(DeviceStateView::DeviceState_Abnormal);
    else
        setDeviceInitStateView(m_microphoneTab, m_savedMicrophoneId);
}

void StepDeviceTestDialog::onMicrophoneEnabled(bool enabled)
{
    onAudioMutedChanged(DeviceTestDevices::isAudioMuted(m_devices) || !enabled);
}

void StepDeviceTestDialog::onVideoMutedChanged(bool muted)
{
    onDeviceMuteChanged(StreamDeviceType_Camera, muted);
    if (muted && m_cameraTab)
        m_cameraTab->setState(DeviceStateView::DeviceState_Abnormal);
    else
        setDeviceInitStateView(m_cameraTab, m_savedCameraId);
}

void StepDeviceTestDialog::onSpeakerMuteChanged(bool muted)
{
    if (muted)
        StreamContext::setSpeakerMute(false);
}

void StepDeviceTestDialog::onMicrophoneMuteChanged(bool muted)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onMicrophoneMuteChanged:muted:" << muted;
    if (muted)
        StreamContext::setMicrophoneMute(false);
}

void StepDeviceTestDialog::onApplicationMuteChanged(bool muted)
{
    if (muted)
        StreamContext::setApplicationMute(false);
}

void StepDeviceTestDialog::unmuteCurrentDeviceToTest()
{
    const StreamDeviceType type = m_currentDevice;
    qCInfo(lcStepDeviceTest)
            << "StepDeviceTestDialog::unmuteCurrentDeviceToTest: currentDeviceType=" << int(type);
    if (!m_devices)
        return;
    // A remote check asks the class's teacher; the base's forms would
    // unmute this machine's own devices.
    auto *remote = qobject_cast<RemoteDeviceController *>(m_devices.data());
    if (type == StreamDeviceType_Camera) {
        if (remote)
            remote->muteVideo(false, QString());
        else
            m_devices->muteVideo(false, QString(), true);
        setDeviceInitStateView(m_cameraTab, m_savedCameraId);
    } else if (type == StreamDeviceType_Microphone) {
        if (remote)
            remote->muteAudio(false, QString());
        else
            m_devices->muteAudio(false, QString(), true, false, true);
        setDeviceInitStateView(m_microphoneTab, m_savedMicrophoneId);
    }
    setStage(Stage_Normal);
    autoTestCurrentDevice();
    rebuild();
}

// ---- Device events ----

void StepDeviceTestDialog::onDeviceStateChanged(StreamDeviceType type,
                                                QString id,
                                                StreamDeviceWorkingState state)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onDeviceStateChanged: deviceType="
                             << int(type) << ",deviceId=" << id << ",state=" << int(state);
    QList<StreamDeviceType> kinds;
    if (type == StreamDeviceType_Camera || type == StreamDeviceType_Microphone
        || type == StreamDeviceType_Speaker)
        kinds = {type};
    else if (type == StreamDeviceType_None && state == StreamDeviceWorkingState_ListChanged)
        kinds = {StreamDeviceType_Speaker, StreamDeviceType_Microphone, StreamDeviceType_Camera};
    for (StreamDeviceType kind : qAsConst(kinds)) {
        copySavedId(kind);
        setDeviceInitStateView(tab(kind), savedId(kind));
    }
    if (m_stage != Stage_SimpleOk || !m_devices)
        return;
    if (m_devices->getDeviceTestResult(savedId(m_currentDevice))
        == DeviceController::DeviceTestResult_Works)
        return;
    const StreamDeviceType former = m_currentDevice;
    m_currentDevice = StreamDeviceType_None;
    testDevice(former);
}

void StepDeviceTestDialog::onDeviceAdded(StreamDeviceType type, const QString &id)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onDeviceAdded: type=" << int(type)
                             << ", deviceId=" << id;
    if (type != m_currentDevice)
        return;
    setStage(Stage_Normal);
    copySavedId(type);
    setDeviceInitStateView(tab(type), savedId(type));
    rebuild();
}

// ---- Remote mode ----

void StepDeviceTestDialog::onRemoteDeviceTestResult(StreamDeviceType deviceType,
                                                    const QString &deviceId,
                                                    int result)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onRemoteDeviceTestResult: type="
                             << int(deviceType) << ", id=" << deviceId << ", result=" << result;
    if (deviceType != m_currentDevice || deviceId != savedId(deviceType))
        return;
    qCInfo(lcStepDeviceTest) << "-- need update ui";
    if (result == DeviceController::DeviceTestResult_Fault)
        onDeviceTestException();
    else if (result == DeviceController::DeviceTestResult_Works)
        onDeviceTestOk();
}

void StepDeviceTestDialog::onRemoteDevicesRefreshed()
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onRemoteDevicesRefreshed";
    if (auto *normal = qobject_cast<DeviceTestNormalStateView *>(m_stateView.get()))
        normal->updateDeviceOptions();
    setDeviceInitStateViews();
}

void StepDeviceTestDialog::onRemoteRetestDevice(StreamDeviceType type)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onRemoteRetestDevice:" << int(type);
    if (type != m_currentDevice)
        return;
    setStage(Stage_Normal);
    setResult(type, 0);
    if (DeviceStateView *current = tab(type))
        current->setState(DeviceStateView::DeviceState_Untested);
    if (type == StreamDeviceType_Camera)
        StreamContext::notifyOpenCameraFailed();
    if (!m_remoteMode)
        autoTestCurrentDevice();
    rebuild();
}

void StepDeviceTestDialog::onRemoteDevicesCheckClosed(const QString &actorId)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onRemoteDevicesCheckClosed: actorId="
                             << actorId;
    if (session())
        disconnect(session(),
                   &RemoteDeviceCheckSession::signal_deviceCheckClosed,
                   this,
                   &StepDeviceTestDialog::onRemoteDevicesCheckClosed);
    finish();
}

// ---- Assistant-driven mode ----

void StepDeviceTestDialog::testByAssistant()
{
    AssistantDeviceCheckController *assistant = stepDeviceTestDialogCheckingAssistant();
    if (!assistant)
        return;
    connect(assistant,
            &AssistantDeviceCheckController::signal_cameraChanged,
            this,
            &StepDeviceTestDialog::onCameraChangedByRemoteAsisstant,
            Qt::UniqueConnection);
    connect(assistant,
            &AssistantDeviceCheckController::signal_microphoneChanged,
            this,
            &StepDeviceTestDialog::onMicrophoneChangedByRemoteAsisstant,
            Qt::UniqueConnection);
    connect(assistant,
            &AssistantDeviceCheckController::signal_speakerChanged,
            this,
            &StepDeviceTestDialog::onSpeakerChangedByRemoteAsisstant,
            Qt::UniqueConnection);
    connect(assistant,
            &AssistantDeviceCheckController::signal_checkTypeChanged,
            this,
            &StepDeviceTestDialog::onRemoteCheckTypeChanged,
            Qt::UniqueConnection);
    connect(assistant,
            &AssistantDeviceCheckController::signal_retestDevice,
            this,
            &StepDeviceTestDialog::onRemoteRetestDevice,
            Qt::UniqueConnection);
    if (m_stateView)
        m_stateView->testByAssistant();
    for (DeviceStateView *tab : {m_speakerTab, m_microphoneTab, m_cameraTab}) {
        if (tab)
            tab->setEnabled(false);
    }
    if (m_headerLabel)
        m_headerLabel->show();
    m_assistantMode = true;
}

void StepDeviceTestDialog::applyAssistantChoice(StreamDeviceType type, const QString &id)
{
    if (m_currentDevice != type)
        return;
    if (auto *normal = qobject_cast<DeviceTestNormalStateView *>(m_stateView.get())) {
        if (id.isEmpty())
            normal->updateDeviceOptions();
        else
            normal->setSelectOption(id);
    } else if (qobject_cast<DeviceTestExceptionStateView *>(m_stateView.get())) {
        onRetestDevice();
    }
}

void StepDeviceTestDialog::onCameraChangedByRemoteAsisstant(const QString &id)
{
    applyAssistantChoice(StreamDeviceType_Camera, id);
}

void StepDeviceTestDialog::onMicrophoneChangedByRemoteAsisstant(const QString &id)
{
    applyAssistantChoice(StreamDeviceType_Microphone, id);
}

void StepDeviceTestDialog::onSpeakerChangedByRemoteAsisstant(const QString &id)
{
    applyAssistantChoice(StreamDeviceType_Speaker, id);
}

void StepDeviceTestDialog::onRemoteCheckTypeChanged(StreamDeviceType deviceType)
{
    qCInfo(lcStepDeviceTest) << "StepDeviceTestDialog::onRemoteCheckTypeChanged:"
                             << int(deviceType);
    testDevice(deviceType);
    if (m_stage != Stage_Exception)
        return;
    m_stage = Stage_Normal;
    m_previousStage = Stage_Exception;
    rebuild();
}

// ---- Position and moving ----

void StepDeviceTestDialog::moveshowpos()
{
    QWidget *reference = m_reference ? m_reference.data() : parentWidget();
    if (reference) {
        const QPoint origin = reference->mapToGlobal(QPoint(0, 0));
        move(origin.x() + (reference->width() - width()) / 2,
             origin.y() + (reference->height() - height()) / 2);
    }
    QTimer::singleShot(0, this, [this] { updateBackGroundDlg(false); });
}

void StepDeviceTestDialog::updateBackGroundDlg(bool deferred)
{
    if (!m_background)
        return;
    if (deferred) {
        QTimer::singleShot(0, this, [this] { updateBackGroundDlg(false); });
        return;
    }
    // No shadow for a dialog that is not on the screen.
    if (!isVisible())
        return;
    m_background->resize(width() + 14, height() + 14);
    m_background->move(pos() - QPoint(7, 7));
    m_background->show();
}

bool StepDeviceTestDialog::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        activateWindow();
    return DialogBase::event(event);
}

void StepDeviceTestDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    DialogBase::keyPressEvent(event);
}

void StepDeviceTestDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPosition = event->pos();
        m_dragging = true;
    }
    event->accept();
}

void StepDeviceTestDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        move(event->globalPos() - m_pressPosition);
        updateBackGroundDlg(true);
    }
    event->accept();
}

void StepDeviceTestDialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    DialogBase::mouseReleaseEvent(event);
}

void StepDeviceTestDialog::moveEvent(QMoveEvent *event)
{
    DialogBase::moveEvent(event);
    updateBackGroundDlg(true);
}

void StepDeviceTestDialog::resizeEvent(QResizeEvent *event)
{
    DialogBase::resizeEvent(event);
    moveshowpos();
}

void StepDeviceTestDialog::hideEvent(QHideEvent *event)
{
    DialogBase::hideEvent(event);
    if (m_background)
        m_background->hide();
}
