#include "view/previewframe/previewcontrolbar.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/contextcontrollers.h"
#include "controller/devicecontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "profile.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportscribbleinfo.h"
#include "utils/booltext.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/previewframe/previewcontrolbardropdownmenu.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/seatcontrol.h"
#include "view/previewframe/videoforegroundframe.h"
#include "view/previewframe/videoholder.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcPreviewControlBar, "classdesk.view.previewcontrolbar")

namespace {

const QSize kPreviewControlBarButtonSize(24, 24);
constexpr int kVerticalMargin = 5;
constexpr int kButtonSpacing = 5;
constexpr int kPreviewControlBarToastMs = 3000;
const QString kHoverColour = QStringLiteral("#282A37");
constexpr int kHoverRadius = 2;

bool screenSharing()
{
    const ClassController *controller = appcontext::classController();
    return controller && controller->isScreenSharing();
}

bool computerSoundShared()
{
    ClassController *controller = appcontext::classController();
    return controller && controller->isShareComputerSound();
}

bool previewControlBarGatherModeOn()
{
    ClassController *controller = appcontext::classController();
    return controller && controller->isGatherMode();
}

bool previewControlBarClassOngoing()
{
    const ClassEntry *entry = appcontext::currentClass();
    return entry && entry->status == kClassOngoing;
}

QString previewControlBarText(const QString &key)
{
    return UISettings::soleInstance()->getString(key);
}

QString mutingText(bool muting)
{
    return muting ? QStringLiteral("mute") : QStringLiteral("unmute");
}

void previewControlBarMetricpost(const QString &event, QMap<QString, QString> properties)
{
    MetricpostManager::instance()->metricpost(event, properties);
}

} // namespace

PreviewControlBar::PreviewControlBar(QWidget *parent, PreviewVideoHolder *holder)
    : QFrame(parent)
    , m_preview(holder)
    , m_home(parent)
{
    setObjectName(QStringLiteral("previewControlBar"));
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_classStarted,
            this,
            &PreviewControlBar::onClassStatusUpdated);
    connect(hub,
            &NotificationCenter::signal_classEnd,
            this,
            &PreviewControlBar::onClassStatusUpdated);
    connect(hub,
            &NotificationCenter::signal_classStatusUpdated,
            this,
            &PreviewControlBar::onClassStatusUpdated);
}

// Building.

void PreviewControlBar::setup()
{
    setStyleSheet(
            QStringLiteral("QFrame{background-color: rgba(69,73,97,90%); border-radius:0px;}"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, kVerticalMargin, 0, kVerticalMargin);
    layout->setSpacing(kButtonSpacing);
    layout->addStretch(1);
    const User *user = appcontext::currentUser();
    if (user && user->isTeacher())
        createTeacherButtons();
    else if (user && user->isAssistant())
        createAssistantButton();
    layout->addStretch(1);
    setFixedHeight(2 * kVerticalMargin + kPreviewControlBarButtonSize.height());
}

void PreviewControlBar::createTeacherButtons()
{
    const bool largeClass = appcontext::appMode() == AppModeLargeClass;
    const bool largeGroupClass
            = appcontext::appMode() == AppModeSmallClass && appcontext::isLargeGroupClass();
    const bool rewardEnabled = Profile::instance()->getString(QStringLiteral("control.reward"),
                                                              QStringLiteral("enabled"))
                               == QLatin1String("enabled");
    if (!largeClass && rewardEnabled) {
        m_rewardButton = createControlButton(
                QStringLiteral("rewardButton"),
                kPreviewControlBarButtonSize,
                QStringLiteral(":/icon/images/preview/bar_reward2"),
                previewControlBarText(QStringLiteral("preview_control_bar_tooltip_reward")));
        m_rewardButton->hide();
        connect(m_rewardButton, &QPushButton::clicked, this, &PreviewControlBar::slot_reward);
    }
    if (!largeClass && !largeGroupClass) {
        m_authorizeButton = createControlButton(
                QStringLiteral("authorizeButton"),
                kPreviewControlBarButtonSize,
                QStringLiteral(":/icon/images/preview/bar_authorize_close2"),
                previewControlBarText(QStringLiteral("preview_control_bar_tooltip_authorize")));
        m_authorizeButton->hide();
        connect(m_authorizeButton,
                &QPushButton::clicked,
                this,
                &PreviewControlBar::authorizeOperation);
    }
    m_cameraButton = createControlButton(
            QStringLiteral("controlCameraButton"),
            kPreviewControlBarButtonSize,
            QStringLiteral(":/icon/images/preview/bar_camera_open2"),
            previewControlBarText(QStringLiteral("preview_control_bar_tooltip_camera")));
    connect(m_cameraButton, &QPushButton::clicked, this, &PreviewControlBar::toggleCamera);
    m_micButton = createControlButton(
            QStringLiteral("controlMicButton"),
            kPreviewControlBarButtonSize,
            QStringLiteral(":/icon/images/preview/bar_mic_open2"),
            previewControlBarText(QStringLiteral("preview_control_bar_tooltip_microphone")));
    connect(m_micButton, &QPushButton::clicked, this, &PreviewControlBar::toggleMic);
    if (!largeClass) {
        m_moreButton = createControlButton(
                QStringLiteral("previewControlbarMoreButton"),
                kPreviewControlBarButtonSize,
                QStringLiteral(":/icon/images/preview/bar_more"),
                previewControlBarText(QStringLiteral("previewControlbarMoreButton")));
        m_moreButton->hide();
        connect(m_moreButton,
                &QPushButton::clicked,
                this,
                &PreviewControlBar::slot_moreButtonClicked);
    }
}

void PreviewControlBar::createAssistantButton()
{
    const ClassEntry *entry = appcontext::currentClass();
    if ((entry && entry->lessonType == kLessonTypeExperience)
        || appcontext::appMode() == AppModeLargeClass)
        return;
    m_checkDevicesButton
            = createControlButton(QStringLiteral("checkDevicesButton"),
                                  kPreviewControlBarButtonSize,
                                  QStringLiteral(":/icon/images/icon_assist_test_device"),
                                  previewControlBarText(QStringLiteral("deviceTest")));
    m_checkDevicesButton->hide();
    connect(m_checkDevicesButton,
            &QPushButton::clicked,
            this,
            &PreviewControlBar::remoteCheckDevices);
}

QPushButton *PreviewControlBar::createControlButton(const QString &objectName,
                                                    const QSize &size,
                                                    const QString &icon,
                                                    const QString &toolTip)
{
    auto *button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setFixedSize(size);
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    setButtonIcon(button, icon);
    if (auto *box = qobject_cast<QHBoxLayout *>(layout()))
        box->addWidget(button);
    return button;
}

void PreviewControlBar::setButtonIcon(QPushButton *button, const QString &icon)
{
    button->setStyleSheet(UiHelper::makeImageButtonSheetStyle(icon, kHoverColour, kHoverRadius));
}

void PreviewControlBar::setButtonToolTip(QPushButton *button, const QString &key)
{
    button->setToolTip(previewControlBarText(key));
}

// Attaching and detaching.

bool PreviewControlBar::mayAttach(const PreviewVideoHolder *holder) const
{
    if (!m_controlEnabled) {
        qCInfo(lcPreviewControlBar) << "PreviewControlBar::attach: disabled";
        return false;
    }
    return holder != nullptr;
}

void PreviewControlBar::attach(PreviewVideoHolder *holder)
{
    if (!mayAttach(holder))
        return;
    if (m_preview && m_preview != holder) {
        hideDropdownMenu();
        detach(m_preview);
    }
    if (!SeatControl::currentUserControlsSeats()) {
        m_preview.clear();
        return;
    }
    bindHolder(holder);
}

void PreviewControlBar::bindHolder(PreviewVideoHolder *holder)
{
    m_preview = holder;
    qCInfo(lcPreviewControlBar) << "PreviewControlBar::attach:" << holder;
    connect(holder,
            &VideoHolder::signal_rendered,
            this,
            &PreviewControlBar::previewRendered,
            Qt::UniqueConnection);
    connect(holder,
            &VideoHolder::signal_reseted,
            this,
            &PreviewControlBar::previewReseted,
            Qt::UniqueConnection);
    connect(holder,
            &VideoHolder::signal_streamDeviceStatusUpdated,
            this,
            &PreviewControlBar::streamDeviceStatusUpdated,
            Qt::UniqueConnection);
    PreviewFrame *seat = holder->getVideoFrame();
    if (!seat)
        return;
    resizeWidth(seat->width());
    connect(seat,
            &PreviewFrame::signal_resize,
            this,
            &PreviewControlBar::onPreviewFrameResize,
            Qt::UniqueConnection);
    if (parentWidget() != seat->foregroundLayer())
        setParent(seat->foregroundLayer());
    previewRendered();
    raise();
    placeOnSeat();
}

void PreviewControlBar::detach(PreviewVideoHolder *holder)
{
    if (!holder || holder != m_preview || !holder->getUser())
        return;
    if (m_dropdownMenu && m_dropdownMenu->isVisible())
        return;
    if (PreviewFrame *seat = holder->getVideoFrame())
        disconnect(
                seat, &PreviewFrame::signal_resize, this, &PreviewControlBar::onPreviewFrameResize);
    disconnect(holder, nullptr, this, nullptr);
    m_authorized = false;
    hide();
    m_preview.clear();
    hideDropdownMenu();
    leaveSeat();
}

void PreviewControlBar::hideBar(PreviewVideoHolder *holder)
{
    hideDropdownMenu();
    detach(holder);
}

void PreviewControlBar::endDetach()
{
    detach(m_preview);
    m_preview.clear();
    hide();
    hideDropdownMenu();
    leaveSeat();
}

void PreviewControlBar::leaveSeat()
{
    // While attached the bar is a child of the seat; back home it outlives
    // the seat, which may be deleted next.
    if (parentWidget() != m_home)
        setParent(m_home);
}

void PreviewControlBar::enableControl(bool enable)
{
    m_controlEnabled = enable;
    if (!enable && m_preview)
        detach(m_preview);
}

PreviewVideoHolder *PreviewControlBar::getPreview() const
{
    return m_preview;
}

void PreviewControlBar::resizeWidth(int width)
{
    setFixedWidth(width);
}

void PreviewControlBar::onPreviewFrameResize(QSize size)
{
    if (width() == size.width())
        return;
    resizeWidth(size.width());
    placeOnSeat();
}

void PreviewControlBar::placeOnSeat()
{
    const PreviewFrame *seat = m_preview ? m_preview->getVideoFrame() : nullptr;
    if (seat)
        move((seat->width() - width()) / 2, seat->height() - height());
}

// Which buttons show.

void PreviewControlBar::previewRendered()
{
    if (!m_preview)
        return;
    const User *user = m_preview->getUser();
    if (!user) {
        hide();
        return;
    }
    const bool studentSeat = user->isStudent();
    const bool video = m_preview->getStreamType() & StreamType_Video;
    if (m_cameraButton) {
        if (!video) {
            m_cameraButton->setVisible(studentSeat);
        } else {
            m_cameraButton->setVisible(
                    !screenSharing() || appcontext::appMode() == AppModeLargeClass || studentSeat);
            updateCameraButton();
        }
    }
    if (m_micButton) {
        m_micButton->setVisible(video);
        if (video)
            updateMicButton();
    }
    onClassStatusUpdated();
    updateAuthorizeState(
            user->id, 0, UserManager::soleInstance->getUserState(user->id)->isAuthorized());
    if (!m_checkDevicesButton) {
        show();
        return;
    }
    const bool desktopClient = user->clientType == QLatin1String("windows")
                               || user->clientType == QLatin1String("mac");
    m_checkDevicesButton->setVisible(desktopClient);
    setVisible(desktopClient);
}

void PreviewControlBar::onClassStatusUpdated(const ClassEntry *entry)
{
    Q_UNUSED(entry)
    const User *user = m_preview ? m_preview->getUser() : nullptr;
    const bool studentSeatOngoing = previewControlBarClassOngoing() && user && user->isStudent();
    if (m_rewardButton)
        m_rewardButton->setVisible(studentSeatOngoing);
    if (m_authorizeButton)
        m_authorizeButton->setVisible(studentSeatOngoing && !previewControlBarGatherModeOn()
                                      && !screenSharing());
    if (m_moreButton)
        m_moreButton->setVisible(studentSeatOngoing);
}

void PreviewControlBar::previewReseted()
{
    m_authorized = false;
    hide();
}

// Device icons and authorisation.

void PreviewControlBar::streamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status)
{
    Q_UNUSED(status) // the icons read the current status again
    if (!m_preview || !m_preview->isRendered())
        return;
    if ((streamType & StreamType_Video) && m_cameraButton)
        updateCameraButton();
    if ((streamType & StreamType_Audio) && m_micButton)
        updateMicButton();
}

void PreviewControlBar::updateCameraButton()
{
    if (m_preview && m_cameraButton)
        showDeviceStatus(m_cameraButton, QStringLiteral("camera"), m_preview->getVideoStatus());
}

void PreviewControlBar::updateMicButton()
{
    if (m_preview && m_micButton)
        showDeviceStatus(m_micButton, QStringLiteral("mic"), m_preview->getAudioStatus());
}

void PreviewControlBar::showDeviceStatus(QPushButton *button,
                                         const QString &device,
                                         StreamDeviceStatus status)
{
    const QString state = status == StreamDeviceStatus_Normal ? QStringLiteral("open2")
                                                              : QStringLiteral("close2");
    setButtonIcon(button, QStringLiteral(":/icon/images/preview/bar_%1_%2.png").arg(device, state));
}

void PreviewControlBar::updateUserState(const UserState *state)
{
    if (m_preview && m_preview->getStream() && state)
        updateAuthorizeState(state->getId(), 0, state->isAuthorized());
}

void PreviewControlBar::updateAuthorizeState(const QString &userId, int type, bool authorized)
{
    if (!m_authorizeButton || !appcontext::currentClass() || !m_preview)
        return;
    const User *user = m_preview->getUser();
    if (!user || user->id != userId)
        return;
    qCInfo(lcPreviewControlBar).noquote()
            << "PreviewControlBar::updateAuthorizeState:" + userId << boolWord(authorized);
    if (type == 0)
        m_authorized = authorized;
    updateAuthorizeButton();
}

void PreviewControlBar::updateAuthorizeButton()
{
    if (!m_preview || !m_authorizeButton)
        return;
    setButtonIcon(m_authorizeButton,
                  m_authorized ? QStringLiteral(":/icon/images/preview/bar_authorize_open2.png")
                               : QStringLiteral(":/icon/images/preview/bar_authorize_close2.png"));
    setButtonToolTip(m_authorizeButton,
                     m_authorized ? QStringLiteral("preview_control_bar_tooltip_unauthorize")
                                  : QStringLiteral("preview_control_bar_tooltip_authorize"));
}

// Button actions.

void PreviewControlBar::toggleCamera()
{
    qCInfo(lcPreviewControlBar) << "PreviewControlBar::toggleCamera";
    const User *user = m_preview ? m_preview->getUser() : nullptr;
    DeviceController *devices = appcontext::deviceController();
    if (!user || !devices)
        return;
    const bool muted = devices->isVideoMuted(user->id);
    const bool muting = !muted;
    devices->muteVideo(muting, user->id, true);
    qCInfo(lcPreviewControlBar).noquote().nospace()
            << "--mute video: id=" << user->id << ", name=" << user->name
            << ",muted=" << boolWord(muting);
    previewControlBarMetricpost(
            QStringLiteral("PC_Mute_Video_Click"),
            {{QStringLiteral("mute_video"), mutingText(muting)}, {QStringLiteral("id"), user->id}});
    const bool self = user->isTeacher();
    SeatControl::reportDeviceToggle(SeatControl::Device::Camera, user->id, self, muting);
    if (self)
        Q_EMIT NotificationCenter::instance()->signal_teacherToggleCamera(muted);
}

void PreviewControlBar::toggleMic()
{
    qCInfo(lcPreviewControlBar) << "PreviewControlBar::toggleMic";
    const User *user = m_preview ? m_preview->getUser() : nullptr;
    DeviceController *devices = appcontext::deviceController();
    if (!user || !devices)
        return;
    switch (m_preview->getAudioStatus()) {
    case StreamDeviceStatus_NoDevice:
        qCInfo(lcPreviewControlBar) << "PreviewControlBar::toggleMic no available mic";
        makeToast(ToastTip_Auto,
                  previewControlBarText(QStringLiteral("noAvailableMic")),
                  kPreviewControlBarToastMs);
        return;
    case StreamDeviceStatus_NotAuthorized:
        qCInfo(lcPreviewControlBar) << "PreviewControlBar::toggleMic unauthorized mic";
        makeToast(ToastTip_Auto,
                  previewControlBarText(QStringLiteral("unauthorizedMic")),
                  kPreviewControlBarToastMs);
        return;
    default:
        break;
    }
    const bool muting = !devices->isAudioMuted(user->id);
    const bool self = user->isTeacher();
    if (!appcontext::newScreenshare() && !muting && screenSharing() && computerSoundShared()
        && !self) {
        popTipDialogWithKey(
                QStringLiteral("ShareScreenMuteTipsText"), true, roomaccess::mainWindow());
        return;
    }
    if (appcontext::appMode() == AppModeSmallClass
        && appcontext::parameter(QStringLiteral("smallClassMode")) == QLatin1String("super")
        && !self)
        return;
    devices->muteAudio(muting, user->id, true, false, true);
    previewControlBarMetricpost(
            QStringLiteral("PC_Mute_Audio_Click"),
            {{QStringLiteral("mute_auido"), mutingText(muting)}, {QStringLiteral("id"), user->id}});
    qCInfo(lcPreviewControlBar).noquote().nospace()
            << "--mute audio: id=" << user->id << ", name=" << user->name
            << ",muted=" << boolWord(muting);
    SeatControl::reportDeviceToggle(SeatControl::Device::Microphone, user->id, self, muting);
}

void PreviewControlBar::authorizeOperation()
{
    const bool granting = !m_authorized;
    qCInfo(lcPreviewControlBar).noquote()
            << QStringLiteral("PreviewControlBar::authorizeOperation: ") + boolWord(granting);
    auto *teacher = qobject_cast<TeacherClassController *>(appcontext::classController());
    if (appcontext::appMode() == AppModeSmallClass && granting && teacher) {
        const int max = teacher->getMaxAuthorizeNum();
        if (UserManager::soleInstance->getAuthorizedStudentNum() >= max) {
            QString tip = previewControlBarText(QStringLiteral("authMaxNumberTipSingle"));
            if (tip.isEmpty())
                tip = QStringLiteral("error:%1");
            popTipDialog(tip.arg(max), true, roomaccess::mainWindow());
            return;
        }
    }
    const User *user = m_preview ? m_preview->getUser() : nullptr;
    if (!user || user->id.isEmpty())
        return;
    const QString userId = user->id;
    ReportScribbleInfo::reportAuthorizeOp(granting, userId);
    UserManager::soleInstance->getUserState(userId)->setAuthorize(granting, false, true);
    const User *current = appcontext::currentUser();
    if (current && current->isTeacher()) {
        const User *known = UserManager::soleInstance->getUser(userId);
        const QString key = granting ? QStringLiteral("usercanusescribble")
                                     : QStringLiteral("usercannotusescribble");
        makeToast(ToastTip_Auto,
                  previewControlBarText(key).arg(known ? known->name : QString()),
                  kPreviewControlBarToastMs);
    }
    if (m_authorizeButton)
        setButtonToolTip(m_authorizeButton,
                         granting ? QStringLiteral("preview_control_bar_tooltip_unauthorize")
                                  : QStringLiteral("preview_control_bar_tooltip_authorize"));
}

void PreviewControlBar::slot_reward()
{
    qCInfo(lcPreviewControlBar) << "PreviewControlBar::rewardButton clicked";
    if (!m_preview) {
        qCInfo(lcPreviewControlBar)
                << "PreviewControlBar::rewardButton clicked but preview is null";
        return;
    }
    const User *user = m_preview->getUser();
    if (!user)
        return;
    const QString userId = user->id;
    previewControlBarMetricpost(QStringLiteral("PC_Reward_Click"),
                                {{QStringLiteral("id"), userId}});
    if (m_rewardButton)
        m_rewardButton->setEnabled(false);
    SeatControl::reward({userId}, 1, false);
    const bool gathering = previewControlBarGatherModeOn();
    ReportUserOptWithParas(QStringLiteral("common"),
                           gathering ? QStringLiteral("69") : QStringLiteral("48"),
                           gathering ? QStringLiteral("AggregationMode_Click_ThumbsUp")
                                     : QStringLiteral("reward_single"),
                           {{QStringLiteral("student_id"), userId}},
                           QStringLiteral("teacher_click_reward_single_") + userId,
                           0);
    if (m_rewardButton)
        m_rewardButton->setEnabled(true);
}

void PreviewControlBar::slot_moreButtonClicked()
{
    if (!m_dropdownMenu) {
        m_dropdownMenu = new PreviewControlBarDropdownMenu(this);
        connect(m_dropdownMenu,
                &PreviewControlBarDropdownMenu::signal_reward,
                this,
                &PreviewControlBar::reward);
    }
    m_dropdownMenu->autoResetPosition(m_moreButton);
    m_dropdownMenu->setVisible(!m_dropdownMenu->isVisible());
}

void PreviewControlBar::reward(unsigned int number)
{
    if (!m_preview) {
        qCInfo(lcPreviewControlBar)
                << "PreviewControlBar::rewardButton clicked but preview is null";
        return;
    }
    const User *user = m_preview->getUser();
    if (!user)
        return;
    SeatControl::reward({user->id}, int(number), false);
    hideDropdownMenu();
}

void PreviewControlBar::remoteCheckDevices()
{
    const User *user = m_preview ? m_preview->getUser() : nullptr;
    if (user)
        Q_EMIT NotificationCenter::instance()->signal_remoteCheckDevices(user->id);
}

void PreviewControlBar::hideDropdownMenu()
{
    if (m_dropdownMenu)
        m_dropdownMenu->hide();
}

bool PreviewControlBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Variants still hear their press; the seat beneath never does.
        hideDropdownMenu();
        mousePressEvent(static_cast<QMouseEvent *>(event));
        event->accept();
        return true;
    case QEvent::MouseButtonDblClick:
        hideDropdownMenu();
        event->accept();
        return true;
    case QEvent::WindowDeactivate:
        if (!m_dropdownMenu || QApplication::activeWindow() != m_dropdownMenu)
            hideDropdownMenu();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}
