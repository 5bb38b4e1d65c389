#include "view/exercises/exercisesmanager.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/imsession.h"
#include "clientcontextaccess.h"
#include "model/businessservice.h"
#include "model/user.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/transparentlayer.h"
#include "view/exercises/exercisesimsession.h"
#include "view/exercises/exercisesminview.h"
#include "view/exercises/exercisessmallview.h"
#include "view/exercises/exercisesstudentview.h"
#include "view/exercises/exercisesteacherview.h"
#include "view/exercises/exercisesview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

#include <climits>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcExercises, "classdesk.view.exercises")

const QString kExercisesManagerStart = QStringLiteral("start");
const QString kExercisesManagerTeaching = QStringLiteral("teaching");
const QString kExercisesManagerAnswerEnd = QStringLiteral("answerend");
const QString kExercisesManagerCorrect = QStringLiteral("correct");

// The small window stays a strip over the whiteboard.
const int kSmallViewMaxHeight = 200;

// An object parsed from text, or an empty one when text holds none.
QJsonObject exercisesManagerObjectOf(const QString &text, bool *ok = nullptr)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (ok)
        *ok = error.error == QJsonParseError::NoError && !document.isNull() && !document.isEmpty();
    return document.object();
}

// An integer key as decimal text; empty when absent.
QString integerText(const QJsonObject &object, const QString &key)
{
    if (!object.contains(key))
        return QString();
    return QString::number(object.value(key).toVariant().toLongLong());
}

QString queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString homeworkStatusParameter()
{
    return isConfigTestEvniornment() ? QStringLiteral("homeworkStatusTestUrl")
                                     : QStringLiteral("homeworkStatusUrl");
}

// The homework service's host: the class's own ("pelorinHostUrl") when it
// names one, else the configured one.
QString homeworkStatusHost()
{
    const QString configured = appcontext::parameter(QStringLiteral("pelorinHostUrl"));
    return configured.isEmpty() ? appcontext::parameter(homeworkStatusParameter()) : configured;
}

// The windows of the class room: the teacher's or the student's normal
// window, the student's small window and the teacher's minimised bar.
class ClassRoomExercisesViews : public ExercisesViewFactory
{
public:
    ExercisesView *createNormalView(bool teacher, QWidget *parent) override
    {
        if (teacher)
            return new ExercisesTeacherView(parent);
        return new ExercisesStudentView(parent);
    }
    ExercisesSmallView *createSmallView(QWidget *parent) override
    {
        return new ExercisesSmallView(parent, true);
    }
    ExercisesMinView *createMinView(QWidget *container) override
    {
        return new ExercisesMinView(container);
    }
};

} // namespace

ExercisesManager::ExercisesManager()
    : SafeSingleton(true)
{
    config.init(QStringLiteral("%1/%2").arg(StandardPath::getResourcePath(),
                                            QStringLiteral("exercises.ini")));
    apiCallBack = new APICallBack(this);
    viewFactory = std::make_unique<ClassRoomExercisesViews>();
    doConnectInternal();
}

ExercisesManager::~ExercisesManager() = default;

void ExercisesManager::setViewFactory(std::unique_ptr<ExercisesViewFactory> factory)
{
    viewFactory = std::move(factory);
}

// --- session ---------------------------------------------------------------------------

void ExercisesManager::createImSession()
{
    if (!imSession)
        imSession = QSharedPointer<ExercisesImSession>::create();
}

void ExercisesManager::registeImSession()
{
    if (imSession && ImSession::imSession)
        ImSession::imSession->registeNotifyModule(imSession.get());
}

void ExercisesManager::unRegisteImSession()
{
    if (imSession && ImSession::imSession)
        ImSession::imSession->unRegisteNotifyModule(imSession.get());
}

void ExercisesManager::doConnectExternal(QWidget *board)
{
    qCDebug(lcExercises) << "ExercisesManager::doConnectExternal" << board;
    if (!imSession || externalConnected)
        return;
    // The photo answer's camera requests reach every board through the
    // connections the board makes itself when it is built.
    if (isUserOfType("student"))
        roomaccess::followExercises(board, imSession.get());
    externalConnected = true;
}

void ExercisesManager::doDisConnectExternal(QWidget *board)
{
    qCDebug(lcExercises) << "ExercisesManager::doDisConnectExternal" << board;
    if (!imSession || !externalConnected)
        return;
    if (board)
        imSession->disconnect(board);
    externalConnected = false;
}

void ExercisesManager::doConnectInternal()
{
    if (internalConnected)
        return;
    connect(this,
            &ExercisesManager::signal_showview,
            this,
            &ExercisesManager::slot_showView,
            Qt::QueuedConnection);
    connect(this,
            &ExercisesManager::signal_showviewEndApi,
            this,
            &ExercisesManager::slot_showViewEndApi,
            Qt::QueuedConnection);
    connect(this, &ExercisesManager::signal_startTimer, this, &ExercisesManager::slot_startTimer);
    connect(apiCallBack,
            &APICallBack::signal_getFinished,
            this,
            &ExercisesManager::slot_getFinished);
    qCDebug(lcExercises) << "ExercisesManager::doConnectInternal";
    internalConnected = true;
}

void ExercisesManager::doDisConnectInternal()
{
    if (!internalConnected) {
        qCDebug(lcExercises) << "ExercisesManager::doDisConnectInternal signal unConnected,";
        return;
    }
    disconnect(this, &ExercisesManager::signal_showview, this, &ExercisesManager::slot_showView);
    disconnect(this,
               &ExercisesManager::signal_showviewEndApi,
               this,
               &ExercisesManager::slot_showViewEndApi);
    disconnect(
            this, &ExercisesManager::signal_startTimer, this, &ExercisesManager::slot_startTimer);
    disconnect(apiCallBack,
               &APICallBack::signal_getFinished,
               this,
               &ExercisesManager::slot_getFinished);
    internalConnected = false;
}

// --- teacher ---------------------------------------------------------------------------

void ExercisesManager::exercisesStart(const QString &strcmd, bool bimagehave)
{
    qCDebug(lcExercises).noquote() << "ExercisesManager::exercisesStart" << strcmd << bimagehave;
    const QJsonObject document = exercisesManagerObjectOf(strcmd);
    if (document.contains(QLatin1String("remainingTime")))
        notifyRemainTime(document.value(QLatin1String("remainingTime")).toVariant().toInt());
    saveLastImMsg(kExercisesManagerStart, strcmd, bimagehave);
    if (imSession)
        imSession->exercisesStart(strcmd, bimagehave, QString());
}

void ExercisesManager::exercisesTeaching(const QString &strcmd)
{
    stopTimer();
    saveLastImMsg(kExercisesManagerTeaching, strcmd, false);
    if (imSession)
        imSession->exercisesTeaching(strcmd, QString());
}

void ExercisesManager::exercisesAnswerEnd(const QString &strcmd)
{
    stopTimer();
    saveLastImMsg(kExercisesManagerAnswerEnd, strcmd, false);
    if (imSession)
        imSession->exercisesAnswerEnd(strcmd, QString());
}

void ExercisesManager::exerciseCorrectAnswer(const QString &strcmd, const QString &studentId)
{
    stopTimer();
    saveLastImMsg(kExercisesManagerCorrect, strcmd, false);
    if (imSession)
        imSession->exerciseCorrectAnswer(strcmd, studentId);
}

void ExercisesManager::exercisesEnd()
{
    stopTimer();
    saveLastImMsg(QString(), QString(), false);
    if (imSession)
        imSession->exercisesClose();
}

void ExercisesManager::reSendLastMsg(const QString &userId)
{
    if (!imSession)
        return;
    if (lastCmd == kExercisesManagerStart)
        imSession->exercisesStart(cmdMsg, useNorView, userId);
    else if (lastCmd == kExercisesManagerAnswerEnd)
        imSession->exercisesAnswerEnd(cmdMsg, userId);
    else if (lastCmd == kExercisesManagerTeaching)
        imSession->exercisesTeaching(cmdMsg, userId);
    else if (lastCmd == kExercisesManagerCorrect)
        imSession->exerciseCorrectAnswer(cmdMsg, userId);
}

void ExercisesManager::saveLastImMsg(const QString &cmd, const QString &strcmd, bool normal)
{
    lastCmd = cmd;
    cmdMsg = strcmd;
    useNorView = normal;
}

// --- countdown -------------------------------------------------------------------------

void ExercisesManager::notifyRemainTime(int seconds)
{
    qCDebug(lcExercises) << "ExercisesManager::notifyRemainTime" << seconds;
    if (!answerTimer) {
        answerTimer = new QTimer(this);
        connect(answerTimer,
                &QTimer::timeout,
                this,
                &ExercisesManager::slot_countDownToAnswersTimerOut);
    }
    answerTimer->stop();
    // Bound before the milliseconds: a large count would overflow and start
    // no countdown at all.
    answerTimer->start(qBound(0, seconds, INT_MAX / 1000) * 1000);
}

void ExercisesManager::stopTimer()
{
    if (answerTimer && answerTimer->isActive())
        answerTimer->stop();
}

bool ExercisesManager::isTimerRun() const
{
    return answerTimer && answerTimer->isActive();
}

void ExercisesManager::slot_startTimer(int seconds)
{
    qCDebug(lcExercises) << "ExercisesManager::slot_startTimer" << seconds;
    notifyRemainTime(seconds);
}

void ExercisesManager::slot_countDownToAnswersTimerOut()
{
    qCDebug(lcExercises) << "ExercisesManager::slot_countDownToAnswersTimerOut";
    // Stopped even without a user: a repeating countdown has nothing to repeat.
    stopTimer();
    if (!appcontext::currentUser())
        return;
    if (isUserOfType(QStringLiteral("teacher"))) {
        const bool started = lastCmd == kExercisesManagerStart;
        if (started)
            lastCmd = kExercisesManagerTeaching;
        if (!norView)
            showView(parentWidget, cmdMsg, true);
        return;
    }
    qCDebug(lcExercises) << "ExercisesManager::slot_countDownToAnswersTimerOut student";
    showView(parentWidget, cmdMsg, true);
}

// --- student ---------------------------------------------------------------------------

void ExercisesManager::showStartView(QWidget *parent, const QString &strcmd, bool bimagehave)
{
    lastCmd = kExercisesManagerStart;
    qCDebug(lcExercises).noquote() << "ExercisesManager::showStartView show cmd=" << strcmd
                                   << "    bhaveimage=" << (bimagehave ? "true" : "false");
    doConnectInternal();
    cmdMsg = strcmd;
    useNorView = bimagehave;
    parentWidget = parent;
    BusinessService *business = appcontext::businessService();
    if (!business) {
        qCWarning(lcExercises) << "ExercisesManager::showStartView no business client";
        Q_EMIT signal_showviewEndApi();
        return;
    }
    // Without the service the status is unknown: the student is told, and
    // the exercise shows as for one not answered yet.
    if (!toolAddressConfigured(homeworkStatusHost(), homeworkStatusParameter())) {
        Q_EMIT signal_showviewEndApi();
        return;
    }
    business->asyncGetWidthHost(
            apiCallBack, QStringLiteral("ExercisesgetStatus"), getStatusUrl(strcmd), QString());
}

void ExercisesManager::slot_showViewEndApi()
{
    if (cmdMsg.isEmpty()) {
        qCDebug(lcExercises) << "ExercisesManager::slot_showViewEndApi strmsg is Empty, drop";
        return;
    }
    if (norView)
        norView->refreshshowView(getUrl());
    else
        showView(parentWidget, cmdMsg, useNorView);
}

void ExercisesManager::showAnswerEndView(QWidget *parent, const QString &strcmd, bool normal)
{
    lastCmd = kExercisesManagerAnswerEnd;
    showView(parent, strcmd, normal);
}

void ExercisesManager::showCorrectView(QWidget *parent, const QString &strcmd, bool normal)
{
    lastCmd = kExercisesManagerCorrect;
    showView(parent, strcmd, normal);
}

// --- windows ---------------------------------------------------------------------------

void ExercisesManager::showView(QWidget *parent, const QString &strcmd, bool normal)
{
    qCDebug(lcExercises).noquote() << "ExercisesManager::showView show" << strcmd;
    doConnectInternal();
    roomaccess::restoreMainWindow();
    cmdMsg = strcmd;
    useNorView = normal;
    parentWidget = parent;
    if (normal)
        showNorView();
    else
        showSmallView();
}

bool ExercisesManager::canOpenWindow() const
{
    if (roomaccess::isUpdateDialogShown()) {
        qCDebug(lcExercises) << "ExercisesManager isShowupdatedlg true";
        return false;
    }
    if (!getMainWindow() || roomaccess::shownDialog()) {
        qCDebug(lcExercises) << "ExercisesManager un show";
        return false;
    }
    if (!viewFactory) {
        qCWarning(lcExercises) << "ExercisesManager: no exercise windows to open";
        return false;
    }
    return true;
}

void ExercisesManager::showNorView()
{
    if (norView) {
        qCDebug(lcExercises).noquote()
                << "ExercisesManager::showView is in show, refresh this cmdMsg=" << cmdMsg;
        norView->refreshshowView(QString());
        return;
    }
    if (smallView) {
        showViewType = 3;
        smallView->close();
        qCDebug(lcExercises) << "ExercisesManager close small view showviewtyp" << showViewType;
        return;
    }
    if (minView) {
        showViewType = 3;
        minView->close();
        return;
    }
    if (!canOpenWindow())
        return;
    QWidget *window = getMainWindow();
    QWidget *layer = getTransparentLayer();
    norView = viewFactory->createNormalView(isUserOfType(QStringLiteral("teacher")),
                                            layer ? layer : static_cast<QWidget *>(window));
    if (!norView)
        return;
    roomaccess::onDialogShown(norView);
    if (BusinessService *business = appcontext::businessService())
        connect(business,
                &BusinessService::signal_UploadpicFinished,
                norView.data(),
                &ExercisesView::slot_uploadpicFinished);
    else
        qCWarning(lcExercises) << "ExercisesManager::showNorView error business=null";
    QString address = getUrl();
    if (!lastUrlWithMin.isEmpty())
        address = std::exchange(lastUrlWithMin, QString());
    norView->showView(parentWidget, address);
}

void ExercisesManager::showSmallView()
{
    if (smallView) {
        smallView->resetRetryCount();
        smallView->reload();
        qCDebug(lcExercises) << "ExercisesManager::showSmallView reLoadUrl";
        return;
    }
    if (norView) {
        showViewType = 1;
        norView->close();
        norView = nullptr;
        qCDebug(lcExercises) << "ExercisesManager::showSmallView close nor view";
        return;
    }
    if (!canOpenWindow())
        return;
    qCDebug(lcExercises) << "ExercisesManager::showSmallView show small view";
    smallView = viewFactory->createSmallView(parentWidget);
    if (!smallView)
        return;
    connect(smallView,
            &ExercisesSmallView::signal_showPhotoUpload,
            this,
            &ExercisesManager::slot_showPhotoUpload);
    connect(smallView,
            &ExercisesSmallView::signal_showResult,
            this,
            &ExercisesManager::slot_showResult);
    QString address = getUrl();
    address += address.indexOf(QLatin1String("?lang=")) > 0 ? QLatin1Char('&') : QLatin1Char('?');
    address += QLatin1String("miniWindow=true");
    smallView->openUrl(address);
    smallView->setMaximumHeight(kSmallViewMaxHeight);
    smallView->deleteLater();
    smallView->run();
    smallView = nullptr;
    Q_EMIT signal_showview();
}

void ExercisesManager::showMinView()
{
    if (smallView) {
        qCDebug(lcExercises) << "ExercisesManager::showMinView eror Small is show, drop";
        return;
    }
    if (norView) {
        qCDebug(lcExercises) << "ExercisesManager::showMinView eror nor is show, drop";
        return;
    }
    if (!minViewContainer)
        minViewContainer = getMainWindow();
    if (!minView) {
        if (!viewFactory) {
            qCWarning(lcExercises) << "ExercisesManager: no exercise windows to open";
            return;
        }
        minView = viewFactory->createMinView(minViewContainer);
        if (!minView)
            return;
        connect(minView,
                &ExercisesMinView::signal_showNorView,
                this,
                &ExercisesManager::slot_showNorView,
                Qt::QueuedConnection);
        connect(minView,
                &QObject::destroyed,
                this,
                &ExercisesManager::slot_minViewdestroyed,
                Qt::QueuedConnection);
    }
    minView->setRemainingTime(minViewRemainTime);
    minView->setContainerFrame(minViewContainer);
    minView->show();
}

void ExercisesManager::slot_showView()
{
    qCDebug(lcExercises) << "ExercisesManager::slot_showView showViewType" << showViewType;
    const int type = std::exchange(showViewType, 0);
    switch (type) {
    case 1:
        showView(parentWidget, cmdMsg, false);
        break;
    case 2:
        showMinView();
        break;
    case 3:
        showView(parentWidget, cmdMsg, true);
        showMinView();
        break;
    default:
        break;
    }
}

void ExercisesManager::slot_minViewdestroyed()
{
    minView = nullptr;
    slot_showView();
}

void ExercisesManager::slot_showPhotoUpload()
{
    showPhotoUpload = true;
    showViewType = 3;
}

void ExercisesManager::slot_showResult()
{
    showViewType = 3;
}

void ExercisesManager::slot_showNorView()
{
    showViewType = 3;
}

void ExercisesManager::setShowMinView(int remainSeconds, const QString &url)
{
    qCDebug(lcExercises) << "ExercisesManager::setShowMinView" << remainSeconds;
    lastUrlWithMin = url;
    minViewRemainTime = remainSeconds;
    showViewType = 2;
}

void ExercisesManager::setMinViewContainerFrame(QWidget *frame)
{
    minViewContainer = frame;
}

void ExercisesManager::resizeSmallView()
{
    if (smallView)
        smallView->resizeMovePos();
}

void ExercisesManager::closeView()
{
    qCDebug(lcExercises) << "ExercisesManager::closeView";
    doDisConnectInternal();
    if (norView)
        norView->close();
    if (smallView)
        smallView->close();
    if (minView)
        minView->close();
    norView = nullptr;
    smallView = nullptr;
    minView = nullptr;
    cleardata();
}

void ExercisesManager::cleardata()
{
    stopTimer();
    lastCmd.clear();
    cmdMsg.clear();
    useNorView = true;
    showViewType = 0;
}

void ExercisesManager::fromViewClose()
{
    norView = nullptr;
    if (lastCmd == kExercisesManagerAnswerEnd || lastCmd == kExercisesManagerTeaching)
        saveLastImMsg(QString(), QString(), false);
}

// --- helpers for the windows -----------------------------------------------------------

void ExercisesManager::teacherSnapShotBlackBoard(const QString &name)
{
    roomaccess::saveBlackBoardForExercises(name);
}

FrameBase *ExercisesManager::getRefreshFrame() const
{
    return roomaccess::refreshFrame();
}

void ExercisesManager::showToast(const QString &text)
{
    makeToast(ToastTip_Auto, text, 5000);
}

bool ExercisesManager::setDialogShown(QWidget *w)
{
    if (!getMainWindow() || roomaccess::shownDialog())
        return false;
    roomaccess::onDialogShown(w);
    return true;
}

bool ExercisesManager::removeDialogShown()
{
    if (!getMainWindow())
        return false;
    roomaccess::onDialogShown(nullptr);
    return true;
}

QWidget *ExercisesManager::getMainWindow() const
{
    return roomaccess::mainWindow();
}

WhiteBoardPanel *ExercisesManager::getWhiteBoardPanel() const
{
    return roomaccess::whiteBoardPanel();
}

TransparentLayer *ExercisesManager::getTransparentLayer() const
{
    return roomaccess::transparentLayer();
}

bool ExercisesManager::isTeacher() const
{
    return isUserOfType(QStringLiteral("teacher"));
}

bool ExercisesManager::isUserOfType(const QString &type) const
{
    const User *user = appcontext::currentUser();
    return user && user->type == type;
}

// --- addresses and the homework status -------------------------------------------------

QString ExercisesManager::getTestUrl() const
{
    const QVariant value = config.getValue(QStringLiteral("config"), QStringLiteral("testurl"));
    // An absent key reads as -1.
    return value.type() == QVariant::String ? value.toString() : QString();
}

QString ExercisesManager::getUrl() const
{
    const bool student = isUserOfType(QStringLiteral("student"));
    QString url = appcontext::parameter(student ? QStringLiteral("studentExercisesUrl")
                                                : QStringLiteral("teacherExercisesUrl"));
    const QString testUrl = getTestUrl();
    if (testUrl.size() > 5)
        url = testUrl;
    url += appcontext::interfaceInEnglish() ? QLatin1String("?lang=en&")
                                            : QLatin1String("?lang=zh&");
    if (student && (lastCmd == kExercisesManagerCorrect || lastCmd == kExercisesManagerAnswerEnd)) {
        const QJsonValue id = exercisesManagerObjectOf(cmdMsg).value(QLatin1String("exerciseId"));
        url += QLatin1String("exerciseId=") + id.toVariant().toString();
    }
    return url;
}

QString ExercisesManager::getStatusUrl(const QString &strcmd)
{
    bool parsed = false;
    const QJsonObject document = exercisesManagerObjectOf(strcmd, &parsed);
    QString orgLessonId, classId, lessonId, assignmentId;
    if (parsed) {
        orgLessonId = integerText(document, QStringLiteral("org_lesson_id"));
        classId = integerText(document, QStringLiteral("class_id"));
        lessonId = integerText(document, QStringLiteral("lesson_id"));
        assignmentId = integerText(document, QStringLiteral("assignment_id"));
    }
    const QJsonObject handed = exercisesManagerObjectOf(appcontext::nimboMsg(), &parsed);
    if (parsed && handed.contains(QLatin1String("student_id")))
        studentId = integerText(handed, QStringLiteral("student_id"));

    const QString host = homeworkStatusHost();
    const User *user = appcontext::currentUser();
    const QString token = user ? user->token : QString();
    return QStringLiteral("%1/pc/student/custom_homework/detailWithAnswer?assignment_id=%2"
                          "&lesson_id=%3&org_class_id=%4&org_lesson_id=%5&student_id=%6&token=%7"
                          "&type=6")
            .arg(host,
                 queryValue(assignmentId),
                 queryValue(lessonId),
                 queryValue(classId),
                 queryValue(orgLessonId),
                 queryValue(studentId),
                 queryValue(token));
}

void ExercisesManager::slot_getFinished(const QString &name, const QString &body)
{
    qCDebug(lcExercises).noquote() << "ExercisesManager::slot_getFinished" << name << body;
    bool parsed = false;
    const QJsonObject reply = exercisesManagerObjectOf(body, &parsed);
    if (!parsed) {
        Q_EMIT signal_showviewEndApi();
        return;
    }
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    const QJsonArray history = data.value(QLatin1String("answer_history")).toArray();
    for (const QJsonValue &entry : history) {
        const QJsonObject student
                = entry.toObject().value(QLatin1String("student_info")).toObject();
        if (!student.contains(QLatin1String("id"))
            || integerText(student, QStringLiteral("id")) != studentId)
            continue;
        // Answered already: the window waits for the countdown.
        if (data.contains(QLatin1String("deadline_timestamp"))
            && reply.contains(QLatin1String("meta"))) {
            const qint64 now = qint64(reply.value(QLatin1String("meta"))
                                              .toObject()
                                              .value(QLatin1String("timestamp"))
                                              .toDouble());
            const qint64 difference
                    = now - integerText(data, QStringLiteral("deadline_timestamp")).toLongLong();
            if (difference > 0)
                Q_EMIT signal_startTimer(int(qMin<qint64>(difference, INT_MAX / 1000)));
        }
        return;
    }
    Q_EMIT signal_showviewEndApi();
}
