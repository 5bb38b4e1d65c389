#include "responderview.h"

#include "model/classentry.h"
#include "view/common/uisettings.h"

#include <QDateTime>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcResponderView, "classdesk.responder")

namespace {

const char kHeaderStyle[]
        = "QFrame{background-color:rgba(0, 0, 0, 0);margin-left:10px;margin-right:10px;"
          "border-bottom:1px solid;border-color:rgb(237,237,237);}";
const char kLabelStyle[] = "background-color:rgba(0, 0, 0, 0);color:#52606e;font-size:14px;";
const char kButtonStyle[]
        = "QPushButton{border-radius: 6px;color:#ffffff;background:#5fa2ee;font-size:14px;} "
          "QPushButton:hover {background:#84beff;} QPushButton:pressd {background:#5088c8;}";
// The winner's name in the hint is elided at this width.
const int kResponderViewNameWidth = 120;

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QString::fromLatin1(kLabelStyle));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ResponderView::ResponderView(QWidget *parent)
    : BaseDragFrame(parent)
    , m_timeoutMs(Constants::responderTimeOut * 1000)
{
    // A window of its own: the level of a screen share applies to it.
    SetTrackVisible(true, false);
}

ResponderView::~ResponderView()
{
    qCInfo(lcResponderView) << "life-cycle:ResponderView::~ResponderView";
}

QString ResponderView::logName(const char *function) const
{
    return QStringLiteral("%1::%2").arg(QString::fromLatin1(metaObject()->className()),
                                        QString::fromLatin1(function));
}

void ResponderView::setSelfDefineLayout(QFrame *content)
{
    if (QFrame *header = headerBar()) {
        header->setStyleSheet(QString::fromLatin1(kHeaderStyle));
        header->setFixedHeight(50);
    }
    // The frame's close button is drawn on a clear background already.
    if (QPushButton *close = closeButton())
        close->setFixedSize(20, 20);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleLabel = makeLabel(content, "responderTitle", uiText("responder"));
    m_titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_titleLabel->setFixedHeight(50);
    m_hintLabel = makeLabel(
            content, "responderHint", uiText("responderinithint").arg(Constants::responderTimeOut));
    m_hintLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_button = new QPushButton(uiText("timerStartButton"), content);
    m_button->setObjectName(QStringLiteral("responderbtn"));
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_button->setFixedSize(180 * Constants::ratioScale, 32 * Constants::ratioScale);
    m_button->setStyleSheet(QString::fromLatin1(kButtonStyle));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QPushButton::clicked, this, &ResponderView::slot_onClickOptBtn);

    layout->addWidget(m_titleLabel);
    layout->addWidget(m_hintLabel);
    layout->addSpacing(10);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_button);
    row->addStretch();
    layout->addLayout(row);
    layout->addSpacing(18);
}

QString ResponderView::titleText() const
{
    return m_titleLabel ? m_titleLabel->text() : QString();
}

QString ResponderView::hintText() const
{
    return m_hintLabel ? m_hintLabel->text() : QString();
}

void ResponderView::slot_onClickOptBtn(bool checked)
{
    Q_UNUSED(checked)
    if (m_state == Responser_Process) {
        qCInfo(lcResponderView).noquote() << logName("slot_onClickOptBtn") + ":already in process";
        return;
    }
    m_titleLabel->setText(uiText("responderprocesstitle"));
    m_button->hide();
    m_hintLabel->setText(uiText("responderprocesshint"));
    showCloseBtn(false);
    m_startTime = QDateTime::currentMSecsSinceEpoch();
    if (m_timeoutTimerId == 0)
        m_timeoutTimerId = startTimer(m_timeoutMs);
    m_state = Responser_Process;
    emit signal_startResponder();
}

void ResponderView::firstStudentAck(const QString &username)
{
    if (username.isEmpty() || m_state != Responser_Process) {
        qCInfo(lcResponderView).noquote()
                << logName("firstStudentAck") + ":responder state is not Responser_Process";
        return;
    }
    qCInfo(lcResponderView).noquote() << logName("firstStudentAck") + ":username:" << username;
    m_state = Responser_Idle;
    if (m_timeoutTimerId != 0) {
        killTimer(m_timeoutTimerId);
        m_timeoutTimerId = 0;
    }
    const QString name = m_hintLabel->fontMetrics().elidedText(
            username, Qt::ElideRight, kResponderViewNameWidth);
    showResult(uiText("responderresulthint").arg(name));
}

void ResponderView::showResult(const QString &hint)
{
    m_titleLabel->setText(uiText("responderresulttitle"));
    m_button->setText(uiText("responderrestarthint"));
    m_button->show();
    m_hintLabel->setText(hint);
    showCloseBtn(true);
    m_startTime = 0;
}

void ResponderView::timerEvent(QTimerEvent *event)
{
    if (m_timeoutTimerId != 0 && event->timerId() == m_timeoutTimerId) {
        killTimer(m_timeoutTimerId);
        m_timeoutTimerId = 0;
        if (m_state != Responser_Process) {
            qCInfo(lcResponderView).noquote()
                    << logName("timerEvent") + ":responder is not in process";
        } else {
            qCInfo(lcResponderView).noquote() << logName("timerEvent") + ":responder time out";
            showResult(uiText("respondernoackhint"));
            m_state = Responser_Idle;
            emit signal_responderTimeOut();
        }
    }
    BaseDragFrame::timerEvent(event);
}

void ResponderView::reset()
{
    closeFrame();
}
