#include "studentresponderview.h"

#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"

#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

const char kStudentResponderViewButtonStyle[]
        = "QPushButton { image: url('%1'); border: none; "
          "background-color: transparent;} QPushButton:hover {image: url('%2');} ";
const int kCountdownTicks = 2;

} // namespace

StudentResponderView::StudentResponderView(QWidget *parent)
    : FrameBase(parent)
    , m_parentWidget(parent)
{
    const QString folder = QStringLiteral(":/icon/images/responder/");
    for (const char *name : {"responder_3",
                             "responder_2",
                             "responder_1",
                             "responder_answer",
                             "responder_anwser_disable"})
        m_normalImages << folder + QString::fromLatin1(name) + QStringLiteral(".png");
    m_hoverImages = m_normalImages;
    m_hoverImages[Stage_Live] = folder + QStringLiteral("responder_answer_hover.png");
}

void StudentResponderView::setupView()
{
    if (!m_parentWidget)
        m_parentWidget = roomaccess::mainWindow();
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Inside the room's window, above its content, rather than a translucent
    // window of its own over it: without a compositing manager such a window
    // is black around the button, and a click on it goes to the room's own
    // window, with no other window to activate first.
    if (m_parentWidget && parentWidget() != m_parentWidget)
        setParent(m_parentWidget);
    if (m_parentWidget)
        setGeometry(QRect(QPoint(0, 0), m_parentWidget->size()));
    setObjectName(QStringLiteral("StudentResponderView"));
    setStyleSheet(QStringLiteral("background-color:transparent"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_answerButton = new QPushButton(this);
    m_answerButton->setObjectName(QStringLiteral("responderAnswerButton"));
    m_answerButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_answerButton->setFixedSize(300, 260);
    m_answerButton->setFocusPolicy(Qt::NoFocus);
    m_answerButton->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_answerButton, 0, Qt::AlignCenter);
    changeBtnImage(Stage_Three);
    connect(m_answerButton, &QPushButton::clicked, this, &StudentResponderView::slot_onClickAnswer);
}

void StudentResponderView::changeBtnImage(int stage)
{
    if (stage < Stage_Three || stage > Stage_Answered || !m_answerButton)
        return;
    m_stage = stage;
    m_answerButton->setEnabled(stage == Stage_Live);
    // The stage shows only in the button's picture: a screen reader reads
    // the countdown's number, then the answer.
    m_answerButton->setAccessibleName(stage < Stage_Live ? QString::number(Stage_Live - stage)
                                                         : uiText("responderanswer"));
    m_answerButton->setStyleSheet(QString::fromLatin1(kStudentResponderViewButtonStyle)
                                          .arg(m_normalImages[stage], m_hoverImages[stage]));
}

void StudentResponderView::showView()
{
    m_tickCount = 0;
    changeBtnImage(Stage_Three);
    if (m_tickTimerId != 0)
        killTimer(m_tickTimerId);
    m_tickTimerId = startTimer(m_secondMs);
    // Over the whole parent as it is now.
    if (m_parentWidget)
        setGeometry(QRect(QPoint(0, 0), m_parentWidget->size()));
    raise();
    show();
}

void StudentResponderView::setCloseTimeOut(int seconds)
{
    m_closeTimeOut = seconds;
    if (m_closeTimerId == 0)
        // Bound before the milliseconds, which would overflow.
        m_closeTimerId = startTimer(qBound(0, seconds, INT_MAX / m_secondMs) * m_secondMs);
}

void StudentResponderView::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id != 0 && id == m_tickTimerId) {
        // Ticks 1 and 2 show "2" and "1", tick 3 the live button.
        const int previous = m_tickCount++;
        if (previous <= kCountdownTicks)
            changeBtnImage(m_tickCount);
        if (m_tickCount > kCountdownTicks) {
            killTimer(m_tickTimerId);
            m_tickTimerId = 0;
        }
        return;
    }
    if (id != 0 && id == m_closeTimerId) {
        closeView();
        return;
    }
    FrameBase::timerEvent(event);
}

void StudentResponderView::stopTimers()
{
    for (int *timerId : {&m_closeTimerId, &m_tickTimerId}) {
        if (*timerId != 0)
            killTimer(*timerId);
        *timerId = 0;
    }
}

void StudentResponderView::closeView()
{
    stopTimers();
    close();
}

void StudentResponderView::slot_onClickAnswer()
{
    changeBtnImage(Stage_Answered);
    emit signal_clickAnswer();
}
