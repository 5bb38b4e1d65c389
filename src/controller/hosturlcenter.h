#pragma once

#include "utils/safesingleton.h"

#include <QMap>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QString>

/*
 * Chooses, per service key, between the main host (the context parameter
 * named by the key) and the backup host (the parameter key + "backup").
 * Any thread may call the public operations: the report sender switches the
 * report server's line from its own thread.
 */
class HostUrlCenter : public ns_utils::SafeSingleton<HostUrlCenter>
{
public:
    HostUrlCenter();
    virtual ~HostUrlCenter();

    // The selected host: the backup when selected and not empty, else the main
    // host. Empty for an empty key.
    QString getCurSelectHostUrl(const QString &key);
    // The host not in use: the main host while the backup is selected, else the
    // backup host (the main host when there is none).
    QString getOppositeHostUrl(const QString &key);
    // Switches the key to its other host, whether or not a backup exists.
    void changeLine(const QString &key);
    // Aligns the dependent services' lines with the business server's after a
    // class configuration; aligns nothing yet.
    void changeLinesByApiLineSelect() {}

    QString getBackupHostUrl(const QString &key) const;
    bool hasBackUpUrl(const QString &key) const;
    static QString formatBackUpKey(const QString &key);

private:
    // Callers hold the lock.
    QString getHostUrlInner(const QString &key, bool useBackup) const;
    bool isSelectBackUpUrlInner(const QString &key) const;

    QMap<QString, bool> m_backupSelected;
    QSharedPointer<QRecursiveMutex> m_lock;
};
