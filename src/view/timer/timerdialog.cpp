#include "timerdialog.h"

#include "utils/standardpath/standardpath.h"

#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QTimerEvent>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcTimerDialog, "classdesk.timer")

namespace {

const char kDigitsStyle[] = "QLabel {color: %1; font-size: 40px; font-weight: bold;}";
const char kNormalColour[] = "#333333";
const char kTimeUpColour[] = "#f0413b";

} // namespace

TimerDialog::TimerDialog(QWidget *parent)
    : BaseDragFrame(parent)
{
    // A window of its own from the start: the window level of a screen
    // share applies to it, never to the main window.
    SetTrackVisible(true, false);
}

TimerDialog::~TimerDialog() = default;

void TimerDialog::setTimerIndex(int index)
{
    if (index < 1)
        return;
    m_index = index;
}

void TimerDialog::setTimerSeconds(int seconds)
{
    m_seconds = qBound(0, seconds, maxSeconds);
    if (m_seconds > 0)
        m_timeUp = false;
    showTime();
    timerChanged();
}

QString TimerDialog::shownTime() const
{
    return QStringLiteral("%1:%2")
            .arg(m_seconds / 60, 2, 10, QLatin1Char('0'))
            .arg(m_seconds % 60, 2, 10, QLatin1Char('0'));
}

bool TimerDialog::runTimer()
{
    if (m_seconds <= 0)
        return false;
    m_tick.start(m_tickIntervalMs, this);
    setState(State_Running);
    return true;
}

void TimerDialog::pauseTimer()
{
    m_tick.stop();
    setState(State_Paused);
}

void TimerDialog::stopTimer()
{
    m_tick.stop();
    setState(State_Stopped);
}

void TimerDialog::resetTimer()
{
    m_tick.stop();
    m_timeUp = false;
    m_seconds = resetSeconds;
    showTime();
    setState(State_Stopped);
}

void TimerDialog::setState(State state)
{
    m_state = state;
    timerChanged();
}

void TimerDialog::setupView()
{
    BaseDragFrame::setupView();
    showTime();
}

void TimerDialog::setSelfDefineLayout(QFrame *content)
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 28, 16, 12);
    m_timeLabel = new QLabel(content);
    m_timeLabel->setObjectName(QStringLiteral("timerDigits"));
    m_timeLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_timeLabel, 1);
}

void TimerDialog::showTime()
{
    if (!m_timeLabel)
        return;
    m_timeLabel->setText(shownTime());
    m_timeLabel->setStyleSheet(
            QString::fromLatin1(kDigitsStyle)
                    .arg(QLatin1String(m_timeUp ? kTimeUpColour : kNormalColour)));
}

void TimerDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_tick.timerId()) {
        BaseDragFrame::timerEvent(event);
        return;
    }
    m_seconds = qMax(0, m_seconds - 1);
    if (m_seconds > 0) {
        showTime();
        timerChanged();
        return;
    }
    m_timeUp = true;
    showTime();
    stopTimer();
    playEndSound();
    timeUp();
}

void TimerDialog::playEndSound()
{
    const QString path = StandardPath::getResourcePath() + QStringLiteral("/timer_end.mp3");
    if (!QFileInfo::exists(path)) {
        qCWarning(lcTimerDialog).noquote() << "TimerDialog: no end sound at" << path;
        return;
    }
    if (!m_endSound) {
        m_endSound = new QMediaPlayer(this);
        m_endSound->setMedia(QUrl::fromLocalFile(path));
    }
    m_endSound->stop();
    m_endSound->play();
}
