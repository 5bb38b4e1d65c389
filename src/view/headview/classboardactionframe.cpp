#include "classboardactionframe.h"

#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/contextcontrollers.h"
#include "controller/devicecontroller.h"
#include "headviewcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/popup/networkpopupview.h"
#include "view/popup/networkqualitypopupview.h"
#include "view/popup/volumepopupview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcActionFrame, "classdesk.view.actionframe")

namespace {

const QString kSystemVolumeKey = QStringLiteral("systemVolume");
const QString kAudioVolumeKey = QStringLiteral("audioVolume");
constexpr int kDefaultSystemVolume = 40;
constexpr int kDefaultAudioVolume = 80;

void closePopup(QWidget *popup)
{
    if (popup)
        popup->close();
}

} // namespace

ClassBoardActionFrame::ClassBoardActionFrame(QWidget *parent)
    : QFrame(parent)
{}

void ClassBoardActionFrame::setup()
{
    setObjectName(QStringLiteral("actionFrame"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_rowLayout = new QHBoxLayout(this);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);

    setupCommonAction(
            qobject_cast<QHBoxLayout *>(addRow(QStringLiteral("actionActiveFrame"))->layout()));
    setupInactiveCommonAction(
            qobject_cast<QHBoxLayout *>(addRow(QStringLiteral("actionInactiveFrame"))->layout()));

    if (DeviceController *devices = appcontext::deviceController()) {
        connect(devices,
                &DeviceController::signal_speakerMuteChanged,
                this,
                &ClassBoardActionFrame::onSpeakerMuteChanged);
    }
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_speakerVolumeChanged,
            this,
            &ClassBoardActionFrame::onSpeakerVolumeChanged);
}

QFrame *ClassBoardActionFrame::addRow(const QString &objectName)
{
    auto *row = new QFrame(this);
    row->setObjectName(objectName);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_rowLayout->addWidget(row);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    row->hide();
    return row;
}

void ClassBoardActionFrame::reset()
{
    for (const char *name : {"actionActiveFrame", "actionInactiveFrame"}) {
        if (QWidget *row = findChild<QWidget *>(QLatin1String(name)))
            row->hide();
    }
    closePopup(m_networkPopup);
    closePopup(m_volumePopup);
    closePopup(m_qualityPopup);
}

void ClassBoardActionFrame::showActionFrame(bool active)
{
    auto *activeRow = findChild<QWidget *>(QStringLiteral("actionActiveFrame"));
    auto *inactiveRow = findChild<QWidget *>(QStringLiteral("actionInactiveFrame"));
    if (!activeRow || !inactiveRow)
        return;
    if (active) {
        inactiveRow->hide();
        activeRow->show();
    } else {
        activeRow->hide();
        inactiveRow->show();
    }
    if (m_rowLayout)
        m_rowLayout->update();
}

void ClassBoardActionFrame::classStatusUpdated(const ClassEntry *entry)
{
    const bool over = entry && (entry->status == 3 || entry->status == 4);
    showActionFrame(!over);
}

void ClassBoardActionFrame::classStarted(const ClassEntry *)
{
    showActionFrame(true);
}

void ClassBoardActionFrame::classEnd(const ClassEntry *)
{
    showActionFrame(false);
}

QToolButton *ClassBoardActionFrame::createActionButton(const QString &objectName,
                                                       const QString &tooltipKey,
                                                       const QString &,
                                                       const QString &,
                                                       const QString &)
{
    auto *button = new QToolButton();
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setToolTip(UISettings::soleInstance()->getString(tooltipKey));
    button->setStyleSheet(QStringLiteral("QToolTip{background-color:black;color:white;}"));
    return button;
}

QLabel *ClassBoardActionFrame::createSeparatorLabel()
{
    auto *separator = new QLabel();
    separator->setFixedSize(1, 30);
    separator->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,0.1);"));
    return separator;
}

void ClassBoardActionFrame::updateButtonStyle(QToolButton *button,
                                              const QString &image,
                                              const QString &hoverImage)
{
    if (!button)
        return;
    const int width = button->width() > 0 && button->height() > 0 ? button->width() : 20;
    const int height = button->width() > 0 && button->height() > 0 ? button->height() : 20;
    button->setStyleSheet(
            QStringLiteral("QToolButton {background-color: transparent;border: none;width: %1px; "
                           "height:%2px;image: url(':/icon/images/%3'); }QToolButton:hover { "
                           "image: url(':/icon/images/%4');}QToolTip{background-color:white;"
                           "color:black;}")
                    .arg(QString::number(width), QString::number(height), image, hoverImage));
}

NetworkPopupView *ClassBoardActionFrame::networkPopup() const
{
    return m_networkPopup;
}

VolumePopupView *ClassBoardActionFrame::volumePopup() const
{
    return m_volumePopup;
}

NetworkQualityPopupView *ClassBoardActionFrame::qualityPopup() const
{
    return m_qualityPopup;
}

// Volume.

bool ClassBoardActionFrame::systemVolumeMode()
{
    return StreamContext::supportSystemVolume();
}

bool ClassBoardActionFrame::volumePopupOpen() const
{
    // Pop-ups delete themselves when they close.
    return !m_volumePopup.isNull();
}

int ClassBoardActionFrame::getInitAudioVolume() const
{
    const ClientContext *context = ClientContext::clientContext;
    const bool system = systemVolumeMode();
    const QString stored
            = context ? context->getLocalData(system ? kSystemVolumeKey : kAudioVolumeKey)
                      : QString();
    if (stored.isEmpty())
        return system ? kDefaultSystemVolume : kDefaultAudioVolume;
    return stored.toInt();
}

void ClassBoardActionFrame::showVolumePopupView()
{
    qCInfo(lcActionFrame) << "speaker:ClassBoardActionFrame::showVolumePopupView";
    VolumePopupView *popup = createVolumePopupView();
    if (!popup)
        return;
    popup->setInitValue(m_currentVolume);
    connect(popup,
            &VolumePopupView::signal_volumeChanged,
            this,
            &ClassBoardActionFrame::adjustVolume);
    connect(popup, &VolumePopupView::signal_hide, this, &ClassBoardActionFrame::volumeSliderHide);
    m_volumePopup = popup;
    setVolumButtonState(true);
    popup->show(findChild<QWidget *>(QStringLiteral("volumeButton")));
}

void ClassBoardActionFrame::adjustVolume(int volume)
{
    qCInfo(lcActionFrame).noquote()
            << QStringLiteral("ClassBoardActionFrame::adjustVolume: %1").arg(volume);
    if (systemVolumeMode()) {
        // The button's look follows the speaker signals this causes.
        StreamContext::setSystemVolume(volume);
        DeviceController *devices = appcontext::deviceController();
        if (!devices)
            return;
        if (volume > 0 && m_speakerMuted)
            devices->unmuteCurrentSpeaker();
        else if (volume == 0 && !m_speakerMuted)
            devices->muteCurrentSpeaker();
        return;
    }
    if (StreamContext::streamContext) {
        StreamContext::setAudioVolume(volume);
        StreamContext::setRtmpAudioVolume(volume);
    }
    if (volume == 0)
        m_volumeSilence = true;
    else if (m_currentVolume == 0)
        m_volumeSilence = false;
    setVolumButtonState(true);
    m_currentVolume = volume;
}

void ClassBoardActionFrame::volumeSliderHide()
{
    setVolumButtonState(false);
}

void ClassBoardActionFrame::onSpeakerMuteChanged(bool muted)
{
    if (muted == m_speakerMuted)
        return;
    m_speakerMuted = muted;
    setVolumButtonState(volumePopupOpen());
}

void ClassBoardActionFrame::onSpeakerVolumeChanged(int volume)
{
    if (!systemVolumeMode())
        return;
    if (volume == 0 && m_speakerMuted) {
        m_volumeSilence = true;
        setVolumButtonState(volumePopupOpen());
    } else if (m_currentVolume == 0) {
        m_volumeSilence = false;
        setVolumButtonState(volumePopupOpen());
    }
    m_currentVolume = volume;
    if (ClientContext *context = ClientContext::clientContext)
        context->localData.insert(kSystemVolumeKey, QString::number(volume));
}

void ClassBoardActionFrame::setVolumButtonState(bool highlight)
{
    auto *button = findChild<QToolButton *>(QStringLiteral("volumeButton"));
    if (!button)
        return;
    const bool silent = m_volumeSilence || m_speakerMuted;
    QString key = silent ? QStringLiteral("volumeSlienceButton") : QStringLiteral("volumeButton");
    if (highlight)
        key += QLatin1String("Highlight");
    button->setStyleSheet(UISettings::soleInstance()->getBackground(key));
}

// Network details.

void ClassBoardActionFrame::showNetworkPopView()
{
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    if (!user)
        return;
    const bool largeClass = context->appMode == AppModeLargeClass;
    if (user->isStudent() && !largeClass)
        return;
    if (user->isTeacher() && context->currentClass && context->currentClass->sameCity)
        return;

    ClassController *controller = context->classController;
    QStringList entries;
    QString stream;
    const QString upQuality = QStringLiteral("upQuality");
    const QString downQuality = QStringLiteral("downQuality");
    const QString downBitrate = QStringLiteral("downBitrate");
    const QString lineSelector = QStringLiteral("changeStreamService");
    if (user->isTeacher()) {
        if (largeClass) {
            entries = QStringList{upQuality};
            stream = controller ? controller->getLargeClassCameraUrl() : QString();
        } else {
            entries = QStringList{upQuality, lineSelector};
            if (controller) {
                stream = controller->isScreenSharing() ? controller->getScreenPublishUrl()
                                                       : controller->getCameraPublishUrl();
            }
        }
    } else if (user->isStudent() || (user->isAssistant() && largeClass)) {
        const bool coHost = user->isStudent() && controller && controller->isLianMai();
        entries = coHost ? QStringList{downQuality}
                         : QStringList{downBitrate, downQuality, lineSelector};
        stream = controller ? controller->getLargeClassPlayUrl() : QString();
    } else if (user->isAssistant()) {
        entries = QStringList{lineSelector};
    }

    auto *popup = new NetworkPopupView(roomaccess::mainWindow());
    popup->setup(stream, entries);
    popup->show(findChild<QWidget *>(QStringLiteral("networkStatusButton")));
    m_networkPopup = popup;
}
