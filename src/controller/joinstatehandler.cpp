#include "joinstatehandler.h"

#include "clientcontext.h"
#include "controller/connectstatehandler.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "report/modules/reportavkeyevent.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportscribbleinfo.h"
#include "utils/booltext.h"
#include "utils/viewutility/viewutility.h"

#include <QLoggingCategory>
#include <QTimerEvent>

namespace {
Q_LOGGING_CATEGORY(lcJoinState, "classdesk.joinstate")

const int kCheckIntervalMs = 2000;
const int kAvJoinLimitSecs = 30;
const int kScribbleJoinLimitSecs = 50;
const int kDocRecoverLimitMs = 10000;
const int kFailTipShowMs = 3000;
// The toasts stay until closed; the manager does not use this time for them.
const int kToastMs = 5000;

const char kWaitingKey[] = "waitingconnect";
const char kAvFailedKey[] = "streamInitFailed";
const char kChannelFailedKey[] = "channelconnectfailed";
const char kScribbleFailedKey[] = "scribbleconnectfailed";
const char kDocRecoverFailedKey[] = "docrecoverfailed";

} // namespace

JoinStateHandler::JoinStateHandler()
    : SafeSingleton(true)
{}

JoinStateHandler::~JoinStateHandler()
{
    reset();
}

bool JoinStateHandler::isClassover() const
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass)
        return true;
    const int status = context->currentClass->status;
    return status != 1 && status != 2;
}

void JoinStateHandler::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime JoinStateHandler::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void JoinStateHandler::startShowWaitingTip()
{
    if (isClassover())
        return;
    qCDebug(lcJoinState) << "JoinStateHandler::start Show connecting Tip";
    m_waitingToast = makeToast(ToastTip_Manual, QLatin1String(kWaitingKey), kToastMs);
    emit NotificationCenter::instance()->signal_start_join_waiting();
}

void JoinStateHandler::startChannelJoin()
{
    if (isClassover())
        return;
    qCDebug(lcJoinState) << "JoinStateHandler:channel join";
    m_channel = JoinStep();
    m_channel.started = true;
}

void JoinStateHandler::startAvJoin()
{
    if (isClassover())
        return;
    qCDebug(lcJoinState) << "JoinStateHandler:av join";
    m_avJoinStart = now();
    m_av = JoinStep();
    m_av.started = true;
    startAVCheckTimeOutTimer();
}

void JoinStateHandler::startScribbleJoin()
{
    if (isClassover())
        return;
    qCDebug(lcJoinState) << "JoinStateHandler:scribble join";
    m_scribble = JoinStep();
    m_scribble.started = true;
    m_scribbleJoinStart = now();
    startScribbleCheckTimer();
}

void JoinStateHandler::startRecoverDoc()
{
    stopDocRecoverTimeOutCheckTimer();
    if (isClassover())
        return;
    m_docRecover.started = true;
    m_docRecover.succeeded = false;
    m_docRecover.finished = false;
    qCDebug(lcJoinState) << "JoinStateHandler:startRecoverDoc";
    emit NotificationCenter::instance()->signal_enable_user_operate(false);
    // Once the room is joined the all-joined check does not run again, and
    // it is what would start the time limit: without it a recovery that never
    // reports back would block the user for good.
    if (allStepsJoined())
        startDocRecoverTimeOutCheckTimer();
}

void JoinStateHandler::channelJoinFinished(bool ok)
{
    if (isClassover())
        return;
    qCDebug(lcJoinState).nospace() << "JoinStateHandler:channel join finished:" << boolWord(ok);
    m_channel.finished = true;
    if (!ok) {
        m_channel.joined = false;
        checkConnectFailed(JoinChannelFailed);
        return;
    }
    stepJoined(m_channel);
    closeAndForget(m_channelFailToast);
}

void JoinStateHandler::avJoinFinished(bool ok)
{
    if (isClassover())
        return;
    qCDebug(lcJoinState).nospace() << "JoinStateHandler:av join finished:" << boolWord(ok);
    m_av.finished = true;
    if (ok)
        stepJoined(m_av);
    else
        checkConnectFailed(JoinAvFailed);
}

void JoinStateHandler::scribbleJoinFinished(bool ok)
{
    if (isClassover())
        return;
    qCDebug(lcJoinState).nospace() << "JoinStateHandler:scribble join finished:" << boolWord(ok);
    m_scribble.finished = true;
    if (!ok) {
        m_scribble.joined = false;
        checkConnectFailed(JoinScribbleFailed);
        return;
    }
    stepJoined(m_scribble);
    closeAndForget(m_scribbleFailToast);
}

void JoinStateHandler::recoverDocFinished(bool ok)
{
    stopDocRecoverTimeOutCheckTimer();
    if (isClassover())
        return;
    qCDebug(lcJoinState).nospace() << "JoinStateHandler::recoverDocFinished:" << boolWord(ok);
    m_docRecover.succeeded = ok;
    m_docRecover.finished = true;
    checkIsAllConnectSuccess();
    emit NotificationCenter::instance()->signal_enable_user_operate(true);
}

void JoinStateHandler::stepJoined(JoinStep &step)
{
    if (step.joined)
        return;
    step.joined = true;
    checkIsAllConnectSuccess();
}

bool JoinStateHandler::allStepsJoined() const
{
    return m_channel.joined && m_av.joined && isScribbleJoinSuccess();
}

void JoinStateHandler::checkIsAllConnectSuccess()
{
    qCDebug(lcJoinState) << "JoinStateHandler:checkIsAllConnectSuccess";
    if (allStepsJoined())
        checkRecoverDocAfterConnectSuccess();
}

void JoinStateHandler::checkRecoverDocAfterConnectSuccess()
{
    qCDebug(lcJoinState) << "JoinStateHandler:checkRecoverDocAfterConnectSuccess";
    if (!m_docRecover.started || (m_docRecover.finished && m_docRecover.succeeded)) {
        notifyResult(JoinAllSucceeded);
    } else if (!m_docRecover.finished) {
        qCDebug(lcJoinState) << "JoinStateHandler:wait doc recover callback";
        startDocRecoverTimeOutCheckTimer();
    } else {
        notifyResult(JoinDocRecoverFailed);
        startDocRecoverFailTipCloseTimer();
        ReportCommonLog::keyInfo(QStringLiteral("common"), QStringLiteral("8"), QString());
    }
}

void JoinStateHandler::checkConnectFailed(eJoinStateResult result)
{
    const char *line = nullptr;
    if (isAVJoinFailed()) {
        result = JoinAvFailed;
        line = "JoinStateHandler:checkConnectFailed:JOIN_AV_FAILED";
    } else if (!isChannelJoinFailed() && !isScribbleJoinFailed()) {
        return;
    } else if (!isChannelJoinFailed()) {
        result = JoinScribbleFailed;
        line = "JoinStateHandler:checkConnectFailed:JOIN_SCRIBBLE_FAILED";
    } else if (!isScribbleJoinFailed()) {
        result = JoinChannelFailed;
        line = "JoinStateHandler:checkConnectFailed:JOIN_CHANNEL_FAILED";
    } else {
        if (result == JoinScribbleFailed)
            result = JoinScribbleAfterChannelFailed;
        else if (result == JoinChannelFailed)
            result = JoinChannelAfterScribbleFailed;
        line = "JoinStateHandler:checkConnectFailed:JOIN_CHANNEL_SCRIBBLE_FAILED";
    }
    qCDebug(lcJoinState) << line;
    notifyResult(result);
}

void JoinStateHandler::notifyResult(eJoinStateResult result)
{
    qCDebug(lcJoinState).nospace() << "JoinStateHandler:notifyResult:" << int(result);
    showToastTip(result);
    emit NotificationCenter::instance()->signal_stop_join_waiting(result);
}

void JoinStateHandler::showToastTip(eJoinStateResult result)
{
    switch (result) {
    case JoinAllSucceeded:
        closeToast(m_waitingToast);
        closeToast(m_channelFailToast);
        closeToast(m_scribbleFailToast);
        m_waitingToast = m_channelFailToast = m_scribbleFailToast = 0;
        ConnectStateHandler::instance()->start();
        break;
    case JoinAvFailed:
        updateToastText(m_waitingToast, QLatin1String(kAvFailedKey));
        break;
    case JoinChannelFailed:
        updateToastText(m_waitingToast, QLatin1String(kChannelFailedKey));
        break;
    case JoinScribbleFailed:
        updateToastText(m_waitingToast, QLatin1String(kScribbleFailedKey));
        break;
    case JoinScribbleAfterChannelFailed:
        showSeparateFailure(m_scribbleFailToast, QLatin1String(kScribbleFailedKey));
        break;
    case JoinChannelAfterScribbleFailed:
        showSeparateFailure(m_channelFailToast, QLatin1String(kChannelFailedKey));
        break;
    case JoinDocRecoverFailed:
        showWaitingText(QLatin1String(kDocRecoverFailedKey));
        break;
    }
}

void JoinStateHandler::showWaitingText(const QString &key)
{
    // A recovery that fails after the room was joined finds the waiting
    // toast closed: its failure gets a toast again, closed with the result
    // that follows it.
    if (toastShown(m_waitingToast))
        updateToastText(m_waitingToast, key);
    else
        m_waitingToast = makeToast(ToastTip_Manual, key, kToastMs);
}

void JoinStateHandler::showSeparateFailure(int &toastId, const QString &key)
{
    // A toast with a text already shown replaces the one showing it. The two
    // network failures read alike, so a second one would take away the
    // waiting toast, and with it the first failure once the second heals:
    // the failure already on screen says it for both.
    if (toastTextShown(key))
        return;
    toastId = makeToast(ToastTip_Manual, key, kToastMs);
}

void JoinStateHandler::closeAndForget(int &toastId)
{
    if (toastId == 0)
        return;
    closeToast(toastId);
    toastId = 0;
}

void JoinStateHandler::closeExtraToastTip()
{
    closeAndForget(m_channelFailToast);
    closeAndForget(m_scribbleFailToast);
}

void JoinStateHandler::startAVCheckTimeOutTimer()
{
    qCDebug(lcJoinState) << "JoinStateHandler::startAVCheckTimeOutTimer";
    startTimerOnce(m_avCheckTimer, kCheckIntervalMs);
}

void JoinStateHandler::stopAVCheckTimer()
{
    qCDebug(lcJoinState) << "JoinStateHandler::stopAVCheckTimer";
    stopTimer(m_avCheckTimer);
}

void JoinStateHandler::startScribbleCheckTimer()
{
    qCDebug(lcJoinState) << "JoinStateHandler::startScribbleCheckTimer";
    startTimerOnce(m_scribbleCheckTimer, kCheckIntervalMs);
}

void JoinStateHandler::stopScribbleCheckTimer()
{
    qCDebug(lcJoinState) << "JoinStateHandler::stopScribbleCheckTimer";
    stopTimer(m_scribbleCheckTimer);
}

void JoinStateHandler::startDocRecoverTimeOutCheckTimer()
{
    startTimerOnce(m_docRecoverTimeoutTimer, kDocRecoverLimitMs);
}

void JoinStateHandler::stopDocRecoverTimeOutCheckTimer()
{
    stopTimer(m_docRecoverTimeoutTimer);
}

void JoinStateHandler::startDocRecoverFailTipCloseTimer()
{
    startTimerOnce(m_failTipCloseTimer, kFailTipShowMs);
}

void JoinStateHandler::stopDocRecoverFailTipCloseTimer()
{
    stopTimer(m_failTipCloseTimer);
}

void JoinStateHandler::startTimerOnce(int &timerId, int intervalMs)
{
    if (timerId == 0)
        timerId = startTimer(intervalMs);
}

void JoinStateHandler::stopTimer(int &timerId)
{
    if (timerId != 0)
        killTimer(timerId);
    timerId = 0;
}

void JoinStateHandler::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == 0)
        return;
    if (id == m_avCheckTimer)
        onAvCheckTick();
    else if (id == m_scribbleCheckTimer)
        onScribbleCheckTick();
    else if (id == m_failTipCloseTimer)
        onFailTipCloseTick();
    else if (id == m_docRecoverTimeoutTimer)
        onDocRecoverTimeout();
    else
        QObject::timerEvent(event);
}

void JoinStateHandler::onAvCheckTick()
{
    if (!m_av.started || m_av.joined) {
        stopAVCheckTimer();
        return;
    }
    if (!m_avJoinStart.isValid() || m_avJoinStart.secsTo(now()) <= kAvJoinLimitSecs)
        return;
    qCDebug(lcJoinState) << "JoinStateHandler::timerEvent:av timeout";
    m_av.joined = false;
    m_av.finished = true;
    ReportAVKeyEvent::reportKeyEventRet(QStringLiteral("av_join_ret"),
                                        QStringLiteral("1000"),
                                        QStringLiteral("av_join_ret"),
                                        1,
                                        QStringLiteral("timeout"),
                                        QString());
    stopAVCheckTimer();
    checkConnectFailed(JoinAvFailed);
}

void JoinStateHandler::onScribbleCheckTick()
{
    if (!m_scribble.started || m_scribble.joined) {
        stopScribbleCheckTimer();
        return;
    }
    if (m_scribbleJoinStart.secsTo(now()) <= kScribbleJoinLimitSecs)
        return;
    qCDebug(lcJoinState) << "JoinStateHandler::timerEvent:scribble timeout";
    m_scribble.joined = false;
    m_scribble.finished = true;
    stopScribbleCheckTimer();
    checkConnectFailed(JoinScribbleFailed);
    ReportScribbleInfo::joinRoomResult(REPORT_SCRRIBLEJOIN_FAILED, QStringLiteral("timeout"));
}

void JoinStateHandler::onFailTipCloseTick()
{
    notifyResult(JoinAllSucceeded);
    stopDocRecoverFailTipCloseTimer();
}

void JoinStateHandler::onDocRecoverTimeout()
{
    stopDocRecoverTimeOutCheckTimer();
    recoverDocFinished(false);
}

void JoinStateHandler::reset()
{
    stopAVCheckTimer();
    stopScribbleCheckTimer();
    stopDocRecoverFailTipCloseTimer();
    stopDocRecoverTimeOutCheckTimer();
    m_channel = JoinStep();
    m_av = JoinStep();
    m_scribble = JoinStep();
    m_docRecover = DocRecoverStep();
    m_avJoinStart = QDateTime();
    m_scribbleJoinStart = QDateTime();
    m_waitingToast = m_channelFailToast = m_scribbleFailToast = 0;
    qCDebug(lcJoinState) << "JoinStateHandler:reset";
}
