#include "luclassboardactionframe.h"

#include "adapter/largeclasslinemanager.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/commandcontroller.h"
#include "controller/devicecontroller.h"
#include "headviewcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "profile.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportvocabulary.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/popup/volumepopupview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QToolButton>

Q_DECLARE_LOGGING_CATEGORY(lcActionFrame)

namespace {

using namespace headview;

// The network group shows from the start when the stream session opens with
// the class room, rather than with the class.
bool streamSessionEnabledAfterJoin()
{
    const ClientContext *ctx = ClientContext::clientContext;
    return ctx
           && ctx->getParameter(QStringLiteral("streamSessionEnabledAfterJoinClass"))
                      == QLatin1String("true");
}

bool deviceTestNeeded()
{
    const ClassController *controller = classController();
    const DeviceController *devices = controller ? controller->getDeviceController() : nullptr;
    return devices
           && (devices->needTestCamera() || devices->needTestMicrophone()
               || devices->needTestSpeaker());
}

QString engineInUse()
{
    return StreamContextManager::manager ? StreamContextManager::manager->currentStreamService
                                         : QString();
}

QString volumeButtonSheet(bool silent, bool highlight)
{
    const QString image
            = silent ? QStringLiteral("icon_lu_volume_slience") : QStringLiteral("icon_lu_volume");
    const QString hover = image + QLatin1String("_hover");
    return QStringLiteral("QToolButton {image: url(':/icon/images/%1');} QToolButton:hover { "
                          "image: url(':/icon/images/%2');}QToolButton:pressed { image: "
                          "url(':/icon/images/headerbar/%3_press');}QToolTip{background-color:"
                          "white;color:black;}")
            .arg(highlight ? hover : image, hover, image);
}

void setVisibleIfAny(QWidget *widget, bool visible)
{
    if (widget)
        widget->setVisible(visible);
}

} // namespace

LuClassBoardActionFrame::LuClassBoardActionFrame(QWidget *parent)
    : ClassBoardActionFrame(parent)
{
    setObjectName(QStringLiteral("luClassBoardActionName"));
}

void LuClassBoardActionFrame::setup()
{
    ClassBoardActionFrame::setup();

    StreamContextSignal *engine = StreamContext::signalObject();
    if (appMode() == AppModeLargeClass && !currentUserIs(&User::isTeacher)) {
        connect(engine,
                &StreamContextSignal::signal_streamQosUpdated,
                this,
                &LuClassBoardActionFrame::onStreamQosChanged);
        if (LargeClassLineManager *lines = LargeClassLineManager::soleInstance) {
            connect(lines,
                    &LargeClassLineManager::signal_playStatus,
                    this,
                    &LuClassBoardActionFrame::onLargeClassPlayStatus);
        }
    } else {
        connect(engine,
                qOverload<StreamQuality, int, int>(
                        &StreamContextSignal::signal_streamQualityChanged),
                this,
                &LuClassBoardActionFrame::onStreamQualityChanged);
    }

    followCommandSwitch(this);
}

void LuClassBoardActionFrame::reset()
{
    ClassBoardActionFrame::reset();
}

// Buttons.

QToolButton *LuClassBoardActionFrame::createActionButton(const QString &objectName,
                                                         const QString &tooltipKey,
                                                         const QString &image,
                                                         const QString &hoverImage,
                                                         const QString &pressedImage)
{
    QToolButton *button = ClassBoardActionFrame::createActionButton(
            objectName, tooltipKey, image, hoverImage, pressedImage);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(20, 20);
    button->setStyleSheet(
            QStringLiteral("QToolButton {background-color: transparent;border: none;width: %1; "
                           "height:%2; image: url(':/icon/images/%3');}QToolButton:hover { image: "
                           "url(':/icon/images/%4');}QToolButton:pressed { image: "
                           "url(':/icon/images/%5');}QToolTip{background-color:white;"
                           "color:black;}")
                    .arg(QStringLiteral("20"),
                         QStringLiteral("20"),
                         image,
                         hoverImage,
                         pressedImage));
    return button;
}

QToolButton *LuClassBoardActionFrame::createTextActionButton(const QString &objectName, int width)
{
    QToolButton *button
            = createActionButton(objectName, QString(), QString(), QString(), QString());
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(
            QStringLiteral("QToolButton {color:#56c8b4;background-color: transparent;border: 1px;"
                           "border-style:solid;border-radius:10px;border-color:#dedede;padding:0px "
                           "5px;width: %1px;height:22px;}QToolButton:hover { color:#56c8b4;}")
                    .arg(width));
    button->setFont(QFont(QStringLiteral("MicrosoftYaHei"), 12, QFont::Normal));
    button->setFixedWidth(width);
    button->setFixedHeight(22);
    return button;
}

QToolButton *LuClassBoardActionFrame::createHelpButton(const QString &objectName)
{
    if (currentUserIs(&User::isAssistant))
        return nullptr;
    Profile *profile = Profile::instance();
    if (profile->getString(QStringLiteral("control.help"), QStringLiteral("enabled"))
        != QLatin1String("enabled"))
        return nullptr;

    QToolButton *button = nullptr;
    if (profile->getString(QStringLiteral("control.helpCustom"), QStringLiteral("disabled"))
        == QLatin1String("enabled")) {
        button = createActionButton(
                objectName, QStringLiteral("help"), QString(), QString(), QString());
        button->setStyleSheet(QStringLiteral(
                "QToolButton {color:#56c8b4;background-color: transparent;border: 1px;border-style:"
                "solid;border-radius:10px;border-color:#dedede;padding:0px 5px;width: 70;"
                "height:20;}QToolButton:hover { color:#56c8b4;}"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedWidth(70);
        button->setFixedHeight(20);
        button->setText(text(QStringLiteral("helpButton")));
        button->setFont(QFont(QStringLiteral("MicrosoftYaHei"), 12));
    } else {
        button = createActionButton(objectName,
                                    QStringLiteral("help"),
                                    QStringLiteral("icon_lu_help.png"),
                                    QStringLiteral("icon_lu_help_hover.png"),
                                    QStringLiteral("headerbar/icon_lu_help_press.png"));
    }
    connect(button, &QToolButton::clicked, this, &ClassBoardActionFrame::signal_help);
    button->setEnabled(true);
    return button;
}

void LuClassBoardActionFrame::addToRow(QHBoxLayout *layout, QWidget *widget, int spacing)
{
    layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addSpacing(spacing);
}

// Rows.

void LuClassBoardActionFrame::setupCommonAction(QHBoxLayout *layout)
{
    QLabel *leading = createSeparatorLabel();
    leading->setFixedHeight(16);
    addToRow(layout, leading);

    if (currentUserIs(&User::isAssistant) && appMode() == AppMode1vs1) {
        m_voiceWatchButton = createTextActionButton(QStringLiteral("voiceWatchButton"), 100);
        m_voiceWatchButton->setText(text(QStringLiteral("voiceWatchOpen")));
        connect(m_voiceWatchButton,
                &QToolButton::clicked,
                this,
                &LuClassBoardActionFrame::toggleVoiceWatchStatus);
        addToRow(layout, m_voiceWatchButton);
    }

    addNetworkGroup(layout);

    m_refreshButton
            = createActionButton(QStringLiteral("refreshClassroomButton"),
                                 QStringLiteral("refreshClassroom"),
                                 QStringLiteral("icon_rejoin_stream_channel"),
                                 QStringLiteral("icon_rejoin_stream_channel_hover"),
                                 QStringLiteral("headerbar/icon_rejoin_stream_channel_press"));
    m_refreshButton->hide();
    connect(m_refreshButton,
            &QToolButton::clicked,
            this,
            &LuClassBoardActionFrame::refreshClassroom);
    addToRow(layout, m_refreshButton);

    QToolButton *volumeButton
            = createActionButton(QStringLiteral("volumeButton"),
                                 QStringLiteral("adjustVolume"),
                                 QStringLiteral("icon_lu_volume"),
                                 QStringLiteral("icon_lu_volume_hover"),
                                 QStringLiteral("headerbar/icon_lu_volume_press"));
    connect(volumeButton, &QToolButton::pressed, this, &ClassBoardActionFrame::showVolumePopupView);
    m_volumeSilence = false;
    addToRow(layout, volumeButton);
    m_currentVolume = getInitAudioVolume();
    m_volumeSilence = m_currentVolume == 0;
    setVolumButtonState(false);

    if (deviceTestNeeded() && engineInUse() != QLatin1String("qx")) {
        QToolButton *checkDevices
                = createActionButton(QStringLiteral("checkDeviceButton"),
                                     QStringLiteral("checkDevices"),
                                     QStringLiteral("icon_lu_check_devices"),
                                     QStringLiteral("icon_lu_check_devices_hover"),
                                     QStringLiteral("headerbar/icon_lu_check_devices_press"));
        connect(checkDevices,
                &QToolButton::clicked,
                this,
                &ClassBoardActionFrame::signal_checkDevices);
        addToRow(layout, checkDevices);
    }

    m_activeHelpButton = createHelpButton(QStringLiteral("helpButton"));
    if (m_activeHelpButton)
        addToRow(layout, m_activeHelpButton);

    m_screenshotButton = createActionButton(QStringLiteral("screenshot"),
                                            QStringLiteral("takeScreenSnapshot"),
                                            QStringLiteral("headerbar/icon_lu_screenshot"),
                                            QStringLiteral("headerbar/icon_lu_screenshot_hover"),
                                            QStringLiteral("headerbar/icon_lu_screenshot_press"));
    connect(m_screenshotButton,
            &QToolButton::clicked,
            this,
            &LuClassBoardActionFrame::slot_screenshot);
    addToRow(layout, m_screenshotButton);

    QLabel *trailing = createSeparatorLabel();
    trailing->setFixedHeight(16);
    addToRow(layout, trailing);
}

void LuClassBoardActionFrame::addNetworkGroup(QHBoxLayout *layout)
{
    const bool largeClass = appMode() == AppModeLargeClass;
    const bool assistantOfSmallRoom
            = currentUserIs(&User::isAssistant) && appMode() != AppModeIBL && !largeClass;

    m_networkButton = createActionButton(QStringLiteral("networkStatusButton"),
                                         QString(),
                                         QStringLiteral("headerbar/wifi_good"),
                                         QStringLiteral("headerbar/wifi_good"),
                                         QStringLiteral("headerbar/wifi_good"));
    m_networkButton->setAttribute(Qt::WA_Hover);
    m_networkButton->installEventFilter(this);
    connect(m_networkButton,
            &QToolButton::clicked,
            this,
            &LuClassBoardActionFrame::showNetworkQualityPopView);
    addToRow(layout, m_networkButton, 5);

    m_qualityLabel = new QLabel(this);
    m_qualityLabel->setObjectName(QStringLiteral("qualityLabel"));
    m_qualityLabel->setFixedSize(45, 20);
    addToRow(layout, m_qualityLabel);

    const bool teacher = currentUserIs(&User::isTeacher);
    const bool student = currentUserIs(&User::isStudent);
    const bool withLineButton
            = (teacher && !largeClass) || (student && largeClass) || (!teacher && !student);
    if (withLineButton) {
        m_lineButton = createActionButton(QStringLiteral("line_status_button"),
                                          QStringLiteral("streamServiceItem"),
                                          QStringLiteral("icon_line_status"),
                                          QStringLiteral("icon_line_status_hover"),
                                          QStringLiteral("headerbar/icon_line_status_press"));
        connect(m_lineButton,
                &QToolButton::clicked,
                this,
                &ClassBoardActionFrame::showNetworkPopView);
        addToRow(layout, m_lineButton);
    }

    if (assistantOfSmallRoom) {
        setNetworkGroupVisible(true);
        return;
    }
    setNetworkGroupVisible(streamSessionEnabledAfterJoin());
    refreshQualityFromEngine();
}

void LuClassBoardActionFrame::setupInactiveCommonAction(QHBoxLayout *layout)
{
    const ClassEntry *entry = currentClass();
    if (!entry || entry->lessonType != kLessonTypeExperience) {
        m_playbackButton = new QPushButton(text(QStringLiteral("playback_change_button_name")));
        m_playbackButton->setObjectName(QStringLiteral("playbackChangeChannelButton"));
        m_playbackButton->setFocusPolicy(Qt::NoFocus);
        m_playbackButton->setFixedSize(110, 26);
        m_playbackButton->setStyleSheet(QStringLiteral(
                "QPushButton{border:1px solid #dadada;border-radius:8px;background-color:white;"
                "font-family:\"\u5fae\u8f6f\u96c5\u9ed1\";font-size:12px;color:#5fa2ee;}"
                "QPushButton:hover{background-color:white;color:#84beff;"
                "border:1px solid #84beff;}"));
        m_playbackButton->hide();
        connect(m_playbackButton,
                &QPushButton::clicked,
                this,
                &LuClassBoardActionFrame::playbackChangeChannel);
        addToRow(layout, m_playbackButton);
    }

    m_inactiveHelpButton = createHelpButton(QStringLiteral("helpButtonInactive"));
    if (m_inactiveHelpButton)
        addToRow(layout, m_inactiveHelpButton);

    QLabel *separator = createSeparatorLabel();
    separator->setFixedHeight(16);
    addToRow(layout, separator);
}

void LuClassBoardActionFrame::setNetworkGroupVisible(bool visible)
{
    setVisibleIfAny(m_networkButton, visible);
    setVisibleIfAny(m_qualityLabel, visible);
    setVisibleIfAny(m_lineButton, visible);
}

void LuClassBoardActionFrame::setVolumButtonState(bool highlight)
{
    auto *button = findChild<QToolButton *>(QStringLiteral("volumeButton"));
    if (!button)
        return;
    button->setStyleSheet(volumeButtonSheet(m_volumeSilence || m_speakerMuted, highlight));
}

void LuClassBoardActionFrame::updateHelpButtonStatus()
{
    if (m_activeHelpButton && currentClass())
        m_activeHelpButton->setEnabled(true);
}

// The class's course.

void LuClassBoardActionFrame::classStarted(const ClassEntry *entry)
{
    ClassBoardActionFrame::classStarted(entry);
    if (!entry || entry->lessonType != kLessonTypeExperience)
        setNetworkGroupVisible(true);
}

void LuClassBoardActionFrame::classEnd(const ClassEntry *entry)
{
    ClassBoardActionFrame::classEnd(entry);
    if (!m_playbackButton)
        return;
    if (entry && entry->lessonType == kLessonTypeExperience)
        m_playbackButton->hide();
    else
        m_playbackButton->setVisible(playbackLinesToOffer(entry));
}

void LuClassBoardActionFrame::classStatusUpdated(const ClassEntry *entry)
{
    ClassBoardActionFrame::classStatusUpdated(entry);
    const int status = entry ? entry->status : 0;
    setNetworkGroupVisible(streamSessionEnabledAfterJoin() || status == kClassOngoing);
    setVisibleIfAny(m_refreshButton, status == kClassWaiting || status == kClassOngoing);
    setVisibleIfAny(m_playbackButton, playbackLinesToOffer(entry));
    if (entry && entry->lessonType == kLessonTypeExperience)
        setNetworkGroupVisible(false);
    const ClassEntry *current = currentClass();
    const bool noHelp
            = (entry && entry->lessonType == kLessonTypeCode) || (current && current->sameCity);
    if (noHelp) {
        setVisibleIfAny(m_activeHelpButton, false);
        setVisibleIfAny(m_inactiveHelpButton, false);
    }
}

void LuClassBoardActionFrame::teacherJoin()
{
    if (appMode() != AppModeLargeClass)
        return;
    const ClassEntry *entry = currentClass();
    const bool ongoing = entry && entry->status == kClassOngoing;
    if (m_networkButton && m_qualityLabel && ongoing) {
        const bool teacher = currentUserIs(&User::isTeacher);
        m_networkButton->setVisible(teacher);
        m_qualityLabel->setVisible(teacher);
        if (teacher)
            refreshQualityFromEngine();
    }
    if (ongoing)
        setVisibleIfAny(m_lineButton, true);
}

void LuClassBoardActionFrame::teacherLeft()
{
    if (appMode() == AppModeLargeClass)
        setNetworkGroupVisible(false);
}

// Voice watch and refresh.

void LuClassBoardActionFrame::toggleVoiceWatchStatus()
{
    m_voiceWatchEnabled = !m_voiceWatchEnabled;
    qCInfo(lcActionFrame).noquote()
            << QStringLiteral("LuClassBoardActionFrame::toggleVoiceWatchStatus,bVoiceWatchEnabled:")
                       + (m_voiceWatchEnabled ? QLatin1String("true") : QLatin1String("false"));
    if (m_voiceWatchButton) {
        m_voiceWatchButton->setText(text(m_voiceWatchEnabled ? QStringLiteral("voiceWatchClose")
                                                             : QStringLiteral("voiceWatchOpen")));
    }
    emit signal_voiceWatchStatus(m_voiceWatchEnabled);
}

void LuClassBoardActionFrame::refreshClassroom()
{
    qCInfo(lcActionFrame) << "LuClassBoardActionFrame::refreshClassroom";
    if (!popInquiryDlg(text(QStringLiteral("refreshClassroomPrompt")),
                       QString(),
                       roomaccess::mainWindow()))
        return;
    roomaccess::maskScreen(true, text(QStringLiteral("refreshingClassroomHint")));
    emit NotificationCenter::instance()->signal_refreshClassroom();
    ReportCommonLog::keyInfo(ReportModule::common,
                             ReportKeyInfoCode::classroomRefreshed,
                             QStringLiteral("refreshroom"));
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Refresh_Click"));
}

VolumePopupView *LuClassBoardActionFrame::createVolumePopupView()
{
    auto *popup = new LuVolumePopupView(this);
    popup->setup();
    return popup;
}
