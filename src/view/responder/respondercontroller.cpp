#include "respondercontroller.h"

#include "responderview.h"

#include "adapter/imsession/respondersession.h"
#include "model/classentry.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/modules/reportcommonlog.h"
#include "utils/json.h"
#include "utils/mac/machelper.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcResponderView)

namespace {

// Whole seconds from the race's start to its winner; "0" without a start.
QString useTimeSince(qint64 startTime)
{
    if (startTime <= 0)
        return QStringLiteral("0");
    const qint64 tenths = (QDateTime::currentMSecsSinceEpoch() - startTime) / 100;
    return QString::number(qMax<qint64>(0, tenths / 10));
}

} // namespace

ResponderView *ResponderController::view() const
{
    return m_view;
}

ResponderController::ResponderController(QObject *parent)
    : QObject(parent)
{}

void ResponderController::startResponderView()
{
    if (m_view) {
        ResponderView *old = m_view;
        m_view = nullptr;
        old->disconnect(this);
        old->reset();
    }
    auto *view = new ResponderView(m_parentWidget);
    m_view = view;
    connect(view,
            &ResponderView::signal_startResponder,
            this,
            &ResponderController::slot_onStartResponder);
    connect(view,
            &ResponderView::signal_responderTimeOut,
            this,
            &ResponderController::slot_onResponerTimeout);
    if (m_raiseWindow)
        view->SetWindowLevel(machelper::PopUpMenuLevel);
    view->setCenterWidget(m_centerWidget);
    view->setHasCloseButton(true);
    view->setFrameSize(300, 200);
    view->setupView();
    view->showFrame();
}

void ResponderController::slot_onStartResponder()
{
    ResponderSession *session = ResponderSession::instance();
    if (!session)
        return;
    m_answered = false;
    m_currentResponderId = session->getNextResponderId();
    session->startResponder(m_currentResponderId, Constants::responderTimeOut, QString());
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("75"),
                           QStringLiteral("quick_question"),
                           {},
                           QStringLiteral("quick_question"),
                           0);
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Quickquestion_Start_Click);
}

void ResponderController::processMessage(const QString &command)
{
    if (command.isEmpty())
        qCInfo(lcResponderView) << "ResponderController::processMessage:cmd is empty";
    Json json(command);
    if (json.getString(QStringLiteral("cmd")) != QLatin1String("answer") || m_answered)
        return;
    // A string or a number.
    const int id = json.getString(QStringLiteral("id")).toInt();
    if (id != m_currentResponderId) {
        qCInfo(lcResponderView).noquote()
                << "ResponderController::processMessage:id is not right,current id is:"
                << m_currentResponderId;
        return;
    }
    m_answered = true;
    const QString userId = json.getString(QStringLiteral("userid"));
    const QString userName = json.getString(QStringLiteral("username"));
    // Read before the panel shows the winner, which ends its clock.
    const QString useTime = useTimeSince(m_view ? m_view->startTime() : 0);
    if (m_view)
        m_view->firstStudentAck(userName);
    if (ResponderSession *session = ResponderSession::instance())
        session->sendResponderResult(m_currentResponderId, userId, userName, useTime, QString());
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("76"),
                           QStringLiteral("quick_answer"),
                           {{QStringLiteral("guestid"), userId},
                            {QStringLiteral("responderId"), QString::number(m_currentResponderId)}},
                           QStringLiteral("quick_answer"),
                           0);
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Quickquestion_Submit_Click);
}

void ResponderController::slot_onResponerTimeout()
{
    if (ResponderSession *session = ResponderSession::instance())
        session->sendResponderResult(
                m_currentResponderId, QString(), QString(), QStringLiteral("0"), QString());
    m_currentResponderId = 0;
}

void ResponderController::reset()
{
    if (m_view) {
        ResponderView *view = m_view;
        m_view = nullptr;
        view->disconnect(this);
        view->reset();
    }
    m_answered = false;
    if (m_currentResponderId > 0) {
        if (ResponderSession *session = ResponderSession::instance())
            session->closeResponder(m_currentResponderId, QString());
        m_currentResponderId = 0;
    }
}
