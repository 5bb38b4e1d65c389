#pragma once

#include "utils/safesingleton.h"

#include <QMap>
#include <QRecursiveMutex>
#include <QString>

#include <memory>

/*
 * Chooses, per service key, between the main host (the parameter named by
 * the key) and the backup host (the parameter key + "backup"). Any thread may
 * ask.
 */
class HostUrlCenter : public ns_utils::SafeSingleton<HostUrlCenter>
{
public:
    HostUrlCenter();
    virtual ~HostUrlCenter();

    // The selected host: the backup when selected and not empty, else the
    // main host; empty for an empty or unknown key.
    QString getCurSelectHostUrl(const QString &key);
    // Switches the service to its other host.
    void changeLine(const QString &key);
    // Aligns the dependent services with the business server's line; not
    // built yet (every service stays where it is).
    void changeLinesByApiLineSelect();
    static QString formatBackUpKey(const QString &key);

private:
    // Callers hold the lock.
    QString getHostUrlInner(const QString &key, bool useBackup) const;

    QMap<QString, bool> m_backupSelected;
    std::shared_ptr<QRecursiveMutex> m_lock;
};
