#include "timerdialog.h"

#include "timerspinbox.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/standardpath/standardpath.h"
#include "utils/templatefill.h"
#include "view/common/uisettings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcTimerDialog, "classdesk.timer")

namespace {

const char kSeparatorStyle[] = "QLabel{font-family:FZLTZHJW--GB1-0;font-size:46px;color:%1;"
                               "background-color:transparent;align:center;border:none;}";
const int kTimerDialogCloseButtonSize = 18;
const int kTimerDialogCloseButtonRightSpace = 14;

// The normal and the end colours of the digits and the separator.
constexpr int kNormal[] = {38, 38, 38, 255};
constexpr int kTimeUp[] = {247, 74, 74, 255};

QString rgba(int red, int green, int blue, int alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
            .arg(QString::number(red),
                 QString::number(green),
                 QString::number(blue),
                 QString::number(alpha));
}

TimerSpinBox *digitBox(QWidget *parent, int max, int value)
{
    auto *box = new TimerSpinBox(parent);
    box->setRange(0, max);
    box->setupView();
    box->setValue(value);
    return box;
}

} // namespace

TimerDialog::TimerDialog(QWidget *parent)
    : BaseDragFrame(parent)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    // A window of its own from the start: the window level of a screen
    // share applies to it, never to the main window.
    SetTrackVisible(true, false);
}

TimerDialog::~TimerDialog()
{
    if (m_timer && m_timer->isActive())
        m_timer->stop();
}

void TimerDialog::setupView()
{
    BaseDragFrame::setupView();
    // Its frame shows no title, but a screen reader names the window by it.
    setWindowTitle(uiText("timerCaption"));
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &TimerDialog::onTimeOut);
}

void TimerDialog::setSelfDefineLayout(QFrame *content)
{
    Q_UNUSED(content)
}

// --- The widgets the windows share ---

QHBoxLayout *TimerDialog::buildDigitsRow(QWidget *content)
{
    m_separatorLabel = new QLabel(QStringLiteral(":"), content);
    m_separatorLabel->setObjectName(QStringLiteral("timerSeparator"));
    m_separatorLabel->setAlignment(Qt::AlignCenter);
    m_separatorLabel->setFixedSize(20, 50);
    m_separatorLabel->setStyleSheet(
            QString::fromLatin1(kSeparatorStyle).arg(QLatin1String("#262626")));
    m_tenMinutesBox = digitBox(content, 5, 0);
    m_minutesBox = digitBox(content, 9, 5);
    m_tenSecondsBox = digitBox(content, 5, 0);
    m_secondsBox = digitBox(content, 9, 0);
    m_tenMinutesBox->setObjectName(QStringLiteral("timerTenMinutes"));
    m_minutesBox->setObjectName(QStringLiteral("timerMinutes"));
    m_tenSecondsBox->setObjectName(QStringLiteral("timerTenSeconds"));
    m_secondsBox->setObjectName(QStringLiteral("timerSeconds"));

    auto *separatorColumn = new QVBoxLayout;
    separatorColumn->setContentsMargins(0, 0, 0, 0);
    separatorColumn->setSpacing(0);
    separatorColumn->addSpacing(6);
    separatorColumn->addWidget(m_separatorLabel);
    separatorColumn->addStretch();

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(m_tenMinutesBox);
    row->addSpacing(5);
    row->addWidget(m_minutesBox);
    row->addLayout(separatorColumn);
    row->addWidget(m_tenSecondsBox);
    row->addSpacing(5);
    row->addWidget(m_secondsBox);
    row->addStretch();
    return row;
}

QLabel *TimerDialog::buildCaption(int width, int height, const QString &style)
{
    m_captionLabel = new QLabel(headerBar());
    m_captionLabel->setObjectName(QStringLiteral("timerCaption"));
    m_captionLabel->setFixedSize(width, height);
    m_captionLabel->setStyleSheet(style);
    return m_captionLabel;
}

void TimerDialog::styleHeader(const QString &style, int height)
{
    if (QFrame *header = headerBar()) {
        header->setStyleSheet(style);
        header->setFixedHeight(height);
    }
    // The frame's close button is drawn on a clear background already.
    if (QPushButton *close = closeButton())
        close->setFixedSize(kTimerDialogCloseButtonSize, kTimerDialogCloseButtonSize);
}

void TimerDialog::placeHeader(int closeY, const QPoint &captionPos)
{
    if (QPushButton *close = closeButton())
        close->move(width() - close->width() - kTimerDialogCloseButtonRightSpace, closeY);
    if (m_captionLabel)
        m_captionLabel->move(captionPos);
}

void TimerDialog::setDigitsEditable(bool editable)
{
    for (TimerSpinBox *box : {m_tenMinutesBox, m_minutesBox, m_tenSecondsBox, m_secondsBox}) {
        if (box)
            box->setEditable(editable);
    }
}

void TimerDialog::setDigitsColor(int red, int green, int blue, int alpha)
{
    for (TimerSpinBox *box : {m_tenMinutesBox, m_minutesBox, m_tenSecondsBox, m_secondsBox}) {
        if (box)
            box->setTextColor(red, green, blue, alpha);
    }
    setSeparatorLabelColor(red, green, blue, alpha);
}

void TimerDialog::setSeparatorLabelColor(int red, int green, int blue, int alpha)
{
    if (!m_separatorLabel)
        return;
    m_separatorLabel->setStyleSheet(
            QString::fromLatin1(kSeparatorStyle).arg(rgba(red, green, blue, alpha)));
    m_separatorLabel->update();
}

// --- The time shown ---

void TimerDialog::setTimerSeconds(int seconds)
{
    const int shown = qBound(0, seconds, maxSeconds);
    const std::pair<TimerSpinBox *, int> digits[] = {{m_tenMinutesBox, shown / 600},
                                                     {m_minutesBox, (shown / 60) % 10},
                                                     {m_tenSecondsBox, (shown % 60) / 10},
                                                     {m_secondsBox, shown % 10}};
    for (const auto &[box, digit] : digits) {
        if (box)
            box->setValue(digit);
    }
}

int TimerDialog::getTimerSeconds() const
{
    const auto digit = [](const TimerSpinBox *box) {
        return box ? box->getValue() : 0;
    };
    return (digit(m_tenMinutesBox) * 10 + digit(m_minutesBox)) * 60 + digit(m_tenSecondsBox) * 10
           + digit(m_secondsBox);
}

QString TimerDialog::shownTime() const
{
    const int seconds = getTimerSeconds();
    return QStringLiteral("%1:%2").arg(ns_utils::twoDigits(seconds / 60),
                                       ns_utils::twoDigits(seconds % 60));
}

void TimerDialog::setTimerIndex(int index)
{
    if (index > 0)
        m_index = index;
}

// --- The countdown ---

bool TimerDialog::runTimer()
{
    if (getTimerSeconds() <= 0 || !m_timer)
        return false;
    m_timer->start(m_tickIntervalMs);
    m_state = State_Running;
    return true;
}

void TimerDialog::pauseTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    m_state = State_Paused;
}

void TimerDialog::stopTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    m_state = State_Stopped;
}

void TimerDialog::resetTimer()
{
    stopTimer();
    setTimerSeconds(resetSeconds);
    m_timeUp = false;
    setDigitsColor(kNormal[0], kNormal[1], kNormal[2], kNormal[3]);
}

void TimerDialog::onTimeOut()
{
    const int total = getTimerSeconds();
    setTimerSeconds(total - 1);
    // A countdown that somehow runs at 00:00 ends too rather than run on.
    if (total > 1)
        return;
    qCInfo(lcTimerDialog).noquote() << QStringLiteral("%1::%2").arg(
            QString::fromLatin1(metaObject()->className()), QStringLiteral("onTimeOut"))
                                    << "time is up";
    stopTimer();
    showEndDisplay();
    playEndSound();
}

void TimerDialog::showEndDisplay()
{
    m_timeUp = true;
    setDigitsColor(kTimeUp[0], kTimeUp[1], kTimeUp[2], kTimeUp[3]);
    showCloseBtn(true);
    for (QPushButton *button : {m_startButton, m_pauseContinueButton, m_resetButton}) {
        if (button)
            button->hide();
    }
    if (m_restartButton)
        m_restartButton->show();
}

void TimerDialog::playEndSound()
{
    if (!m_player) {
        const QString path = StandardPath::getResourcePath() + QStringLiteral("/timer_end.mp3");
        m_player = new QMediaPlayer(this);
        m_playlist = new QMediaPlaylist(m_player);
        m_playlist->addMedia(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
        m_playlist->setPlaybackMode(QMediaPlaylist::CurrentItemOnce);
        m_player->setPlaylist(m_playlist);
    }
    ++m_endSoundRequests;
    m_player->play();
}

// --- The saved record ---

QString TimerDialog::recordKey()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass || !context->currentUser)
        return QString();
    return QStringLiteral("timer_%1_%2_%3")
            .arg(context->currentClass->getClassId(),
                 QString::number(context->currentClass->institutionId),
                 context->currentUser->id);
}

void TimerDialog::saveTimerData()
{
    writeRecord(ns_utils::fillTemplate(uR"({"index":"%1","seconds":%2,"starttime":%3,"state":%4})",
                                       {QString::number(m_index),
                                        QString::number(getTimerSeconds()),
                                        QString::number(m_clock()),
                                        QString::number(m_state)}));
}

void TimerDialog::clearTimerData()
{
    writeRecord(QString());
}

void TimerDialog::writeRecord(const QString &value)
{
    ClientContext *context = ClientContext::clientContext;
    const QString key = recordKey();
    if (!context || key.isEmpty())
        return;
    context->localData.insert(key, value);
    context->saveLocalData();
}
