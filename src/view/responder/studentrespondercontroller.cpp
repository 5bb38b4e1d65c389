#include "studentrespondercontroller.h"

#include "studentresponderview.h"

#include "adapter/imsession/respondersession.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "report/modules/reportcommonlog.h"
#include "utils/json.h"
#include "view/common/roomaccess.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcResponderView)

StudentResponderView *StudentResponderController::view() const
{
    return m_view;
}

StudentResponderController::StudentResponderController(QObject *parent)
    : QObject(parent)
{}

void StudentResponderController::processResponderCmd(const QString &command)
{
    const User *user = appcontext::currentUser();
    if (!user || user->isAssistant()) {
        qCInfo(lcResponderView)
                << "StudentResponderController::processResponderCmd:user is null,just return";
        return;
    }
    if (!m_view) {
        m_view = new StudentResponderView(m_parentWidget);
        m_view->setSecondMs(m_secondMs);
        m_view->setupView();
        connect(m_view,
                &StudentResponderView::signal_clickAnswer,
                this,
                &StudentResponderController::slot_onAnswer,
                Qt::QueuedConnection);
    }
    Json json(command);
    const QString cmd = json.getString(QStringLiteral("cmd"));
    // A string or a number.
    const int id = json.getString(QStringLiteral("id")).toInt();
    if (cmd == QLatin1String("start")) {
        m_currentResponderId = id;
        m_answerTimeOut = json.getString(QStringLiteral("timeout")).toInt();
        // A minimised student keeps the race but sees nothing of it.
        if (!roomaccess::isMinimized()) {
            m_view->showView();
            m_view->setCloseTimeOut(m_answerTimeOut);
        }
    } else if (cmd == QLatin1String("result")) {
        showResult(id,
                   json.getString(QStringLiteral("winuserid")),
                   json.getString(QStringLiteral("winusername")));
        closeView();
    } else if (cmd == QLatin1String("close")) {
        closeView();
    }
}

// Forgotten at once: a command right after the close makes a fresh view
// rather than reuse the closing one.
void StudentResponderController::closeView()
{
    if (StudentResponderView *view = m_view) {
        m_view = nullptr;
        view->closeView();
    }
}

void StudentResponderController::showResult(int id,
                                            const QString &winUserId,
                                            const QString &winUserName)
{
    if (id != m_currentResponderId)
        return;
    const User *user = appcontext::currentUser();
    QString text;
    if (winUserId.isEmpty())
        text = uiText("respondernoackhint");
    else if (user && winUserId == user->id)
        text = uiText("responderselfsuccess");
    else
        text = uiText("responderothersuccess").arg(winUserName);
    ToastTipManager::instance()->makeToast(ToastTip_Auto, text, resultToastMs, nullptr);
}

void StudentResponderController::slot_onAnswer()
{
    qCInfo(lcResponderView) << "StudentResponderController::slot_onAnswer";
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass) {
        qCInfo(lcResponderView)
                << "StudentResponderController::slot_onAnswer:class is empty,just return";
        return;
    }
    ResponderSession *session = ResponderSession::instance();
    if (m_currentResponderId <= 0 || !session)
        return;
    session->answerResponder(m_currentResponderId, context->currentClass->teacherId);
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("76"),
                           QStringLiteral("quick_answer"),
                           {},
                           QStringLiteral("quick_answer"),
                           0);
}

void StudentResponderController::reset()
{
    if (!m_view)
        return;
    closeView();
    m_currentResponderId = 0;
}
