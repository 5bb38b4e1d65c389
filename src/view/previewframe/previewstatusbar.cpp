#include "view/previewframe/previewstatusbar.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/streamcontext.h"
#include "clientcontextaccess.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "utils/viewutility/viewutility.h"
#include "view/classreward/classreward.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/popup/micstatuspopupview.h"
#include "view/previewframe/videoholder.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>

Q_LOGGING_CATEGORY(lcStatusBar, "classdesk.view.previewstatusbar")

namespace {

constexpr int kIconSide = 12;
constexpr int kScribbleToastMs = 3000;
constexpr int kCoursewareToastMs = 5000;
const char kImageFolder[] = ":/icon/images/preview/";

// A small class where the teacher grants each student's stream.
bool partialSmallClass()
{
    return appcontext::appMode() == AppModeSmallClass
           && appcontext::parameter(QStringLiteral("smallClassMode")) == QLatin1String("partial");
}

void previewStatusBarToastText(const QString &key, int durationMs)
{
    makeToast(ToastTip_Auto, UISettings::soleInstance()->getString(key), durationMs);
}

} // namespace

VolumeIndicationLabel::VolumeIndicationLabel(QWidget *parent)
    : QLabel(parent)
{}

void VolumeIndicationLabel::setImagePath(const QString &path)
{
    if (path == m_imagePath)
        return;
    m_imagePath = path;
    m_image = path.isEmpty() ? QPixmap() : QPixmap(path);
    update();
}

void VolumeIndicationLabel::paintEvent(QPaintEvent *event)
{
    if (m_imagePath.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_image, m_image.rect());
}

PreviewStatusBar::PreviewStatusBar(QWidget *parent)
    : QFrame(parent)
{}

PreviewStatusBar::~PreviewStatusBar()
{
    delete m_micStatusPopup.data();
}

void PreviewStatusBar::setup()
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(4, 6, 4, 0);
    setStyleSheet(QStringLiteral("QToolTip {background: white; color: black;}"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kIconSide + 6);

    const QSize iconSize(kIconSide, kIconSide);
    const bool largeClass = appcontext::appMode() == AppModeLargeClass;
    // The large-group class shows no whiteboard right on its seats.
    const bool largeGroupClass
            = appcontext::appMode() == AppModeSmallClass && appcontext::isLargeGroupClass();
    if (!largeClass) {
        m_offlineIcon = createIcon(QStringLiteral("someoneoffline"), iconSize);
        layout->addWidget(m_offlineIcon, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    m_coursewareIcon = createIcon(QStringLiteral("bar_coursware_authorize3"), iconSize);
    layout->addWidget(m_coursewareIcon, 0, Qt::AlignVCenter);
    if (!largeClass && !largeGroupClass) {
        m_authorizedIcon = createIcon(QStringLiteral("bar_authorized"), iconSize);
        layout->addWidget(m_authorizedIcon);
    }
    m_cameraCloseIcon = createIcon(QStringLiteral("bar_camera_close"), iconSize);
    layout->addWidget(m_cameraCloseIcon, 0, Qt::AlignVCenter);
    if (StreamContext::streamContext && StreamContext::supportAudioVolumeIndication()) {
        m_volumeIcon = createVolumeIcon(QStringLiteral("preview_volume_level0"), iconSize);
        layout->addWidget(m_volumeIcon);
        m_volumeIcon->installEventFilter(this);
    }
    // The seat asks for the bar once it has a holder.
    QFrame::setVisible(false);
}

QLabel *PreviewStatusBar::createIcon(const QString &name, const QSize &size)
{
    auto *icon = new QLabel(this);
    icon->setObjectName(name);
    // The style names the picture without its suffix: the image loader tries
    // the known ones.
    icon->setStyleSheet(
            QStringLiteral("QLabel {image: url(':/icon/images/preview/%1'); width: "
                           "%2px; height: %3px;background-color:transparent;}")
                    .arg(name, QString::number(size.width()), QString::number(size.height())));
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    icon->setFixedSize(size);
    icon->hide();
    return icon;
}

VolumeIndicationLabel *PreviewStatusBar::createVolumeIcon(const QString &name, const QSize &size)
{
    // Never shown before a volume level gave it its picture.
    auto *icon = new VolumeIndicationLabel(this);
    icon->setObjectName(name);
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    icon->setFixedSize(size);
    icon->hide();
    return icon;
}

MicStatusPopupView *PreviewStatusBar::micStatusPopup() const
{
    return m_micStatusPopup;
}

void PreviewStatusBar::setVisible(bool visible)
{
    m_wantVisible = visible;
    QFrame::setVisible(visible);
}

// The holder.

void PreviewStatusBar::updatePreviewHolder(VideoHolder *holder)
{
    if (holder == m_holder)
        return;
    connectHolder(false);
    m_holder = holder;
    connectHolder(true);
}

void PreviewStatusBar::connectHolder(bool connectIt)
{
    if (!m_holder)
        return;
    if (!connectIt) {
        disconnect(m_holder, nullptr, this, nullptr);
        return;
    }
    connect(m_holder, &VideoHolder::signal_rendered, this, &PreviewStatusBar::onPreviewRendered);
    connect(m_holder, &VideoHolder::signal_reseted, this, &PreviewStatusBar::onPreviewReseted);
    connect(m_holder,
            &VideoHolder::signal_streamDeviceStatusUpdated,
            this,
            &PreviewStatusBar::onStreamDeviceStatusUpdated);
    connect(m_holder,
            &VideoHolder::signal_volumeChanged,
            this,
            &PreviewStatusBar::onPlayerVolumeChanged);
    // A teacher's stream is never granted: its seat needs no grants.
    auto *preview = qobject_cast<PreviewVideoHolder *>(m_holder.data());
    if (preview && preview->getUser() && !preview->getUser()->isTeacher())
        connect(preview,
                &PreviewVideoHolder::signal_streamAuthorizeStateChanged,
                this,
                &PreviewStatusBar::onStreamAuthorizedChanged);
}

void PreviewStatusBar::connectPresence(bool connectIt)
{
    OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator();
    NotificationCenter *hub = NotificationCenter::instance();
    if (!connectIt) {
        if (members) {
            disconnect(members,
                       &OnlineListCommunicator::signal_StudentEnterRoom,
                       this,
                       &PreviewStatusBar::onMemberOnline);
            disconnect(members,
                       &OnlineListCommunicator::signal_StudentOffline,
                       this,
                       &PreviewStatusBar::onMemberOffline);
        }
        disconnect(hub,
                   &NotificationCenter::signal_TeacherOffLine,
                   this,
                   &PreviewStatusBar::onTeacherOffline);
        disconnect(hub,
                   &NotificationCenter::signal_TeacherLeave,
                   this,
                   &PreviewStatusBar::onTeacherOffline);
        disconnect(hub,
                   &NotificationCenter::signal_TeacherJoin,
                   this,
                   &PreviewStatusBar::onTeacherOnline);
        return;
    }
    // Queued: presence reaches the bar through the event loop, also when it
    // is told on this thread.
    if (members) {
        connect(members,
                &OnlineListCommunicator::signal_StudentEnterRoom,
                this,
                &PreviewStatusBar::onMemberOnline,
                Qt::QueuedConnection);
        connect(members,
                &OnlineListCommunicator::signal_StudentOffline,
                this,
                &PreviewStatusBar::onMemberOffline,
                Qt::QueuedConnection);
    }
    connect(hub,
            &NotificationCenter::signal_TeacherOffLine,
            this,
            &PreviewStatusBar::onTeacherOffline,
            Qt::QueuedConnection);
    connect(hub,
            &NotificationCenter::signal_TeacherLeave,
            this,
            &PreviewStatusBar::onTeacherOffline,
            Qt::QueuedConnection);
    connect(hub,
            &NotificationCenter::signal_TeacherJoin,
            this,
            &PreviewStatusBar::onTeacherOnline,
            Qt::QueuedConnection);
}

QString PreviewStatusBar::seatUserId() const
{
    const User *user = m_holder ? m_holder->getUser() : nullptr;
    return user ? user->id : QString();
}

bool PreviewStatusBar::seatUserIsTeacher() const
{
    const User *user = m_holder ? m_holder->getUser() : nullptr;
    return user && user->isTeacher();
}

bool PreviewStatusBar::isOwnStudentSeat(const QString &userid)
{
    const User *me = appcontext::currentUser();
    return me && me->isStudent() && me->id == userid;
}

void PreviewStatusBar::onPreviewRendered()
{
    UserManager *users = UserManager::soleInstance;
    if (!m_holder || !users)
        return;
    qRegisterMetaType<OnlineMemberItem>("OnlineMemberItem");
    // A seat without a user still has the (never matching) state of the
    // empty id.
    UserState *state = users->getUserState(seatUserId());
    disconnect(state,
               &UserState::signal_userAuthorized,
               this,
               &PreviewStatusBar::onOperationAuthorized);
    connect(state,
            &UserState::signal_userAuthorized,
            this,
            &PreviewStatusBar::onOperationAuthorized);
    connectPresence(false);
    connectPresence(true);
    showVolumeLevel(StreamVolumeLevel_0);
    if (!m_wantVisible)
        return;

    QFrame::setVisible(true);
    notifyMicStatus(m_holder->getAudioStatus());
    if (m_authorizedIcon)
        m_authorizedIcon->hide();
    const User *user = m_holder->getUser();
    if (user && !user->isTeacher()) {
        notifyAuthorized(state->isAuthorized());
        // The answer reaches the seat's name bar.
        if (ClassReward *reward = appcontext::classReward())
            reward->getRewardCount(user->id);
    }
    connect(state,
            &UserState::signal_userAuthorizedCoursware,
            this,
            &PreviewStatusBar::slot_authorizedCourswareChanged,
            Qt::UniqueConnection);
    m_coursewareIcon->setVisible(state->getAuthorizeCoursware());
}

void PreviewStatusBar::onPreviewReseted()
{
    connectPresence(false);
    if (m_offlineIcon)
        m_offlineIcon->hide();
    m_cameraCloseIcon->hide();
    // The wanted visibility stays for the next render.
    QFrame::setVisible(false);
}

// Devices and volume.

void PreviewStatusBar::onStreamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status)
{
    if (streamType == StreamType_Video)
        m_cameraCloseIcon->setVisible(status > StreamDeviceStatus_Normal);
    else if (streamType == StreamType_Audio)
        notifyMicStatus(status);
}

void PreviewStatusBar::notifyMicStatus(StreamDeviceStatus status)
{
    if (status == m_micStatus)
        return;
    m_micStatus = status;
    if (m_holder && m_holder->getUser())
        showVolumeLevel(status == StreamDeviceStatus_Normal ? StreamVolumeLevel_0
                                                            : kMicClosedLevel);
    if (!m_micStatusPopup)
        return;
    if (status == StreamDeviceStatus_Normal) {
        // It deletes itself once closed.
        m_micStatusPopup->close();
        m_micStatusPopup = nullptr;
    } else {
        m_micStatusPopup->setStatus(status);
    }
}

void PreviewStatusBar::onPlayerVolumeChanged(StreamVolumeLevel level)
{
    showVolumeLevel(level);
}

void PreviewStatusBar::showVolumeLevel(int level)
{
    if (!m_volumeIcon)
        return;
    if (!streamIsAuthorized()) {
        m_volumeIcon->hide();
        return;
    }
    m_volumeIcon->show();
    m_volumeIcon->setImagePath(QLatin1String(kImageFolder) + volumeImage(level, m_micStatus));
}

QString PreviewStatusBar::volumeImage(int level, StreamDeviceStatus micStatus)
{
    if (level == kMicClosedLevel || micStatus != StreamDeviceStatus_Normal)
        return QStringLiteral("bar_mic_close.png");
    switch (level) {
    case 1:
        return QStringLiteral("preview_volume_level1.png");
    case 2:
        return QStringLiteral("preview_volume_level2.png");
    case 3:
    case 4:
        return QStringLiteral("preview_volume_level3.png");
    case 5:
    case 6:
        return QStringLiteral("preview_volume_level4.png");
    case 7:
    case 8:
        return QStringLiteral("preview_volume_level5.png");
    default:
        return QStringLiteral("preview_volume_level0.png");
    }
}

bool PreviewStatusBar::streamIsAuthorized() const
{
    const User *user = m_holder ? m_holder->getUser() : nullptr;
    if (!user || !m_holder->getStream())
        return false;
    if (!partialSmallClass() || user->isTeacher())
        return true;
    // Other students' volume shows on a student's client; a teacher (and
    // the student on the own seat) sees it only while the stream is granted.
    const User *me = appcontext::currentUser();
    if (me && me->id != user->id && !me->isTeacher())
        return true;
    const auto *preview = qobject_cast<const PreviewVideoHolder *>(m_holder.data());
    return preview && preview->getStreamAuthorizeState() != StreamAuthorizeState_None;
}

void PreviewStatusBar::onStreamAuthorizedChanged()
{
    if (m_volumeIcon && partialSmallClass())
        showVolumeLevel(StreamVolumeLevel_0);
}

// Whiteboard and courseware rights.

void PreviewStatusBar::onOperationAuthorized(QString userid, bool authorized)
{
    const User *user = m_holder ? m_holder->getUser() : nullptr;
    if (!user || user->id != userid)
        return;
    notifyAuthorized(authorized);
    if (authorized)
        m_scribbleAuthorized = true;
    else if (!m_scribbleAuthorized)
        return; // a revocation without a grant seen tells nobody
    if (!isOwnStudentSeat(userid))
        return;
    previewStatusBarToastText(authorized ? QStringLiteral("studentcanusescribble")
                                         : QStringLiteral("studentcannotusescribble"),
                              kScribbleToastMs);
    if (!authorized)
        m_scribbleAuthorized = false;
}

void PreviewStatusBar::notifyAuthorized(bool authorized)
{
    qCInfo(lcStatusBar).noquote() << "PreviewStatusBar::notifyScribbleAuthorized:"
                                  << (authorized ? "true" : "false");
    if (m_authorizedIcon)
        m_authorizedIcon->setVisible(authorized);
}

void PreviewStatusBar::slot_authorizedCourswareChanged(QString userid, bool authorized)
{
    const User *user = m_holder ? m_holder->getUser() : nullptr;
    if (!m_coursewareIcon || !user || user->id != userid)
        return;
    m_coursewareIcon->setVisible(authorized);
    if (appcontext::appMode() != AppModeLargeClass && isOwnStudentSeat(userid))
        previewStatusBarToastText(authorized ? QStringLiteral("studentAuthorizeCoursware")
                                             : QStringLiteral("studentUnAuthorizeCoursware"),
                                  kCoursewareToastMs);
}

// Presence.

void PreviewStatusBar::onMemberOffline(QString userid, bool islogout)
{
    Q_UNUSED(islogout) // a lost connection is offline all the same
    const User *user = m_holder ? m_holder->getUser() : nullptr;
    if (!m_offlineIcon || !user || user->id != userid)
        return;
    qCInfo(lcStatusBar).noquote() << "PreviewStatusBar::onMemberOffline display offline icon,uid:"
                                  << userid;
    m_offlineIcon->show();
}

void PreviewStatusBar::onMemberOnline(OnlineMemberItem member)
{
    const User *user = m_holder ? m_holder->getUser() : nullptr;
    if (m_offlineIcon && user && user->id == member.uid)
        m_offlineIcon->hide();
}

void PreviewStatusBar::onTeacherOffline()
{
    if (m_offlineIcon && seatUserIsTeacher())
        m_offlineIcon->show();
}

void PreviewStatusBar::onTeacherOnline()
{
    if (m_offlineIcon && seatUserIsTeacher())
        m_offlineIcon->hide();
}

// The microphone pop-up.

bool PreviewStatusBar::eventFilter(QObject *watched, QEvent *event)
{
    const bool hover = event->type() == QEvent::Enter || event->type() == QEvent::Leave;
    const User *me = appcontext::currentUser();
    if (watched == m_volumeIcon && hover && m_micStatus != StreamDeviceStatus_Normal && m_holder
        && me) {
        // A student hears about the own microphone only.
        const User *user = m_holder->getUser();
        const bool allowed = !me->isStudent() || (user && user->id == me->id);
        if (allowed && event->type() == QEvent::Enter)
            showMicStatusHint();
        else if (allowed)
            delete m_micStatusPopup.data();
    }
    return QFrame::eventFilter(watched, event);
}

void PreviewStatusBar::showMicStatusHint()
{
    if (m_micStatusPopup)
        return;
    m_micStatusPopup = new MicStatusPopupView(roomaccess::mainWindow());
    m_micStatusPopup->setup();
    m_micStatusPopup->setStatus(m_micStatus);
    m_micStatusPopup->show(m_volumeIcon);
}
