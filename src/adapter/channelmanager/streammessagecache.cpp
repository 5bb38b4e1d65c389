#include "streammessagecache.h"

#include "utils/utility.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcCache, "classdesk.channel")
}

StremMessageCache::StremMessageCache(Sender send)
    : m_send(std::move(send))
{}

void StremMessageCache::cacheMessage(const MessageCacheItem &item)
{
    if (isExperienceLesson())
        return;
    m_items.append(item);
    qCDebug(lcCache).noquote() << QStringLiteral("IM:cached message:") + item.message;
}

void StremMessageCache::sendCachedMessage()
{
    // Taken out first: whatever a send causes cannot touch the list being sent.
    const QList<MessageCacheItem> items = std::exchange(m_items, {});
    for (const MessageCacheItem &item : items)
        m_send(item);
}

void StremMessageCache::clearCachedMessage()
{
    // Nothing else will tell that a class start or end never went out.
    for (const MessageCacheItem &item : qAsConst(m_items)) {
        if (item.keyFlag == QLatin1String("1"))
            qCWarning(lcCache).noquote()
                    << QStringLiteral("channellog:key message not sent, the room was left:")
                               + item.message;
    }
    m_items.clear();
}
