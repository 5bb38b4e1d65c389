#include "respondercontroller.h"

#include "responderpanel.h"

#include "adapter/imsession/respondersession.h"
#include "utils/mac/machelper.h"
#include "view/common/uisettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcResponder, "classdesk.responder")

namespace {

QString uiText(const char *key)
{
    return UISettings::soleInstance()->getString(QString::fromLatin1(key));
}

} // namespace

ResponderController::ResponderController(QObject *parent)
    : QObject(parent)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finishRound(QString(), QString()); });
}

ResponderController::~ResponderController()
{
    closePanel();
}

void ResponderController::startResponderView()
{
    reset();
    auto *panel = new ResponderPanel(m_parentWidget, true);
    m_panel = panel;
    panel->setCenterWidget(m_centerWidget);
    panel->setupView();
    if (m_raiseWindow)
        panel->SetWindowLevel(machelper::PopUpMenuLevel);
    connect(panel->actionButton(),
            &QAbstractButton::clicked,
            this,
            &ResponderController::startRound);
    // The teacher closing the panel ends its round.
    connect(panel, &QObject::destroyed, this, &ResponderController::abortRound);
    showReady();
    panel->showFrame();
}

void ResponderController::showReady()
{
    m_panel->setText(uiText("responderinithint").arg(timeoutSeconds));
    m_panel->setActionText(uiText("responder"));
}

void ResponderController::startRound()
{
    ResponderSession *session = ResponderSession::instance();
    if (!m_panel || m_roundRunning || !session)
        return;
    m_roundId = session->getNextResponderId();
    m_roundRunning = true;
    m_roundClock.start();
    m_timeout.start(m_timeoutMs);
    session->startResponder(m_roundId, timeoutSeconds, QString());
    m_panel->setText(uiText("responderprocesshint"));
    m_panel->setActionText(QString());
}

void ResponderController::processMessage(const QString &msg, const QString &senderId)
{
    const QJsonObject command = QJsonDocument::fromJson(msg.toUtf8()).object();
    if (command.value(QLatin1String("cmd")).toString() != QLatin1String("answer"))
        return;
    const QString userId = command.value(QLatin1String("userid")).toString();
    if (!senderId.isEmpty() && userId != senderId) {
        qCWarning(lcResponder).noquote() << "ResponderController: answer for" << userId << "sent by"
                                         << senderId << "dropped";
        return;
    }
    if (!m_roundRunning || command.value(QLatin1String("id")).toString().toInt() != m_roundId
        || userId.isEmpty())
        return;
    finishRound(userId, command.value(QLatin1String("username")).toString());
}

void ResponderController::finishRound(const QString &winnerId, const QString &winnerName)
{
    if (!m_roundRunning)
        return;
    m_roundRunning = false;
    m_timeout.stop();
    const QString useTime = QString::number(m_roundClock.elapsed() / 1000.0, 'f', 1);
    if (ResponderSession *session = ResponderSession::instance())
        session->sendResponderResult(m_roundId, winnerId, winnerName, useTime, QString());
    if (!m_panel)
        return;
    m_panel->setText(winnerId.isEmpty() ? uiText("respondernoackhint")
                                        : uiText("responderresulthint").arg(winnerName));
    m_panel->setActionText(uiText("responderrestarthint"));
}

void ResponderController::abortRound()
{
    if (!m_roundRunning)
        return;
    m_roundRunning = false;
    m_timeout.stop();
    if (ResponderSession *session = ResponderSession::instance())
        session->closeResponder(m_roundId, QString());
}

void ResponderController::reset()
{
    abortRound();
    closePanel();
}

void ResponderController::closePanel()
{
    if (!m_panel)
        return;
    ResponderPanel *panel = m_panel;
    m_panel = nullptr;
    panel->disconnect(this);
    panel->closeFrame();
}

ResponderPanel *ResponderController::panel() const
{
    return m_panel;
}
