#pragma once

#include "utils/safesingleton.h"

#include <QObject>
#include <QPointer>

class ToastTipManager;

/*
 * Watches the two connections of a joined class room, the in-class message
 * channel and the whiteboard server: while the channel is lost a
 * "reconnecting" toast stays up (only while the class is waiting or under
 * way), and the hub's signal_net_disconnect says true on every loss and false
 * once both connections are back.
 *
 * Armed by the join sequence once the class room is fully joined; idle again
 * after reset(), when the room is left. While idle only the channel loss is
 * logged. One instance, made on first use; GUI thread.
 */
class ConnectStateHandler : public QObject, public ns_utils::SafeSingleton<ConnectStateHandler>
{
    Q_OBJECT

public:
    ConnectStateHandler();
    ~ConnectStateHandler() override;

    void start();
    void reset();

    void onChannelDisconnect();
    void onChannelReconnect();
    void onScribbleDisconnect();
    void onScribbleReconnect();

    void toastDisconnectTip();
    void closeDisconnectTip();

    bool isStarted() const { return m_started; }

private:
    bool isTipShown() const;
    // One connection is back (when it was lost); once the other one is up as
    // well, the tip goes and the hub hears it.
    void connectionBack(bool &lost, bool otherLost);

    bool m_started = false;
    bool m_scribbleDisconnected = false;
    bool m_channelDisconnected = false;
    int m_reconnectingToastId = 0;
    // The manager that shows the tip; at exit it may be gone before us.
    QPointer<ToastTipManager> m_toastManager;
};
