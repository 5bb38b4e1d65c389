#include "classboardheaderbar.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/commandcontroller.h"
#include "headviewcontext.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportvocabulary.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"

using namespace headview;

void ClassBoardHeaderBar::exitClassRoom()
{
    setEnabled(false);
    if (currentClassStatus() == kClassOngoing && !currentUserIs(&User::isAssistant)) {
        const QString question = text(QStringLiteral("studentleaveclassroomtip"));
        if (!popInquiryDlg(question, QString(), roomaccess::mainWindow())) {
            setEnabled(true);
            return;
        }
    }
    if (ClassController *controller = classController())
        controller->getCommandController()->enable(false);
    emit NotificationCenter::instance()->signal_leaveRoom(currentClass(), eLeaveFromHeaderBar);
}

void ClassBoardHeaderBar::slot_minimumSize()
{
    const bool inClass = currentClassStatus() == kClassOngoing;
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
