#pragma once

#include "classstore.h"

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QString>

/*
 * Values made from the store's rows, per key, kept until any thread writes
 * to the store: an answer that many callers ask for over and over is made
 * once per change instead of once per call. Any thread may use it. The keys
 * are the caller's to bound (a class that exists, not any text a request
 * names).
 */
template<typename Value>
class StoreCache
{
public:
    explicit StoreCache(const ClassStore &store)
        : m_store(store)
    {}

    // The value kept for the key, or make()'s, kept for the next caller.
    template<typename Make>
    Value value(const QString &key, const Make &make)
    {
        // Counted before reading: a write that lands during make() leaves
        // the value kept under a count that is already behind.
        const quint64 writes = m_store.writeCount();
        {
            QMutexLocker lock(&m_mutex);
            const auto kept = m_values.constFind(key);
            if (kept != m_values.cend() && kept->first == writes)
                return kept->second;
        }
        const Value made = make();
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, {writes, made});
        return made;
    }

private:
    const ClassStore &m_store;
    QMutex m_mutex;
    QHash<QString, QPair<quint64, Value>> m_values;
};
