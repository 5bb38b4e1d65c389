#pragma once

#include <QList>
#include <QString>

#include <functional>

// One message held until the channel logs in.
struct MessageCacheItem
{
    QString type;    // channel message type: "stream", or "class" for class start and end
    QString message; // the text as the channel is to send it
    QString target;  // the receiver; empty for the whole room
    QString keyFlag; // "1" for class start and end, "0" for all others
};

/*
 * The messages sent while the channel is not logged in, first cached first;
 * they go out at the next login. No size limit, expiry or de-duplication:
 * everything said while offline is said once the channel is back. GUI thread.
 */
class StremMessageCache
{
public:
    using Sender = std::function<void(const MessageCacheItem &item)>;

    // The flush hands each item to send.
    explicit StremMessageCache(Sender send);

    // Nothing is kept during an experience lesson, which says nothing in class.
    void cacheMessage(const MessageCacheItem &item);
    void sendCachedMessage();
    // Drops what waits; each key message dropped is logged as not sent.
    void clearCachedMessage();

private:
    Sender m_send;
    QList<MessageCacheItem> m_items;
};
