#pragma once

#include <QHash>
#include <QReadWriteLock>
#include <QString>

/*
 * The context's parameter table: configuration texts by key. The GUI thread
 * fills it; any thread may read it (the report sender reads the service hosts
 * from its own thread), so every access takes the table's lock. Readers get
 * copies, never references into the table.
 */
class ParameterTable
{
public:
    ParameterTable() = default;
    ParameterTable(const ParameterTable &) = delete;
    ParameterTable &operator=(const ParameterTable &) = delete;

    // The text of the key, empty when absent.
    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    int size() const;
    bool isEmpty() const { return size() == 0; }
    QHash<QString, QString> snapshot() const;

    void insert(const QString &key, const QString &value);
    void remove(const QString &key);
    void clear();
    // The whole table in one step, so readers see either the old or the new one.
    void replace(const QHash<QString, QString> &values);

private:
    mutable QReadWriteLock m_lock;
    QHash<QString, QString> m_values;
};
