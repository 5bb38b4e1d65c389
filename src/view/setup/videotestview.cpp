#include "view/setup/videotestview.h"

#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/devicecontroller.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "setup/setupmanager.h"
#include "view/common/uisettings.h"
#include "view/setup/qsetupcombobox.h"
#include "view/setup/videohelp.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcVideoTestView, "classdesk.view.setup.camera")

namespace {

const QString kNoCameraId = QStringLiteral("cameraId_none");

QString videoTestViewText(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

bool videoTestViewIsTeacher()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser && context->currentUser->isTeacher();
}

QString videoTestViewEngineName()
{
    return StreamContextManager::instance()->currentStreamService;
}

StreamDeviceStatus cameraStatus(const DeviceController *devices)
{
    return devices ? devices->getCameraStatus(QString()) : StreamDeviceStatus_NoDevice;
}

QString currentCamera(const DeviceController *devices)
{
    return devices ? devices->currentCameraId() : QString();
}

} // namespace

VideoShow::VideoShow(QWidget *parent)
    : QLabel(parent)
{}

void VideoShow::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    emit signal_paintevent();
}

VideoTestView::VideoTestView(QWidget *parent)
    : QDeviceTestBase(parent)
{
    qCInfo(lcVideoTestView) << "VideoTestView"
                            << "begin";
    setObjectName(QStringLiteral("videotestview"));
    initUI();
    SetupManager *store = SetupManager::instance();
    connect(store,
            &SetupManager::signals_updateMirrorUI,
            this,
            &VideoTestView::slot_sendTeacherSetting);
    connect(store,
            &SetupManager::signals_updateMirrorStudentUI,
            this,
            &VideoTestView::slot_sendTeacherSettingStudentMirror);
}

VideoTestView::~VideoTestView()
{
    qCInfo(lcVideoTestView) << "~VideoTestView"
                            << "begin";
}

QString VideoTestView::beautyTip()
{
    QString line = videoTestViewText("streamServiceMainline");
    const QStringList lines = ClientContext::clientContext
                                      ? ClientContext::clientContext->streamSdkOptionList
                                      : QStringList();
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).contains(QLatin1String("trtc")))
            continue;
        if (i > 0)
            line = videoTestViewText("streamServiceBackupline") + QString::number(i);
        break;
    }
    return QStringLiteral("%1%2%3").arg(videoTestViewText("setup_video_beauty_tips_part1"),
                                        line,
                                        videoTestViewText("setup_video_beauty_tips_part2"));
}

void VideoTestView::initUI()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 20);
    layout->setSpacing(5);

    m_preview = new VideoShow(this);
    m_preview->setObjectName(QStringLiteral("videoShowFrame"));
    m_preview->setFixedSize(307, 173);
    connect(m_preview,
            &VideoShow::signal_paintevent,
            this,
            &VideoTestView::slot_delayUpdateUI,
            Qt::QueuedConnection);
    layout->addWidget(m_preview);

    layout->addSpacing(5);
    layout->addWidget(makeTitleRow());

    layout->addSpacing(5);
    m_deviceList = new qSetupCombobox(this);
    layout->addWidget(m_deviceList);
    initCombox();

    if (videoTestViewIsTeacher()) {
        const bool largeClass = appcontext::appMode() == AppModeLargeClass;
        if (!largeClass) {
            m_beautySwitch = makeSwitch("setup_video_beauty");
            VideoHelp *help
                    = VideoHelp::createPageIcon(this, beautyTip(), QString(), false, false, false);
            connect(m_beautySwitch,
                    &QRadioButton::clicked,
                    this,
                    &VideoTestView::slot_beatutyClicked);
            layout->addStretch();
            layout->addWidget(makeSwitchRow(m_beautySwitch, help));
        }
        m_mirrorSwitch = makeSwitch("setup_video_mirror");
        connect(m_mirrorSwitch, &QRadioButton::toggled, this, &VideoTestView::slot_MirrorClicked);
        layout->addStretch();
        layout->addWidget(makeSwitchRow(m_mirrorSwitch));

        m_mirrorStudentSwitch = makeSwitch("setup_video_mirrorstudent");
        connect(m_mirrorStudentSwitch,
                &QRadioButton::toggled,
                this,
                &VideoTestView::slot_MirrorStudentClicked);
        layout->addStretch();
        layout->addWidget(makeSwitchRow(m_mirrorStudentSwitch));

        if (largeClass) {
            m_renderModeSwitch = makeSwitch("setup_video_render_fit");
            VideoHelp *help = VideoHelp::createPageIcon(
                    this, QStringLiteral("render"), QString(), false, false, true);
            connect(m_renderModeSwitch,
                    &QRadioButton::toggled,
                    this,
                    &VideoTestView::slot_localVideoRenderModeClicked);
            layout->addStretch();
            m_renderModeRow = makeSwitchRow(m_renderModeSwitch, help);
            layout->addWidget(m_renderModeRow);
        }
    }
    layout->addStretch();
}

QWidget *VideoTestView::makeTitleRow()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("VideoTestView_titleWidget"));
    row->setFixedSize(307, 32);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *title = new QLabel(videoTestViewText("setup_video_title"), row);
    title->setObjectName(QStringLiteral("videotestview_title"));
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(
            VideoHelp::createPageIcon(row,
                                      QStringLiteral("camera"),
                                      videoTestViewText("setup_cameraExceptionEffectHint"),
                                      true,
                                      true,
                                      true));

    const QString engine = videoTestViewEngineName();
    if (engine == QLatin1String("trtc") || engine == QLatin1String("zego")) {
        layout->addStretch();
        m_rotationButton = new QPushButton(videoTestViewText("setup_video_rotation"), row);
        m_rotationButton->setObjectName(QStringLiteral("VideoRotationBtn"));
        m_rotationButton->setFixedHeight(32);
        m_rotationButton->setIcon(QIcon(QStringLiteral(":/icon/setup/videorotation.png")));
        m_rotationButton->setIconSize(QSize(17, 16));
        connect(m_rotationButton,
                &QPushButton::clicked,
                this,
                &VideoTestView::slot_videoRotationClicked);
        layout->addWidget(m_rotationButton);
    }
    return row;
}

QRadioButton *VideoTestView::makeSwitch(const QString &textKey)
{
    auto *toggle = new QRadioButton(UISettings::instance()->getString(textKey), this);
    toggle->setAutoExclusive(false);
    toggle->setFixedHeight(30);
    toggle->setObjectName(QStringLiteral("radiocheck"));
    return toggle;
}

QFrame *VideoTestView::makeSwitchRow(QRadioButton *toggle, QWidget *help)
{
    auto *row = new QFrame(this);
    row->setFixedSize(250, 32);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    toggle->setParent(row);
    layout->addWidget(toggle);
    if (help) {
        help->setParent(row);
        layout->addSpacing(6);
        layout->addWidget(help);
        layout->addStretch();
    }
    return row;
}

void VideoTestView::initData()
{
    DeviceController *devices = deviceController();
    QStringList ids = devices ? devices->getCameraIds() : QStringList();
    QStringList names = devices ? devices->getCameraNames(ids) : QStringList();
    if (ids.isEmpty()) {
        ids = QStringList{kNoCameraId};
        names = QStringList{videoTestViewText("setup_cameraNoFindHint")};
        setPreviewLook(QStringLiteral("videoShowFrame_noinput"),
                       videoTestViewText("setup_camerainput"));
    }
    {
        const QSignalBlocker blocker(m_deviceList);
        updateSelectOptions(ids, names);
        setSelectOption(currentCamera(devices));
    }

    if (m_beautySwitch) {
        const QSignalBlocker blocker(m_beautySwitch);
        const bool trtc = videoTestViewEngineName() == QLatin1String("trtc");
        m_beautySwitch->setEnabled(trtc);
        m_beautySwitch->setChecked(
                trtc
                && StateLocalSaver::getDataBindUser(QStringLiteral("setup_beauty_on"))
                           == QLatin1String("true"));
    }
    const SetupManager *store = SetupManager::instance();
    if (m_mirrorSwitch) {
        const QSignalBlocker blocker(m_mirrorSwitch);
        m_mirrorSwitch->setChecked(store->getMirror());
        if (store->mirrorRequestPending)
            m_mirrorSwitch->setEnabled(false);
    }
    if (m_mirrorStudentSwitch) {
        const QSignalBlocker blocker(m_mirrorStudentSwitch);
        m_mirrorStudentSwitch->setChecked(store->getMirrorStudent());
        if (store->studentMirrorRequestPending)
            m_mirrorStudentSwitch->setEnabled(false);
    }
    if (m_renderModeSwitch) {
        const QSignalBlocker blocker(m_renderModeSwitch);
        m_renderModeSwitch->setChecked(store->getLocalVideoRenderMode() == 0);
    }

    const StreamDeviceStatus status = cameraStatus(devices);
    qCInfo(lcVideoTestView) << "initData" << status;
    changeUI(status, currentCamera(devices));
}

void VideoTestView::startEngineTest(const QString &cameraId)
{
    StreamContext::testInputDevices(QString(), cameraId, m_preview);
}

void VideoTestView::repaintPreview()
{
    // The picture goes on screen: the label's own text and background are
    // painted once more before the engine draws over them.
    m_preview->setAttribute(Qt::WA_PaintOnScreen, false);
    m_preview->repaint();
    m_preview->setAttribute(Qt::WA_PaintOnScreen, true);
}

void VideoTestView::changeUI(StreamDeviceStatus status, const QString &cameraId)
{
    qCInfo(lcVideoTestView) << "changeUI"
                            << ":" << status << cameraId;
    if (status == StreamDeviceStatus_Normal) {
        m_preview->setText(QString());
        repaintPreview();
        startEngineTest(cameraId);
        if (m_rotationButton)
            m_rotationButton->show();
        return;
    }
    if (status == StreamDeviceStatus_Muted)
        showErrorMsg(ErrorType_Muted);
    else if (status == StreamDeviceStatus_Failed)
        showErrorMsg(ErrorType_OpenFailed);
    else
        showErrorMsg(ErrorType_Unauthorized);
    m_preview->repaint();
    if (m_rotationButton)
        m_rotationButton->hide();
}

void VideoTestView::setPreviewLook(const QString &objectName, const QString &message)
{
    m_preview->setAttribute(Qt::WA_PaintOnScreen, false);
    m_preview->setObjectName(objectName);
    m_preview->setStyleSheet(m_preview->styleSheet());
    m_preview->style()->unpolish(m_preview);
    m_preview->style()->polish(m_preview);
    m_preview->setText(message);
    m_preview->setAlignment(Qt::AlignCenter);
}

void VideoTestView::showErrorMsg(ErrorType type)
{
    qCInfo(lcVideoTestView) << "showErrorMsg"
                            << "begin";
    switch (type) {
    case ErrorType_Muted:
        setPreviewLook(QStringLiteral("videoShowFrame_muted"),
                       videoTestViewText(videoTestViewIsTeacher() ? "camera_is_muted"
                                                                  : "camera_is_muted_student"));
        break;
    case ErrorType_OpenFailed:
        setPreviewLook(QStringLiteral("videoShowFrame_noinput"), videoTestViewText("camera_error"));
        break;
    case ErrorType_Unauthorized:
        setPreviewLook(QStringLiteral("videoShowFrame_noinput"),
                       videoTestViewText("camera_unauthorized"));
        break;
    }
}

void VideoTestView::runTest()
{
    qCInfo(lcVideoTestView) << "runTest"
                            << "begin";
    StreamContext::testInputDevices(QString(), QString(), nullptr);
    repaintPreview();
    startEngineTest(currentCamera(deviceController()));
}

void VideoTestView::slot_deviceSelectChanged(QString deviceId)
{
    qCInfo(lcVideoTestView) << "slot_deviceSelectChanged"
                            << "begin" << deviceId;
    DeviceController *devices = deviceController();
    if (!devices || deviceId == devices->currentCameraId())
        return;
    devices->updateCurrentCamera(deviceId);
    runTest();
}

void VideoTestView::onDeviceStateChanged(StreamDeviceType deviceType,
                                         const QString &deviceId,
                                         StreamDeviceWorkingState state)
{
    qCInfo(lcVideoTestView) << "onDeviceStateChanged"
                            << "begin" << deviceType << deviceId << state;
    if (!concernsPage(StreamDeviceType_Camera, deviceType, state))
        return;
    const QString before = getSelectOption();
    if (state == StreamDeviceWorkingState_OpenFailed) {
        showErrorMsg(ErrorType_OpenFailed);
        return;
    }
    if (refillsList(state))
        initData();
    QString choice;
    if (!changedChoice(before, kNoCameraId, choice))
        return;
    DeviceController *devices = deviceController();
    if (!devices)
        return;
    if (state == StreamDeviceWorkingState_Removed && devices->currentCameraId() == choice)
        return;
    devices->updateCurrentCamera(choice);
    runTest();
}

void VideoTestView::slot_audioMuteChanged(bool)
{
    DeviceController *devices = deviceController();
    changeUI(cameraStatus(devices), currentCamera(devices));
}

void VideoTestView::slot_beatutyClicked(bool on)
{
    SetupManager::instance()->SyncBeauty(on);
    MetricpostManager::instance()->metricpost(on ? MetricpostEvent::PC_Beauty_Open_Click
                                                 : MetricpostEvent::PC_Beauty_Close_Click);
}

void VideoTestView::slot_MirrorClicked(bool on)
{
    {
        const QSignalBlocker blocker(m_mirrorSwitch);
        m_mirrorSwitch->setChecked(!on);
    }
    m_mirrorSwitch->setEnabled(false);
    SetupManager::instance()->SyncMirror(on);
    QMap<QString, QString> properties{
            {QStringLiteral("mirror"), on ? QStringLiteral("mirror") : QStringLiteral("unmirror")}};
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Mirror_Click, properties);
}

void VideoTestView::slot_MirrorStudentClicked(bool on)
{
    qCInfo(lcVideoTestView) << "slot_MirrorStudentClicked"
                            << "begin" << on;
    {
        const QSignalBlocker blocker(m_mirrorStudentSwitch);
        m_mirrorStudentSwitch->setChecked(!on);
    }
    m_mirrorStudentSwitch->setEnabled(false);
    SetupManager::instance()->SyncMirrorStudent(on);
    QMap<QString, QString> properties{
            {QStringLiteral("student_mirror"),
             on ? QStringLiteral("student_mirror") : QStringLiteral("student_unmirror")}};
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_StuMirror_Click, properties);
}

void VideoTestView::answerSwitch(QRadioButton *toggle, bool state)
{
    if (!toggle)
        return;
    if (toggle->isChecked() != state) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(state);
    }
    toggle->setEnabled(true);
}

void VideoTestView::slot_sendTeacherSetting(bool state)
{
    answerSwitch(m_mirrorSwitch, state);
}

void VideoTestView::slot_sendTeacherSettingStudentMirror(bool state)
{
    answerSwitch(m_mirrorStudentSwitch, state);
}

void VideoTestView::slot_localVideoRenderModeClicked(bool on)
{
    qCInfo(lcVideoTestView) << "slot_localVideoRenderModeClicked"
                            << "begin" << on;
    SetupManager::instance()->setLocalVideoRenderMode(on ? 0 : 1);
}

void VideoTestView::slot_videoRotationClicked()
{
    qCInfo(lcVideoTestView) << "slot_videoRotationClicked"
                            << "begin";
    SetupManager::instance()->SetVideoRotation(currentCamera(deviceController()));
}

void VideoTestView::slot_delayUpdateUI()
{
    if (m_delayUpdateCount > 0)
        return;
    qCInfo(lcVideoTestView) << "slot_delayUpdateUI" << m_delayUpdateCount;
    ++m_delayUpdateCount;
    initData();
}

void VideoTestView::connecSignalsSlot()
{
    QDeviceTestBase::connecSignalsSlot();
    if (DeviceController *devices = deviceController())
        m_videoMutedConnection = connect(devices,
                                         &DeviceController::signal_videoMuted,
                                         this,
                                         &VideoTestView::slot_audioMuteChanged,
                                         Qt::QueuedConnection);
    qCInfo(lcVideoTestView) << "connecSignalsSlot" << bool(m_videoMutedConnection);
}

void VideoTestView::disConnectSignalsSlot()
{
    QDeviceTestBase::disConnectSignalsSlot();
    disconnect(m_videoMutedConnection);
    qCInfo(lcVideoTestView) << "disConnectSignalsSlot";
}

void VideoTestView::showEvent(QShowEvent *event)
{
    QDeviceTestBase::showEvent(event);
    m_delayUpdateCount = 0;
}

void VideoTestView::hideEvent(QHideEvent *event)
{
    QDeviceTestBase::hideEvent(event);
    StreamContext::testInputDevices(QString(), QString(), nullptr);
    m_preview->setAttribute(Qt::WA_PaintOnScreen, false);
}
