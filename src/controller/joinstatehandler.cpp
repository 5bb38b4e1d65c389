#include "joinstatehandler.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "notificationcenter.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcJoinState, "classdesk.joinstate")

const char *boolText(bool value)
{
    return value ? "true" : "false";
}
} // namespace

JoinStateHandler::JoinStateHandler()
    : SafeSingleton(true)
{}

bool JoinStateHandler::isClassover() const
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass)
        return true;
    const int status = context->currentClass->status;
    return status != 1 && status != 2;
}

void JoinStateHandler::startChannelJoin()
{
    if (isClassover())
        return;
    qCDebug(lcJoinState) << "JoinStateHandler:channel join";
    m_channel = JoinStep();
    m_channel.started = true;
}

void JoinStateHandler::channelJoinFinished(bool ok)
{
    if (isClassover())
        return;
    qCDebug(lcJoinState).nospace() << "JoinStateHandler:channel join finished:" << boolText(ok);
    m_channel.finished = true;
    if (!ok) {
        m_channel.joined = false;
        checkConnectFailed(JoinChannelFailed);
        return;
    }
    if (!m_channel.joined) {
        m_channel.joined = true;
        checkIsAllConnectSuccess();
    }
}

void JoinStateHandler::checkIsAllConnectSuccess()
{
    qCDebug(lcJoinState) << "JoinStateHandler:checkIsAllConnectSuccess";
    // The media join is not watched yet, so it never counts as joined.
}

void JoinStateHandler::checkConnectFailed(eJoinStateResult result)
{
    if (!m_channel.failed())
        return;
    qCDebug(lcJoinState) << "JoinStateHandler:checkConnectFailed:JOIN_CHANNEL_FAILED";
    notifyResult(result);
}

void JoinStateHandler::notifyResult(eJoinStateResult result)
{
    qCDebug(lcJoinState).nospace() << "JoinStateHandler:notifyResult:" << int(result);
    emit NotificationCenter::instance()->signal_stop_join_waiting(result);
}
