#include "view/setup/speakertestview.h"

#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "view/common/uisettings.h"
#include "view/setup/qsetupcombobox.h"
#include "view/setup/videohelp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimerEvent>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSpeakerTestView, "classdesk.view.setup.speaker")

namespace {

const QString kNoSpeakerId = QStringLiteral("speakerId_none");
const int kAnimationIntervalMs = 200;
int g_volumeSyncIntervalMs = 500;
// The play button's animation frame, one for the whole program.
int g_playFrame = 0;

QString speakerTestViewText(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

QString currentSpeaker()
{
    const DeviceController *devices = QDeviceTestBase::deviceController();
    return devices ? devices->currentSpeakerId() : QString();
}

QString testSoundFile()
{
    const DeviceController *devices = QDeviceTestBase::deviceController();
    return devices ? devices->getSpeakerTestAudioFile() : QString();
}

} // namespace

SpeakerTestView::SpeakerTestView(QWidget *parent)
    : QDeviceTestBase(parent)
{
    qCInfo(lcSpeakerTestView) << "SpeakerTestView::SpeakerTestView";
    setObjectName(QStringLiteral("speakerTestView"));
}

SpeakerTestView::~SpeakerTestView() = default;

void SpeakerTestView::setVolumeSyncIntervalMs(int ms)
{
    g_volumeSyncIntervalMs = ms;
}

void SpeakerTestView::initUI()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *titleRow = new QFrame(this);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(6);
    auto *title = new QLabel(speakerTestViewText("setup_speaker_title"), titleRow);
    title->setObjectName(QStringLiteral("setup_speaker_title"));
    titleLayout->addWidget(title);
    titleLayout->addWidget(
            VideoHelp::createPageIcon(titleRow,
                                      QStringLiteral("speaker"),
                                      speakerTestViewText("setup_speakerExceptionEffectHint"),
                                      true,
                                      true,
                                      true));
    m_spacerLabel = new QLabel(titleRow);
    m_spacerLabel->setFixedWidth(16);
    titleLayout->addWidget(m_spacerLabel);
    m_hintLabel = new QLabel(speakerTestViewText("setup_speaker_title_error"), titleRow);
    m_hintLabel->setObjectName(QStringLiteral("speakertitleerror"));
    titleLayout->addWidget(m_hintLabel);
    titleLayout->addStretch();
    layout->addWidget(titleRow);

    layout->addSpacing(22);
    auto *listRow = new QFrame(this);
    listRow->setObjectName(QStringLiteral("devicelistWidget"));
    auto *listLayout = new QHBoxLayout(listRow);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_deviceList = new qSetupCombobox(listRow);
    listLayout->addWidget(m_deviceList);
    listLayout->addStretch();
    initCombox();
    layout->addWidget(listRow);

    layout->addSpacing(22);
    m_volumeRow = new QFrame(this);
    auto *volumeLayout = new QHBoxLayout(m_volumeRow);
    volumeLayout->setContentsMargins(0, 0, 0, 0);
    volumeLayout->setSpacing(0);
    auto *volumeTitle = new QLabel(speakerTestViewText("setup_speaker_state"), m_volumeRow);
    volumeTitle->setObjectName(QStringLiteral("volumeTitle"));
    volumeLayout->addWidget(volumeTitle);
    volumeLayout->addSpacing(10);
    m_volumeSlider = new QSlider(Qt::Horizontal, m_volumeRow);
    m_volumeSlider->setObjectName(QStringLiteral("SetupPlayerSlider"));
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setFixedWidth(147);
    volumeLayout->addWidget(m_volumeSlider);
    volumeLayout->addSpacing(20);
    m_playButton = new QPushButton(speakerTestViewText("setup_speakerplay_start"), m_volumeRow);
    m_playButton->setObjectName(QStringLiteral("speakerPlaybtn"));
    m_playButton->setProperty("setup", QStringLiteral("0"));
    connect(m_playButton, &QPushButton::released, this, &SpeakerTestView::slot_speakerClick);
    volumeLayout->addWidget(m_playButton);
    volumeLayout->addStretch();
    layout->addWidget(m_volumeRow);

    StreamContextSignal *engineSignals = StreamContext::signalObject();
    connect(engineSignals,
            &StreamContextSignal::signal_speakerMuteChanged,
            this,
            &SpeakerTestView::onSpeakerMuteChanged);
    connect(engineSignals,
            &StreamContextSignal::signal_applicationMuteChanged,
            this,
            &SpeakerTestView::onApplicationMuteChanged);
}

void SpeakerTestView::initData()
{
    m_playing = false;
    {
        // Showing the volume is no change of it.
        const QSignalBlocker blocker(m_volumeSlider);
        m_volumeSlider->setValue(StreamContext::getSystemVolume());
    }
    killTimers();
    m_volumeSyncTimerId = startTimer(g_volumeSyncIntervalMs, Qt::CoarseTimer);
    connect(m_volumeSlider,
            &QSlider::valueChanged,
            this,
            &SpeakerTestView::slot_speakerVolumeChanged,
            Qt::UniqueConnection);

    const DeviceController *devices = deviceController();
    QStringList ids = devices ? devices->getSpeakerIds() : QStringList();
    QStringList names = devices ? devices->getSpeakerNames(ids) : QStringList();
    if (ids.isEmpty()) {
        ids = QStringList{kNoSpeakerId};
        names = QStringList{speakerTestViewText("setup_speakerNoFindHint")};
        m_playButton->hide();
        m_volumeRow->hide();
    }
    {
        const QSignalBlocker blocker(m_deviceList);
        updateSelectOptions(ids, names);
        setSelectOption(currentSpeaker());
    }

    m_hintLabel->hide();
    if (StreamContext::supportSpeakerPlayTest())
        m_spacerLabel->hide();
    else
        m_playButton->hide();
}

void SpeakerTestView::slot_speakerClick()
{
    if (m_playing)
        stopSound();
    else
        startSound();
}

void SpeakerTestView::playOnCurrentSpeaker(bool makeEngineSpeaker)
{
    const QString speaker = currentSpeaker();
    if (makeEngineSpeaker) {
        StreamContext::setCurrentSpeaker(speaker);
        StreamContext::setRtmpCurrentSpeaker(speaker);
    }
    StreamContext::testSpeaker(speaker, testSoundFile());
}

void SpeakerTestView::startSound()
{
    m_playing = true;
    m_hintLabel->show();
    m_playButton->setText(speakerTestViewText("setup_speakerplay_stop"));
    if (m_animationTimerId > 0)
        killTimer(m_animationTimerId);
    m_animationTimerId = startTimer(kAnimationIntervalMs, Qt::CoarseTimer);
    playOnCurrentSpeaker(true);
}

void SpeakerTestView::stopSound()
{
    m_hintLabel->hide();
    m_playButton->setText(speakerTestViewText("setup_speakerplay_start"));
    if (m_animationTimerId > 0)
        killTimer(m_animationTimerId);
    m_animationTimerId = 0;
    m_playing = false;
    setPlayFrame(0);
    StreamContext::stopDeviceTest();
}

void SpeakerTestView::setPlayFrame(int frame)
{
    m_playButton->setProperty("setup", QString::number(frame));
    // Property selectors are matched when the style is applied.
    m_playButton->style()->unpolish(m_playButton);
    m_playButton->style()->polish(m_playButton);
}

void SpeakerTestView::runTest()
{
    if (m_playing)
        playOnCurrentSpeaker(false);
}

void SpeakerTestView::slot_speakerVolumeChanged(int volume)
{
    StreamContext::setSystemVolume(volume);
    if (ClientContext::clientContext)
        ClientContext::clientContext->localData.insert(QStringLiteral("systemVolume"),
                                                       QString::number(volume));
}

void SpeakerTestView::syncVolume()
{
    if (!StreamContext::streamContext || !StreamContext::syncSpeakerVolumeWithSystem()) {
        killTimer(m_volumeSyncTimerId);
        m_volumeSyncTimerId = 0;
        return;
    }
    const int volume = StreamContext::getSystemVolume();
    if (volume == m_volumeSlider->value())
        return;
    const QSignalBlocker blocker(m_volumeSlider);
    m_volumeSlider->setValue(volume);
}

void SpeakerTestView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_volumeSyncTimerId) {
        syncVolume();
    } else if (event->timerId() == m_animationTimerId) {
        g_playFrame = g_playFrame > 2 ? 1 : g_playFrame + 1;
        setPlayFrame(g_playFrame);
    } else {
        QDeviceTestBase::timerEvent(event);
    }
}

void SpeakerTestView::onSpeakerMuteChanged(bool muted)
{
    if (muted)
        StreamContext::setSpeakerMute(false);
}

void SpeakerTestView::onApplicationMuteChanged(bool muted)
{
    if (muted)
        StreamContext::setApplicationMute(false);
}

void SpeakerTestView::slot_deviceSelectChanged(QString deviceId)
{
    DeviceController *devices = deviceController();
    if (!devices || deviceId == devices->currentSpeakerId())
        return;
    devices->updateCurrentSpeaker(deviceId);
    devices->unmuteCurrentSpeaker();
    // In the media room the class's sound plays there already.
    if (devices->isInStreamRoom() || !m_playing)
        return;
    playOnCurrentSpeaker(true);
}

void SpeakerTestView::onDeviceStateChanged(StreamDeviceType deviceType,
                                           const QString &deviceId,
                                           StreamDeviceWorkingState state)
{
    qCInfo(lcSpeakerTestView) << "onDeviceStateChanged" << deviceType << deviceId << state;
    if (!concernsPage(StreamDeviceType_Speaker, deviceType, state))
        return;
    const QString before = getSelectOption();
    if (refillsList(state))
        initData();
    QString choice;
    if (!changedChoice(before, kNoSpeakerId, choice))
        return;
    DeviceController *devices = deviceController();
    if (!devices || choice == devices->currentSpeakerId())
        return;
    devices->updateCurrentSpeaker(choice);
    devices->unmuteCurrentSpeaker();
    runTest();
}

void SpeakerTestView::showEvent(QShowEvent *event)
{
    QDeviceTestBase::showEvent(event);
    initData();
}

void SpeakerTestView::killTimers()
{
    if (m_volumeSyncTimerId > 0)
        killTimer(m_volumeSyncTimerId);
    if (m_animationTimerId > 0)
        killTimer(m_animationTimerId);
    m_volumeSyncTimerId = 0;
    m_animationTimerId = 0;
}

void SpeakerTestView::hideEvent(QHideEvent *event)
{
    stopSound();
    killTimers();
    QDeviceTestBase::hideEvent(event);
}
