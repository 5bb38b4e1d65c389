#include "teachertimerdialog.h"

#include "timerspinbox.h"

#include "adapter/imsession/timersession.h"
#include "clientcontext.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "view/common/uisettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcTimerDialog)

namespace {

const char kBlueButtonStyle[]
        = "QPushButton{border-radius: 6px;background:#5fa2ee;font-family:Microsoft YaHei;"
          "font-size:14px;color:#ffffff;} QPushButton:hover {background:#84beff;} "
          "QPushButton:pressd {background:#5088c8;}";
const char kResetButtonStyle[]
        = "QPushButton{border:1px solid;border-radius: 6px;border-color:#d9d9d9;"
          "background:#ffffff;font-family:Microsoft YaHei;font-size:14px;color:#262626;} "
          "QPushButton:hover {border-color:#84beff;color:#84beff;} "
          "QPushButton:pressd {border-color:#5088c8;color:#5088c8;}";
const char kTeacherTimerDialogHeaderStyle[]
        = "QFrame{background-color:rgba(0, 0, 0, 0);margin-left:10px;margin-right:10px;"
          "border-bottom:1px solid;border-color:rgb(237,237,237);}";
const char kTeacherTimerDialogCaptionStyle[]
        = "QLabel{font-family:Microsoft YaHei;font-size:12px;color:#262626;"
          "background-color:transparent;align:center;border:none;}";
const int kTeacherTimerDialogHeaderHeight = 36;

// Commands go to the whole class.
TimerSession *teacherTimerDialogSession()
{
    return TimerSession::instance();
}

bool teacherTimerDialogLargeClass()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->appMode == AppModeLargeClass;
}

QHBoxLayout *centredRow(std::initializer_list<QWidget *> widgets, int spacing = 0)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    bool first = true;
    for (QWidget *widget : widgets) {
        if (!first)
            row->addSpacing(spacing);
        row->addWidget(widget);
        first = false;
    }
    row->addStretch();
    return row;
}

} // namespace

TeacherTimerDialog::TeacherTimerDialog(QWidget *parent)
    : TimerDialog(parent)
{}

TeacherTimerDialog::~TeacherTimerDialog()
{
    stopSyncTick();
    qCInfo(lcTimerDialog) << "life-cycle:TeacherTimerDialog::~TeacherTimerDialog";
}

void TeacherTimerDialog::setupView()
{
    setFrameSize(206, 180);
    setHasCloseButton(true);
    TimerDialog::setupView();

    QFrame *content = contentFrame();
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    styleHeader(QString::fromLatin1(kTeacherTimerDialogHeaderStyle),
                kTeacherTimerDialogHeaderHeight);
    buildCaption(66, 18, QString::fromLatin1(kTeacherTimerDialogCaptionStyle))
            ->setText(uiText("timerCaption"));
    QHBoxLayout *digits = buildDigitsRow(content);

    m_startButton = makeButton("timerStartButton", 170, kBlueButtonStyle);
    m_pauseContinueButton = makeButton("timerPauseButton", 82, kBlueButtonStyle);
    m_resetButton = makeButton("timerResetButton", 82, kResetButtonStyle);
    m_restartButton = makeButton("timerRestartButton", 170, kBlueButtonStyle);
    m_pauseContinueButton->hide();
    m_resetButton->hide();
    m_restartButton->hide();
    connect(m_startButton, &QPushButton::clicked, this, &TeacherTimerDialog::onStartButtonClicked);
    connect(m_pauseContinueButton,
            &QPushButton::clicked,
            this,
            &TeacherTimerDialog::onPauseContinueButtonClicked);
    connect(m_resetButton, &QPushButton::clicked, this, &TeacherTimerDialog::onResetButtonClicked);
    connect(m_restartButton,
            &QPushButton::clicked,
            this,
            &TeacherTimerDialog::onRestartButtonClicked);

    layout->addSpacing(40);
    layout->addLayout(digits);
    layout->addSpacing(10);
    layout->addLayout(centredRow({m_startButton}));
    layout->addLayout(centredRow({m_resetButton, m_pauseContinueButton}, 6));
    layout->addLayout(centredRow({m_restartButton}));
    layout->addStretch();
    setDigitsEditable(true);
}

void TeacherTimerDialog::setSelfDefineLayout(QFrame *content)
{
    Q_UNUSED(content)
}

QPushButton *TeacherTimerDialog::makeButton(const char *textKey, int width, const char *style)
{
    auto *button = new QPushButton(uiText(textKey), contentFrame());
    button->setObjectName(QString::fromLatin1(textKey));
    button->setFixedSize(width, 32);
    button->setStyleSheet(QString::fromLatin1(style));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TeacherTimerDialog::resizeEvent(QResizeEvent *event)
{
    TimerDialog::resizeEvent(event);
    const QFrame *header = headerBar();
    const QPushButton *close = closeButton();
    if (!header || !close || !m_captionLabel)
        return;
    placeHeader((header->height() - close->height()) / 2 + 4,
                QPoint((header->width() - m_captionLabel->width()) / 2,
                       (header->height() - m_captionLabel->height()) / 2 + 4));
}

// --- The window's own steps: the record and the buttons shown ---

bool TeacherTimerDialog::runTimer()
{
    if (!TimerDialog::runTimer())
        return false;
    saveTimerData();
    showRunningButtons("timerPauseButton");
    return true;
}

void TeacherTimerDialog::pauseTimer()
{
    TimerDialog::pauseTimer();
    saveTimerData();
    showRunningButtons("timerContinueButton");
}

void TeacherTimerDialog::showRunningButtons(const char *pauseContinueKey)
{
    setDigitsEditable(false);
    if (!m_startButton)
        return;
    m_startButton->hide();
    m_restartButton->hide();
    m_pauseContinueButton->setText(uiText(pauseContinueKey));
    m_pauseContinueButton->show();
    m_resetButton->show();
}

void TeacherTimerDialog::stopTimer()
{
    TimerDialog::stopTimer();
    clearTimerData();
}

void TeacherTimerDialog::resetTimer()
{
    TimerDialog::resetTimer();
    setDigitsEditable(true);
    if (!m_startButton)
        return;
    m_startButton->show();
    m_pauseContinueButton->hide();
    m_resetButton->hide();
    m_restartButton->hide();
}

// --- The teacher's buttons: each changes the window, then tells the class ---

void TeacherTimerDialog::onStartButtonClicked(bool checked)
{
    Q_UNUSED(checked)
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Timer_Start_Click);
    if (!runTimer())
        return;
    if (teacherTimerDialogSession())
        teacherTimerDialogSession()->startTimer(getTimerIndex(), getTimerSeconds(), QString());
    if (teacherTimerDialogLargeClass() && m_syncTimerId == 0)
        m_syncTimerId = startTimer(m_periodicSyncMs);
}

void TeacherTimerDialog::onPauseContinueButtonClicked(bool checked)
{
    Q_UNUSED(checked)
    const QString text = m_pauseContinueButton->text();
    if (text == uiText("timerPauseButton")) {
        pauseTimer();
        if (teacherTimerDialogSession())
            teacherTimerDialogSession()->pauseTimer(getTimerIndex(), QString());
    } else if (text == uiText("timerContinueButton")) {
        runTimer();
        if (teacherTimerDialogSession())
            teacherTimerDialogSession()->continueTimer(getTimerIndex(), QString());
    }
}

void TeacherTimerDialog::onResetButtonClicked(bool checked)
{
    Q_UNUSED(checked)
    resetTimer();
    if (teacherTimerDialogSession())
        teacherTimerDialogSession()->resetTimer(getTimerIndex(), QString());
    stopSyncTick();
}

void TeacherTimerDialog::onRestartButtonClicked(bool checked)
{
    Q_UNUSED(checked)
    resetTimer();
    if (teacherTimerDialogSession())
        teacherTimerDialogSession()->restartTimer(getTimerIndex(), QString());
    stopSyncTick();
}

void TeacherTimerDialog::doAfterCloseBtnClicked()
{
    stopTimer();
    if (teacherTimerDialogSession())
        teacherTimerDialogSession()->closeTimer(getTimerIndex(), QString());
}

void TeacherTimerDialog::close()
{
    doAfterCloseBtnClicked();
    closeFrame();
}

// --- The synchronisation tick ---

void TeacherTimerDialog::timerEvent(QTimerEvent *event)
{
    if (m_syncTimerId != 0 && event->timerId() == m_syncTimerId) {
        emit signal_peridNotify();
        return;
    }
    TimerDialog::timerEvent(event);
}

void TeacherTimerDialog::stopSyncTick()
{
    if (m_syncTimerId == 0)
        return;
    killTimer(m_syncTimerId);
    m_syncTimerId = 0;
}
