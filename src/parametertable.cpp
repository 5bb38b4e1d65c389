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
    QWriteLocker locker(&m_lock);
    m_values.insert(key, value);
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
