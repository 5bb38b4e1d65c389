#include "teachertimerdialog.h"

#include "adapter/imsession/timersession.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/templatefill.h"
#include "view/common/uisettings.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(const char *textKey, QWidget *parent)
{
    auto *button = new QPushButton(
            UISettings::soleInstance()->getString(QString::fromLatin1(textKey)), parent);
    button->setObjectName(QString::fromLatin1(textKey));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

bool largeClass()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->appMode == AppModeLargeClass;
}

// Commands go to the whole room.
TimerSession *session()
{
    return TimerSession::instance();
}

} // namespace

TeacherTimerDialog::TeacherTimerDialog(QWidget *parent)
    : TimerDialog(parent)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{}

QString TeacherTimerDialog::recordKey()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass || !context->currentUser)
        return QString();
    return QStringLiteral("timer_%1_%2_%3")
            .arg(context->currentClass->getClassId(),
                 QString::number(context->currentClass->institutionId),
                 context->currentUser->id);
}

void TeacherTimerDialog::setupView()
{
    setFrameSize(320, 210);
    setHasCloseButton(true);
    TimerDialog::setupView();
    timerChanged();
}

void TeacherTimerDialog::setSelfDefineLayout(QFrame *content)
{
    TimerDialog::setSelfDefineLayout(content);
    auto *layout = static_cast<QVBoxLayout *>(content->layout());

    auto *duration = new QHBoxLayout;
    m_minutes = new QSpinBox(content);
    m_minutes->setObjectName(QStringLiteral("timerMinutes"));
    m_minutes->setRange(0, 59);
    m_secondsBox = new QSpinBox(content);
    m_secondsBox->setObjectName(QStringLiteral("timerSeconds"));
    m_secondsBox->setRange(0, 59);
    duration->addStretch();
    duration->addWidget(m_minutes);
    duration->addWidget(new QLabel(QStringLiteral(":"), content));
    duration->addWidget(m_secondsBox);
    duration->addStretch();
    layout->addLayout(duration);
    const auto chosen = [this] {
        if (getTimerState() == State_Stopped)
            setTimerSeconds(chosenSeconds());
    };
    connect(m_minutes, qOverload<int>(&QSpinBox::valueChanged), this, chosen);
    connect(m_secondsBox, qOverload<int>(&QSpinBox::valueChanged), this, chosen);

    auto *buttons = new QHBoxLayout;
    m_startButton = makeButton("timerStartButton", content);
    m_pauseButton = makeButton("timerPauseButton", content);
    m_continueButton = makeButton("timerContinueButton", content);
    m_resetButton = makeButton("timerResetButton", content);
    m_restartButton = makeButton("timerRestartButton", content);
    for (QPushButton *button :
         {m_startButton, m_pauseButton, m_continueButton, m_resetButton, m_restartButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(m_startButton, &QPushButton::clicked, this, &TeacherTimerDialog::start);
    connect(m_pauseButton, &QPushButton::clicked, this, &TeacherTimerDialog::pause);
    connect(m_continueButton, &QPushButton::clicked, this, &TeacherTimerDialog::resume);
    connect(m_resetButton, &QPushButton::clicked, this, &TeacherTimerDialog::reset);
    connect(m_restartButton, &QPushButton::clicked, this, &TeacherTimerDialog::restart);

    m_minutes->setValue(getTimerSeconds() / 60);
    m_secondsBox->setValue(getTimerSeconds() % 60);
}

int TeacherTimerDialog::chosenSeconds() const
{
    return m_minutes->value() * 60 + m_secondsBox->value();
}

// --- The buttons: each changes the window, then tells the room ---

void TeacherTimerDialog::start()
{
    if (getTimerState() != State_Stopped)
        return;
    m_chosenSeconds = getTimerSeconds();
    if (!runTimer())
        return;
    if (session())
        session()->startTimer(getTimerIndex(), getTimerSeconds(), QString());
}

void TeacherTimerDialog::pause()
{
    if (getTimerState() != State_Running)
        return;
    pauseTimer();
    if (session())
        session()->pauseTimer(getTimerIndex(), QString());
}

void TeacherTimerDialog::resume()
{
    if (getTimerState() != State_Paused || !runTimer())
        return;
    if (session())
        session()->continueTimer(getTimerIndex(), QString());
}

void TeacherTimerDialog::reset()
{
    resetTimer();
    if (session())
        session()->resetTimer(getTimerIndex(), QString());
}

void TeacherTimerDialog::restart()
{
    stopTimer();
    setTimerSeconds(m_chosenSeconds);
    if (session())
        session()->restartTimer(getTimerIndex(), QString());
}

// --- The window's own steps: record and buttons ---

bool TeacherTimerDialog::runTimer()
{
    if (!TimerDialog::runTimer())
        return false;
    if (largeClass())
        m_periodicSync.start(m_periodicSyncMs, this);
    saveRecord();
    return true;
}

void TeacherTimerDialog::pauseTimer()
{
    TimerDialog::pauseTimer();
    m_periodicSync.stop();
    saveRecord();
}

void TeacherTimerDialog::stopTimer()
{
    TimerDialog::stopTimer();
    m_periodicSync.stop();
    clearRecord();
}

void TeacherTimerDialog::resetTimer()
{
    TimerDialog::resetTimer();
    m_periodicSync.stop();
    clearRecord();
    if (m_minutes) {
        const QSignalBlocker minutes(m_minutes);
        const QSignalBlocker seconds(m_secondsBox);
        m_minutes->setValue(getTimerSeconds() / 60);
        m_secondsBox->setValue(getTimerSeconds() % 60);
    }
}

void TeacherTimerDialog::timeUp()
{
    timerChanged();
}

void TeacherTimerDialog::timerChanged()
{
    if (!m_startButton)
        return;
    const int state = getTimerState();
    const bool stopped = state == State_Stopped;
    m_minutes->setEnabled(stopped);
    m_secondsBox->setEnabled(stopped);
    m_startButton->setVisible(stopped && !isTimeUp());
    m_pauseButton->setVisible(state == State_Running);
    m_continueButton->setVisible(state == State_Paused);
    m_resetButton->setVisible(!stopped);
    m_restartButton->setVisible(stopped && isTimeUp());
}

void TeacherTimerDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_periodicSync.timerId()) {
        emit signal_peridNotify();
        return;
    }
    TimerDialog::timerEvent(event);
}

void TeacherTimerDialog::closeEvent(QCloseEvent *event)
{
    TimerDialog::closeEvent(event);
    if (!event->isAccepted() || m_closeSent)
        return;
    m_closeSent = true;
    stopTimer();
    if (session())
        session()->closeTimer(getTimerIndex(), QString());
}

// --- The saved record ---

void TeacherTimerDialog::saveRecord()
{
    writeRecord(ns_utils::fillTemplate(uR"({"index":"%1","seconds":%2,"starttime":%3,"state":%4})",
                                       {QString::number(getTimerIndex()),
                                        QString::number(getTimerSeconds()),
                                        QString::number(m_clock()),
                                        QString::number(getTimerState())}));
}

void TeacherTimerDialog::clearRecord()
{
    writeRecord(QString());
}

void TeacherTimerDialog::writeRecord(const QString &value)
{
    ClientContext *context = ClientContext::clientContext;
    const QString key = recordKey();
    if (!context || key.isEmpty() || context->localData.value(key) == value)
        return;
    context->localData.insert(key, value);
    context->saveLocalData();
}
