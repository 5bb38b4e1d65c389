// StudentClassBoard: the student's share of the teacher's class tools (the
// sign-in, the exercises, gather mode) and the chat, rank and save-blackboard
// buttons of the content area.

#include "view/classboard/studentclassboard.h"

#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"
#include "modules/common-ui/cefwebuidialog.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/utility.h"
#include "utils/viewutility/uihelper.h"
#include "view/classboard/classboard_p.h"
#include "view/common/framebase.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exercises/exercisestool.h"
#include "view/mainwindow.h"

#include <QJsonObject>

namespace {

constexpr int kToolsToastMs = 3000;
const char kRankHostKey[] = "startPageUrl";

// The group rank page of the class for the current user. The token stays out
// of every log.
QString rankPageUrl()
{
    const ClientContext *context = ClientContext::clientContext;
    const bool english = context && context->getLanguage() == QLatin1String("en");
    const QString classId
            = context && context->currentClass ? context->currentClass->getClassId() : QString();
    const QString token = context && context->currentUser ? context->currentUser->token : QString();
    return HostUrlCenter::instance()->getCurSelectHostUrl(QLatin1String(kRankHostKey))
           + (english ? QStringLiteral("en/") : QString())
           + QStringLiteral("embedded/grouprank?deviceName=pc&lessonId=") + encodeUrl(classId)
           + QStringLiteral("&token=") + encodeUrl(token);
}

// The rank window's place in a content frame of that size: 420 x 590, its
// right edge 101 pixels in from the frame's and its bottom 39 below it.
QRect rankWindowGeometry(const QSize &content)
{
    return QRect(QPoint(content.width() - 520, content.height() - 550),
                 QPoint(content.width() - 101, content.height() + 39));
}

} // namespace

// --- sign-in ----------------------------------------------------------------------------

void StudentClassBoard::onLargeClassSignIn(const QString &cmd,
                                           const QString &ver,
                                           const QString &senderId)
{
    qCDebug(lcClassBoard).noquote() << "StudentClassBoard::onLargeClassSignIn cmdinfo = " << cmd;
    onReceivedClassToolCmd(QStringLiteral("signIn"), cmd, ver, senderId);
}

void StudentClassBoard::onLargeClassSignOut(const QString &cmd,
                                            const QString &ver,
                                            const QString &senderId)
{
    qCDebug(lcClassBoard).noquote() << "StudentClassBoard::onLargeClassSignOut cmdinfo = " << cmd;
    onReceivedClassToolCmd(QStringLiteral("signOut"), cmd, ver, senderId);
}

// --- roll call and exercises ------------------------------------------------------------

// The roll-call manager follows the teacher's roll call itself.
void StudentClassBoard::slot_randomRollCallStart(const QString &command)
{
    Q_UNUSED(command)
}

void StudentClassBoard::slot_randomRollCallClose() {}

void StudentClassBoard::slot_exercisesStart(const QString &cmd, bool flag)
{
    qCDebug(lcClassBoard).noquote() << "slot_exercisesStart" << cmd;
    exercises()->start(*this, cmd, flag);
}

void StudentClassBoard::slot_exercisesTeaching(const QString &cmd)
{
    qCDebug(lcClassBoard).noquote() << "slot_exercisesTeaching" << cmd;
    exercises()->showTeaching(*this, cmd);
}

void StudentClassBoard::slot_exercisesAnswerEnd(const QString &cmd)
{
    qCDebug(lcClassBoard).noquote() << "slot_exercisesAnswerEnd" << cmd;
    exercises()->showAnswerEnd(*this, cmd);
}

void StudentClassBoard::slot_exerciseCorrectAnswer(const QString &strcmd)
{
    exercises()->showCorrectAnswer(*this, strcmd);
}

void StudentClassBoard::slot_exercisesClose()
{
    qCDebug(lcClassBoard) << "slot_exercisesClose";
    exercises()->closeWindows();
}

// --- gather mode ------------------------------------------------------------------------

void StudentClassBoard::slot_gatherOpen()
{
    ExercisesManager::instance()->closeView();
    if (auto *page = qobject_cast<CefWebPPTAdapter *>(m_currentDocAdapter))
        page->notifyWebPageShow(false);
}

void StudentClassBoard::slot_gatherClose()
{
    if (auto *page = qobject_cast<CefWebPPTAdapter *>(m_currentDocAdapter))
        page->notifyWebPageShow(true);
}

void StudentClassBoard::tempHideContentOnGatherOpen()
{
    ClassBoard::tempHideContentOnGatherOpen();
    if (m_refreshFrame && m_refreshFrame->isVisible()) {
        UiHelper::setWidgetOpacity(m_refreshFrame, 0.01);
        qCInfo(lcClassBoard) << "temphide:hide slideRefreshFrame";
    }
}

void StudentClassBoard::recoverDisplayContentOnGatherStop()
{
    ClassBoard::recoverDisplayContentOnGatherStop();
    if (m_refreshFrame) {
        UiHelper::setWidgetOpacity(m_refreshFrame, 1.0);
        qCInfo(lcClassBoard) << "temphide:recoverDisplay slideRefreshFrame";
    }
}

// --- the chat, rank and save-blackboard buttons -----------------------------------------

void StudentClassBoard::slot_studentChatBtnPressed()
{
    // The floating tool bar opens the chat.
    Q_EMIT NotificationCenter::instance()->signal_ChatBtnClicked();
}

void StudentClassBoard::slot_unreadMsgChanged(int count)
{
    classboard::showUnreadCount(m_unreadChatMsgLabel, count);
}

void StudentClassBoard::slot_studentRankButtonClicked()
{
    const QString url = rankPageUrl();
    MainWindow *window = MainWindow::mainWindow;
    if (window && window->isMinimized())
        window->restore();
    // Every click opens a window of its own; it deletes itself when closed.
    auto *dialog = new CefWebUIDialog(this, false, false, true);
    dialog->setObjectName(QStringLiteral("studentRankDialog"));
    const QWidget *content = m_contentFrame ? m_contentFrame : this;
    dialog->setGeometry(rankWindowGeometry(content->size()));
    dialog->setCloseButton(true);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog->run(url, QStringLiteral("groupUrl"));
}

void StudentClassBoard::slot_studentSaveBlackboardBtnPressed()
{
    if (!saveShownPage())
        return;
    // Reported for every save asked for, whatever became of it.
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("81"),
                           QStringLiteral("Save_single_board"),
                           {},
                           QStringLiteral("Save_single_board"),
                           0);
    QMap<QString, QString> properties{
            {QStringLiteral("save_type"), QStringLiteral("save_type_single")}};
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Save_Single_Click, properties);
}

void StudentClassBoard::slot_saveSingleBlackBoard()
{
    saveShownPage();
}

bool StudentClassBoard::saveShownPage()
{
    if (!m_currentDocAdapter) {
        toastTip(QStringLiteral("coursewareNotVisible"), kToolsToastMs);
        return false;
    }
    saveSingleBlackboard(m_currentDocAdapter, EBBSProvider_SaveButton, QString());
    return true;
}
