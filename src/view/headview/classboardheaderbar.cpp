#include "classboardheaderbar.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/commandcontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportvocabulary.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/leavereason.h"
#include "view/common/uisettings.h"
#include "view/mainwindow.h"

namespace {

constexpr int kStatusOngoing = 2;

int currentStatus()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass ? context->currentClass->status : 0;
}

} // namespace

void ClassBoardHeaderBar::exitClassRoom()
{
    setEnabled(false);
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    const bool assistant = user && user->isAssistant();
    if (currentStatus() == kStatusOngoing && !assistant) {
        const QString question
                = UISettings::soleInstance()->getString(QStringLiteral("studentleaveclassroomtip"));
        if (!popInquiryDlg(question, QString(), MainWindow::mainWindow)) {
            setEnabled(true);
            return;
        }
    }
    if (context && context->classController)
        context->classController->getCommandController()->enable(false);
    emit NotificationCenter::instance()->signal_leaveRoom(context ? context->currentClass : nullptr,
                                                          eLeaveFromHeaderBar);
}

void ClassBoardHeaderBar::slot_minimumSize()
{
    const bool inClass = currentStatus() == kStatusOngoing;
    ReportUserOptWithParas(ReportModule::common,
                           ReportUserOptCode::mainWindowMinimized,
                           QStringLiteral("app_background"),
                           {{QStringLiteral("in_classroom"),
                             inClass ? QStringLiteral("true") : QStringLiteral("false")}},
                           QStringLiteral("krf_minimized_click"),
                           0);
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Minimize_Click"));
    emit NotificationCenter::instance()->signal_minimize();
}
