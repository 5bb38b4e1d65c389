#include "signintool.h"

#include "signinview.h"

#include "adapter/defaultbusinessservice.h"
#include "classtools/classtoolregistry.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/json.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSignIn, "classdesk.signin")

const QString SignInTool::kindName = QStringLiteral("largeClassSignIn");

namespace {

const QString kSignInType = QStringLiteral("signIn");
const QString kSignOutType = QStringLiteral("signOut");
const QSize kSignInViewSize(395, 270);
constexpr int kAnswerToastMs = 3000;
constexpr int kCountdownTickMs = 1000;

// The float tool bar opens the sign-in, not the tool case.
const bool kSignInKindRegistered = ClassToolRegistry::add(
        {SignInTool::kindName, {kSignInType, kSignOutType}, {}, [](QObject *parent) -> ClassTool * {
             return new SignInTool(parent);
         }});

// Tells the class server whether the student signed in in time.
bool sendAnswer(bool answered, const QString &teacherId, const QString &signId)
{
    const ClientContext *context = ClientContext::clientContext;
    BusinessService *service = context ? context->businessService : nullptr;
    if (!service || !context->currentUser || !context->currentClass)
        return false;
    const User *user = context->currentUser;
    const QString appId = context->appId.isEmpty() ? QStringLiteral("0") : context->appId;
    const QString lessonId = context->currentClass->getClassId();
    return answered ? service->largeClassUserSignIn(
                   user->id, teacherId, lessonId, appId, signId, user->token)
                    : service->largeClassUserSignInTimeout(
                            user->id, teacherId, lessonId, appId, signId, user->token);
}

} // namespace

SignInTool::SignInTool(QObject *parent)
    : ClassTool(parent)
{}

ConfirmDialog *SignInTool::studentDialog() const
{
    return m_studentDialog;
}

void SignInTool::openForTeacher(ClassToolHost &host)
{
    const ClientContext *context = ClientContext::clientContext;
    const QString page = context ? context->getParameter(SignInTool::kindName) : QString();
    if (!toolAddressConfigured(page, SignInTool::kindName))
        return;
    auto *view = new SignInView(host.toolArea(ClassToolArea::Board));
    view->setupView(kSignInViewSize.width() - 1, kSignInViewSize.height() - 1);
    const QString language = context && context->getLanguage() == QLatin1String("en")
                                     ? QStringLiteral("en")
                                     : QStringLiteral("zh");
    view->openUrl(QStringLiteral("%1?lang=%2&duration=%3&from=%4")
                          .arg(page,
                               language,
                               QString::number(view->getDuration()),
                               QStringLiteral("new")));
    view->show();
    view->raise();
    view->setFixedSize(kSignInViewSize);
    if (const QWidget *slide = host.toolArea(ClassToolArea::Slides)) {
        const QPoint corner((slide->width() - kSignInViewSize.width()) / 2,
                            (slide->height() - kSignInViewSize.height()) / 2);
        view->move(slide->mapToGlobal(corner));
    }
}

void SignInTool::receive(ClassToolHost &host, const QString &type, const QString &command)
{
    if (type == kSignOutType) {
        removeStudentDialog();
        return;
    }
    const User *self = appcontext::currentUser();
    if (self && !self->isStudent()) {
        qCDebug(lcSignIn) << "StudentClassBoard::onLargeClassSignIn is teacher";
        return;
    }
    removeStudentDialog();
    QTimer::singleShot(0, this, [this, &host, command] { runStudentDialog(host, command); });
}

void SignInTool::runStudentDialog(ClassToolHost &host, const QString &command)
{
    const QJsonObject start = ns_json::objectOfText(command);
    if (start.value(QLatin1String("cmd")).toString() != QLatin1String("start"))
        return;
    const int duration = start.value(QLatin1String("duration")).toInt();
    const QString signId = start.value(QLatin1String("id")).toString();

    const QPointer<ConfirmDialog> dialog = ConfirmDialog::createInst(
            host.toolArea(ClassToolArea::Board), ConfirmDlg_Tip, true, {}, {});
    m_studentDialog = dialog;
    dialog->setCountdownInterval(host.scaledMs(kCountdownTickMs));
    dialog->setAutoExit(duration);
    // The first tick at once: the text shows the time left before the
    // dialog does.
    dialog->slot_onTimerAutoExit();
    dialog->setOkText(UISettings::soleInstance()->getString(
            QStringLiteral("largeclassStudentSignInDlgBtnOK")));
    const QPointer<SignInTool> self(this);
    dialog->exec();
    // The run and the request keep the event loop going: the board, and its
    // tools with it, may go with its window meanwhile.
    if (!self)
        return;

    // A sign-out or a newer sign-in took this dialog away meanwhile.
    if (!dialog || m_studentDialog != dialog) {
        qCDebug(lcSignIn) << "StudentClassBoard::onLargeClassSignIn m_largeclassSignInDlg null";
        return;
    }
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (!user || !entry) {
        qCDebug(lcSignIn) << "StudentClassBoard::onLargeClassSignIn CurrentUser = "
                          << static_cast<const void *>(user)
                          << "CurrentClass = " << static_cast<const void *>(entry);
        return;
    }
    const bool answered = dialog->selectOk();
    const bool taken = sendAnswer(answered, host.classTeacherId(), signId);
    if (!self)
        return;
    if (answered) {
        ToastTipManager::instance()->makeToast(
                ToastTip_Auto,
                taken ? QStringLiteral("largeclassStudentSignInSuccess")
                      : QStringLiteral("largeclassStudentAnswerError"),
                kAnswerToastMs,
                nullptr);
        qCDebug(lcSignIn) << "StudentClassBoard::onLargeClassSignIn clicked button";
    } else {
        qCDebug(lcSignIn).noquote() << "StudentClassBoard::onLargeClassSignIn not clicked button:"
                                    << (taken ? "true" : "false");
    }
    // The request kept the event loop running: only this dialog goes.
    removeStudentDialog(dialog);
}

void SignInTool::removeStudentDialog(const ConfirmDialog *dialog)
{
    ConfirmDialog *current = m_studentDialog;
    if (!current || (dialog && dialog != current))
        return;
    m_studentDialog = nullptr;
    current->close();
    current->deleteLater();
}
