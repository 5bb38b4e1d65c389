#include "parametertable.h"

QString ParameterTable::value(const QString &key) const
{
    QReadLocker locker(&m_lock);
    return m_values.value(key);
}

bool ParameterTable::contains(const QString &key) const
{
    QReadLocker locker(&m_lock);
    return m_values.contains(key);
}

int ParameterTable::size() const
{
    QReadLocker locker(&m_lock);
    return m_values.size();
}

QHash<QString, QString> ParameterTable::snapshot() const
{
    QReadLocker locker(&m_lock);
    return m_values;
}

void ParameterTable::insert(const QString &key, const QString &value)
{
    // The value replaced is let go here, in our own code, once the lock is
    // released: inside Qt's assignment, its last reference could drop where
    // the thread sanitizer does not see the count a reader's copy shares.
    QString replaced;
    QWriteLocker locker(&m_lock);
    QString &slot = m_values[key];
    replaced.swap(slot);
    slot = value;
}

void ParameterTable::remove(const QString &key)
{
    QWriteLocker locker(&m_lock);
    m_values.remove(key);
}

void ParameterTable::clear()
{
    QWriteLocker locker(&m_lock);
    m_values.clear();
}

void ParameterTable::replace(const QHash<QString, QString> &values)
{
    QWriteLocker locker(&m_lock);
    m_values = values;
}
