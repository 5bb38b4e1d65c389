// StudentClassBoard: the student's share of the teacher's class tools (the
// sign-in, the exercises, gather mode) and the chat, rank and save-blackboard
// buttons of the content area.

#include "view/classboard/studentclassboard.h"

#include "adapter/defaultbusinessservice.h"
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
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exercises/exercisestool.h"
#include "view/mainwindow.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kToolsToastMs = 3000;
constexpr int kCountdownTickMs = 1000;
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
    Q_UNUSED(ver)
    qCDebug(lcClassBoard).noquote() << "StudentClassBoard::onLargeClassSignIn cmdinfo = " << cmd;
    if (!isTeacherToolCommand(senderId, "signIn"))
        return;
    const User *self = classboard::currentUser();
    if (self && !self->isStudent()) {
        qCDebug(lcClassBoard) << "StudentClassBoard::onLargeClassSignIn is teacher";
        return;
    }
    m_largeClassSignInCmd = cmd;
    removeSignInDialog();
    // The dialog runs modal: not inside the message handling.
    QTimer::singleShot(0, this, &StudentClassBoard::runSignInDialog);
    qCDebug(lcClassBoard) << "StudentClassBoard::onLargeClassSignIn finish";
}

void StudentClassBoard::onLargeClassSignOut(const QString &cmd,
                                            const QString &ver,
                                            const QString &senderId)
{
    Q_UNUSED(ver)
    qCDebug(lcClassBoard).noquote() << "StudentClassBoard::onLargeClassSignOut cmdinfo = " << cmd;
    if (!isTeacherToolCommand(senderId, "signOut"))
        return;
    removeSignInDialog();
}

void StudentClassBoard::runSignInDialog()
{
    const QJsonObject command = QJsonDocument::fromJson(m_largeClassSignInCmd.toUtf8()).object();
    if (command.value(QLatin1String("cmd")).toString() != QLatin1String("start"))
        return;
    const int duration = command.value(QLatin1String("duration")).toInt();
    const QString signId = command.value(QLatin1String("id")).toString();

    const QPointer<ConfirmDialog> dialog
            = ConfirmDialog::createInst(this, ConfirmDlg_Tip, true, {}, {});
    m_largeclassSignInDlg = dialog;
    dialog->setCountdownInterval(scaledMs(kCountdownTickMs));
    dialog->setAutoExit(duration);
    // The first tick at once: the text shows the time left before the
    // dialog does.
    dialog->slot_onTimerAutoExit();
    dialog->setOkText(UISettings::soleInstance()->getString(
            QStringLiteral("largeclassStudentSignInDlgBtnOK")));
    const QPointer<StudentClassBoard> self(this);
    dialog->exec();
    // The run and the request keep the event loop going: the board may go
    // with its window meanwhile.
    if (!self)
        return;

    // A sign-out or a newer sign-in took this dialog away meanwhile.
    if (!dialog || m_largeclassSignInDlg != dialog) {
        qCDebug(lcClassBoard) << "StudentClassBoard::onLargeClassSignIn m_largeclassSignInDlg null";
        return;
    }
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (!user || !entry) {
        qCDebug(lcClassBoard) << "StudentClassBoard::onLargeClassSignIn CurrentUser = "
                              << static_cast<const void *>(user)
                              << "CurrentClass = " << static_cast<const void *>(entry);
        return;
    }
    const bool answered = dialog->selectOk();
    const bool taken = sendSignInAnswer(answered, signId);
    if (!self)
        return;
    if (answered) {
        toastTip(taken ? QStringLiteral("largeclassStudentSignInSuccess")
                       : QStringLiteral("largeclassStudentAnswerError"),
                 kToolsToastMs);
        qCDebug(lcClassBoard) << "StudentClassBoard::onLargeClassSignIn clicked button";
    } else {
        qCDebug(lcClassBoard).noquote()
                << "StudentClassBoard::onLargeClassSignIn not clicked button:"
                << (taken ? "true" : "false");
    }
    // The request kept the event loop running: only this dialog goes.
    removeSignInDialog(dialog);
}

bool StudentClassBoard::sendSignInAnswer(bool answered, const QString &signId)
{
    const ClientContext *context = ClientContext::clientContext;
    BusinessService *service = context ? context->businessService : nullptr;
    if (!service || !context->currentUser || !context->currentClass)
        return false;
    const User *user = context->currentUser;
    const QString appId = context->appId.isEmpty() ? QStringLiteral("0") : context->appId;
    const QString lessonId = context->currentClass->getClassId();
    return answered ? service->largeClassUserSignIn(
                   user->id, m_teacherId, lessonId, appId, signId, user->token)
                    : service->largeClassUserSignInTimeout(
                            user->id, m_teacherId, lessonId, appId, signId, user->token);
}

void StudentClassBoard::removeSignInDialog(const ConfirmDialog *dialog)
{
    ConfirmDialog *current = m_largeclassSignInDlg;
    if (!current || (dialog && dialog != current))
        return;
    m_largeclassSignInDlg = nullptr;
    current->close();
    current->deleteLater();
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
