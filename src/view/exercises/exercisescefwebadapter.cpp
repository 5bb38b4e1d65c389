#include "view/exercises/exercisescefwebadapter.h"

#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/credentialmask.h"
#include "utils/utility.h"
#include "view/exercises/exercisesmanager.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcExercisesPage, "classdesk.view.exercises.page")

const QString kExercisesCefWebAdapterPageObject = QStringLiteral("webAdapter");

int g_remainTimeWaitMs = 3000;

} // namespace

ExercisesCefWebAdapter::ExercisesCefWebAdapter(CefWebView *view)
    : CefWebAdapter(view, kExercisesCefWebAdapterPageObject)
{
    // Again now that the exercise functions exist as well as the base's.
    RegisterJsObject(kExercisesCefWebAdapterPageObject);
}

int ExercisesCefWebAdapter::remainTimeWaitMs()
{
    return g_remainTimeWaitMs;
}

void ExercisesCefWebAdapter::setRemainTimeWaitMs(int milliseconds)
{
    g_remainTimeWaitMs = milliseconds;
}

bool ExercisesCefWebAdapter::acceptRequest(const char *function, const QStringList &arguments) const
{
    if (!callerIsExercisePage(function))
        return false;
    qCDebug(lcExercisesPage).noquote()
            << QStringLiteral("ExercisesCefWebAdapter::%1").arg(QLatin1String(function))
            << maskCredentialsInText(arguments.join(QLatin1Char(' ')));
    return true;
}

bool ExercisesCefWebAdapter::callerIsExercisePage(const char *function) const
{
    if (callerIsFrom(ExercisesManager::instance()->getUrl()))
        return true;
    qCWarning(lcExercisesPage).noquote()
            << QStringLiteral("ExercisesCefWebAdapter::%1 refused to a page of")
                       .arg(QLatin1String(function))
            << callerOrigin().toString();
    return false;
}

// --- scripts ---------------------------------------------------------------------------

void ExercisesCefWebAdapter::doGoBack()
{
    eval(QStringLiteral("window.webAdapter.doGoBack()"));
}

void ExercisesCefWebAdapter::photoUploaded(const QString &name,
                                           const QString &url,
                                           int width,
                                           int height)
{
    eval(QStringLiteral("window.webAdapter.photoUploadcallback('%1', '%2', '%3', '%4');")
                 .arg(jsStringContent(name),
                      jsStringContent(url),
                      QString::number(width),
                      QString::number(height)));
}

void ExercisesCefWebAdapter::notifyJslog(const QString &text)
{
    eval(QStringLiteral("window.webAdapter.notifyJslog('%1');").arg(jsStringContent(text)));
}

void ExercisesCefWebAdapter::getRemainTime(QObject *receiver, std::function<void(int)> done)
{
    if (!m_pWebView) {
        done(0);
        return;
    }
    // Whichever comes first, the page's answer or the wait's end, is told.
    auto pending = std::make_shared<std::function<void(int)>>(std::move(done));
    QPointer<QObject> alive(receiver);
    const auto finish = [pending, alive](int seconds) {
        if (!*pending)
            return;
        const auto callback = std::exchange(*pending, nullptr);
        if (alive)
            callback(seconds);
    };
    evalAsync(QStringLiteral("window.webAdapter.getRemainingTime();"),
              [finish](const QVariant &value) {
                  const int seconds = value.toInt();
                  qCDebug(lcExercisesPage) << "ExercisesCefWebAdapter::getRemainTime" << seconds;
                  finish(seconds);
              });
    QTimer::singleShot(g_remainTimeWaitMs, this, [finish] {
        qCWarning(lcExercisesPage) << "ExercisesCefWebAdapter::getRemainTime no answer, 0";
        finish(0);
    });
}

// --- queries ---------------------------------------------------------------------------

QString ExercisesCefWebAdapter::getCurrentUserId()
{
    const User *user = appcontext::currentUser();
    if (!callerIsExercisePage("getCurrentUserId") || !user)
        return QString();
    return user->id;
}

QString ExercisesCefWebAdapter::getCurrentClassId()
{
    const ClassEntry *entry = appcontext::currentClass();
    if (!callerIsExercisePage("getCurrentClassId") || !entry)
        return QString();
    return entry->getClassId();
}

QString ExercisesCefWebAdapter::getCurrentLessonId()
{
    const ClassEntry *entry = appcontext::currentClass();
    if (!callerIsExercisePage("getCurrentLessonId") || !entry)
        return QString();
    return entry->roomId;
}

QString ExercisesCefWebAdapter::getStartMsg()
{
    if (!callerIsExercisePage("getStartMsg"))
        return QString();
    return ExercisesManager::instance()->getCmdMsg();
}

// --- requests --------------------------------------------------------------------------

void ExercisesCefWebAdapter::logToC(QString text)
{
    qCDebug(lcExercisesPage).noquote()
            << "ExercisesCefWebAdapter::logToC" << maskCredentialsInText(text);
}

void ExercisesCefWebAdapter::exerciseStart(QString strcmd, bool bimagehave)
{
    if (acceptRequest("exerciseStart"))
        Q_EMIT signal_exerciseStart(strcmd, bimagehave);
}

void ExercisesCefWebAdapter::exerciseTeaching(QString strcmd)
{
    if (acceptRequest("exerciseTeaching"))
        Q_EMIT signal_exerciseTeaching(strcmd);
}

void ExercisesCefWebAdapter::exerciseAnswerEnd(QString strcmd)
{
    if (acceptRequest("exerciseAnswerEnd"))
        Q_EMIT signal_exerciseAnswerEnd(strcmd);
}

void ExercisesCefWebAdapter::exerciseCorrectAnswer(QString strcmd)
{
    if (!callerIsExercisePage("exerciseCorrectAnswer"))
        return;
    Q_EMIT signal_exerciseCorrectAnswer(strcmd);
}

void ExercisesCefWebAdapter::exerciseEnd()
{
    if (acceptRequest("exerciseEnd"))
        Q_EMIT signal_exerciseEnd();
}

void ExercisesCefWebAdapter::screenShot()
{
    if (acceptRequest("screenShot"))
        Q_EMIT signal_screenShot();
}

void ExercisesCefWebAdapter::showGoBack()
{
    if (acceptRequest("showGoBack"))
        Q_EMIT signal_showGoBack();
}

void ExercisesCefWebAdapter::hideGoBack()
{
    if (acceptRequest("hideGoBack"))
        Q_EMIT signal_hideGoBack();
}

void ExercisesCefWebAdapter::photoUpload()
{
    if (acceptRequest("photoUpload"))
        Q_EMIT signal_photoUpload();
}

void ExercisesCefWebAdapter::enableCloseBtn()
{
    if (acceptRequest("enableCloseBtn"))
        Q_EMIT signal_enableCloseBtn();
}

void ExercisesCefWebAdapter::disableCloseBtn()
{
    if (acceptRequest("disableCloseBtn"))
        Q_EMIT signal_disableCloseBtn();
}

void ExercisesCefWebAdapter::currentStep(QString step)
{
    if (acceptRequest("currentStep", {step}))
        Q_EMIT signal_currentStep(step);
}

void ExercisesCefWebAdapter::hideRefreshBtn()
{
    if (acceptRequest("hideRefreshBtn"))
        Q_EMIT signal_hideRefreshBtn();
}

void ExercisesCefWebAdapter::showRefreshBtn()
{
    if (acceptRequest("showRefreshBtn"))
        Q_EMIT signal_showRefreshBtn();
}

void ExercisesCefWebAdapter::hideMaxResetBtn()
{
    if (acceptRequest("hideMaxResetBtn"))
        Q_EMIT signal_hideMaxResetBtn();
}

void ExercisesCefWebAdapter::showMaxResetBtn()
{
    if (acceptRequest("showMaxResetBtn"))
        Q_EMIT signal_showMaxResetBtn();
}

void ExercisesCefWebAdapter::showMinBtn(bool show)
{
    if (acceptRequest("showMinBtn", {QLatin1String(show ? "true" : "false")}))
        Q_EMIT signal_showMinBtn(show);
}

void ExercisesCefWebAdapter::showQRcode()
{
    if (acceptRequest("showQRcode"))
        Q_EMIT signal_showQRcode();
}

void ExercisesCefWebAdapter::showStudentSubmitOKToast()
{
    if (acceptRequest("showStudentSubmitOKToast"))
        Q_EMIT signal_showStudentSubmitOKToast();
}

void ExercisesCefWebAdapter::showStudentSubmitFailToast()
{
    if (acceptRequest("showStudentSubmitFailToast"))
        Q_EMIT signal_showStudentSubmitFailToast();
}

void ExercisesCefWebAdapter::insertToScribble(QString strurl, QString strname)
{
    if (acceptRequest("insertToScribble", {strurl, strname}))
        Q_EMIT signal_insertToScribble(strurl, strname);
}

void ExercisesCefWebAdapter::showBig(QString strurl, QString strname, int iwidth, int iheigh)
{
    if (acceptRequest("showBig",
                      {strurl, strname, QString::number(iwidth), QString::number(iheigh)}))
        Q_EMIT signal_showBig(strurl, strname, iwidth, iheigh);
}

void ExercisesCefWebAdapter::resizewindow(int width, int height)
{
    if (acceptRequest("resizewindow", {QString::number(width), QString::number(height)}))
        Q_EMIT signal_resizeWindow(width, height);
}

void ExercisesCefWebAdapter::notifyRemainTime(int value)
{
    if (acceptRequest("notifyRemainTime", {QString::number(value)}))
        Q_EMIT signal_notifyRemainTime(value);
}
