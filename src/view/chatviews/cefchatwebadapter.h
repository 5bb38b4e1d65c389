#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

#include <QByteArray>
#include <QString>

/*
 * The chat page's bridge, bound to the chat view under the page object
 * "chatobj". Skeleton: its signals are those the chat panel, the member list
 * and the notice board follow; its operations do nothing until the chat page
 * contract comes, so nothing is sent and no login is reported yet. Owned by
 * its view. GUI thread.
 */
class CefChatWebAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    using CefWebAdapter::CefWebAdapter;

    // Asks the chat page to mute or unmute targetid in chat.
    void unspeakOperate(const QString &targetid, const QString &unspeak)
    {
        Q_UNUSED(targetid)
        Q_UNUSED(unspeak)
    }
    // The chat's unread message count, as the chat page last told it.
    int getUnreadMsgNum() const { return m_unreadMsgNum; }
    void resetUnreadMsgNum() { m_unreadMsgNum = 0; }
    // Asks the chat page to publish a class notice.
    void sendNoticeMsg(const QString &notice) { Q_UNUSED(notice) }

public Q_SLOTS:
    // Tells the chat page the unread count and whether the chat is in view.
    void onSendUnreadMessage(int number, bool bVisible)
    {
        Q_UNUSED(number)
        Q_UNUSED(bVisible)
    }
    // A message of the chat editor; stateok false while the chat is offline.
    void onSendMessage(const QString &message, bool stateok)
    {
        Q_UNUSED(message)
        Q_UNUSED(stateok)
    }
    // A picture sent into the chat began or ended its upload.
    void uploadpicStart(const QString &sendertag,
                        const QString &filename,
                        int width,
                        int height,
                        const QByteArray &picture)
    {
        Q_UNUSED(sendertag)
        Q_UNUSED(filename)
        Q_UNUSED(width)
        Q_UNUSED(height)
        Q_UNUSED(picture)
    }
    void uploadpicFinished(const QString &sendertag,
                           const QString &filename,
                           const QString &url,
                           int width,
                           int height)
    {
        Q_UNUSED(sendertag)
        Q_UNUSED(filename)
        Q_UNUSED(url)
        Q_UNUSED(width)
        Q_UNUSED(height)
    }

Q_SIGNALS:
    // The chat page logged in to the chat server, or lost it.
    void chatLogInSuccess();
    void chatDisconnect();
    void recivedNotice(QString message);
    void sigImUnreadMsgNumChanged(int totalNum);
    void signal_PublishNoticeResult(QString msg, bool result);

private:
    int m_unreadMsgNum = 0;
};
