#include "connectstatehandler.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "view/common/toasttipmanager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConnectState, "classdesk.connectstate")

namespace {

const char kReconnectingKey[] = "reconnecting";
// The tip is a stay-up toast: the manager does not close it after this time.
const int kReconnectingToastMs = 5000;

// Reconnection is worth a tip only while the class can still go on.
bool classIsWaitingOrOngoing()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass)
        return false;
    const int status = context->currentClass->status;
    return status == 1 || status == 2;
}

} // namespace

ConnectStateHandler::ConnectStateHandler()
    : SafeSingleton(true)
{}

ConnectStateHandler::~ConnectStateHandler()
{
    reset();
}

void ConnectStateHandler::start()
{
    qCDebug(lcConnectState) << "ConnectStateHandler::start";
    m_started = true;
    closeDisconnectTip();
}

void ConnectStateHandler::reset()
{
    qCDebug(lcConnectState) << "ConnectStateHandler::reset";
    m_started = false;
    m_scribbleDisconnected = false;
    m_channelDisconnected = false;
    closeDisconnectTip();
}

void ConnectStateHandler::onChannelDisconnect()
{
    qCDebug(lcConnectState) << "ConnectStateHandler::onChannelDisconnect";
    if (!m_started)
        return;
    m_channelDisconnected = true;
    toastDisconnectTip();
    emit NotificationCenter::instance()->signal_net_disconnect(true);
}

void ConnectStateHandler::onChannelReconnect()
{
    if (!m_started)
        return;
    qCDebug(lcConnectState) << "ConnectStateHandler::onChannelReconnect";
    connectionBack(m_channelDisconnected, m_scribbleDisconnected);
}

void ConnectStateHandler::onScribbleDisconnect()
{
    if (!m_started)
        return;
    qCDebug(lcConnectState) << "ConnectStateHandler::onScribbleDisconnect";
    m_scribbleDisconnected = true;
    emit NotificationCenter::instance()->signal_net_disconnect(true);
}

void ConnectStateHandler::onScribbleReconnect()
{
    if (!m_started)
        return;
    qCDebug(lcConnectState) << "ConnectStateHandler::onScribbleReconnect";
    connectionBack(m_scribbleDisconnected, m_channelDisconnected);
}

void ConnectStateHandler::toastDisconnectTip()
{
    if (isTipShown() || !classIsWaitingOrOngoing())
        return;
    m_toastManager = ToastTipManager::instance();
    m_reconnectingToastId = m_toastManager->makeToast(
            ToastTip_Manual, QLatin1String(kReconnectingKey), kReconnectingToastMs, nullptr);
}

void ConnectStateHandler::closeDisconnectTip()
{
    if (m_reconnectingToastId > 0 && m_toastManager)
        m_toastManager->closeTip(m_reconnectingToastId);
    m_reconnectingToastId = 0;
}

bool ConnectStateHandler::isTipShown() const
{
    // The manager may have closed it for everyone (leaving the room closes all
    // toasts): then it is no longer shown.
    return m_reconnectingToastId > 0 && m_toastManager
           && m_toastManager->shownToastIds().contains(m_reconnectingToastId);
}

void ConnectStateHandler::connectionBack(bool &lost, bool otherLost)
{
    if (!lost)
        return;
    lost = false;
    if (otherLost)
        return;
    closeDisconnectTip();
    emit NotificationCenter::instance()->signal_net_disconnect(false);
}
