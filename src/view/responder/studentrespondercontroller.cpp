#include "studentrespondercontroller.h"

#include "responderpanel.h"

#include "adapter/imsession/respondersession.h"
#include "clientcontext.h"
#include "model/user.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimerEvent>

namespace {

QString uiText(const char *key)
{
    return UISettings::soleInstance()->getString(QString::fromLatin1(key));
}

const User *currentUser()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->currentUser.data() : nullptr;
}

// "id" travels as text; older senders write a number.
int roundIdOf(const QJsonObject &command)
{
    const QJsonValue id = command.value(QLatin1String("id"));
    return id.isString() ? id.toString().toInt() : id.toInt();
}

} // namespace

StudentResponderController::StudentResponderController(QObject *parent)
    : QObject(parent)
{}

StudentResponderController::~StudentResponderController()
{
    closePanel();
}

void StudentResponderController::processResponderCmd(const QString &msg)
{
    if (!currentUser())
        return;
    const QJsonObject command = QJsonDocument::fromJson(msg.toUtf8()).object();
    const QString cmd = command.value(QLatin1String("cmd")).toString();
    if (cmd == QLatin1String("start"))
        startRound(roundIdOf(command),
                   command.value(QLatin1String("timeout")).toInt(),
                   command.value(QLatin1String("userid")).toString());
    else if (cmd == QLatin1String("result"))
        showResult(roundIdOf(command),
                   command.value(QLatin1String("winuserid")).toString(),
                   command.value(QLatin1String("winusername")).toString());
    else if (cmd == QLatin1String("close") || cmd == QLatin1String("timeout"))
        reset();
}

void StudentResponderController::startRound(int id, int timeout, const QString &teacherId)
{
    closePanel();
    m_roundId = id;
    m_teacherId = teacherId;
    m_answered = false;
    m_secondsLeft = qMax(0, timeout);
    auto *panel = new ResponderPanel(m_parentWidget, false);
    m_panel = panel;
    panel->setCenterWidget(m_centerWidget);
    panel->setupView();
    panel->setActionText(uiText("responder"));
    connect(panel->actionButton(),
            &QAbstractButton::clicked,
            this,
            &StudentResponderController::answer);
    showCountdown();
    panel->showFrame();
    m_tick.start(m_tickMs, this);
}

void StudentResponderController::answer()
{
    ResponderSession *session = ResponderSession::instance();
    if (!m_panel || m_answered || m_secondsLeft <= 0 || !session)
        return;
    m_answered = true;
    m_panel->setActionEnabled(false);
    session->answerResponder(m_roundId, m_teacherId);
}

void StudentResponderController::showResult(int id,
                                            const QString &winnerId,
                                            const QString &winnerName)
{
    if (id != m_roundId)
        return;
    reset();
    const User *self = currentUser();
    QString text;
    if (winnerId.isEmpty())
        text = uiText("respondernoackhint");
    else if (self && winnerId == self->id)
        text = uiText("responderselfsuccess");
    else
        text = uiText("responderothersuccess").arg(winnerName);
    ToastTipManager::instance()->makeToast(ToastTip_Auto, text, resultToastMs, nullptr);
}

void StudentResponderController::showCountdown()
{
    if (m_panel)
        m_panel->setText(QString::number(m_secondsLeft));
}

void StudentResponderController::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_tick.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_secondsLeft = qMax(0, m_secondsLeft - 1);
    showCountdown();
    if (m_secondsLeft == 0)
        reset();
}

void StudentResponderController::reset()
{
    m_tick.stop();
    m_secondsLeft = 0;
    closePanel();
}

void StudentResponderController::closePanel()
{
    if (!m_panel)
        return;
    ResponderPanel *panel = m_panel;
    m_panel = nullptr;
    panel->closeFrame();
}

ResponderPanel *StudentResponderController::panel() const
{
    return m_panel;
}
