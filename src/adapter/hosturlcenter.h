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
 * report server's line from its own thread. One recursive lock guards the
 * selections and the auto-change flags, and only them: the hosts are read
 * from the context's parameter table, which has a lock of its own, outside
 * it, so that readers on other threads hold it for no more than a look-up
 * and the GUI thread's switches do not wait behind them.
 */
class HostUrlCenter : public ns_utils::SafeSingleton<HostUrlCenter>
{
public:
    HostUrlCenter();
    virtual ~HostUrlCenter();

    // The selected host: the backup when selected and not empty, else the main
    // host. Empty for an empty key.
    QString getCurSelectHostUrl(const QString &key);
    QString getMainHostUrl(const QString &key);
    // The host not in use: the main host while the backup is selected, else the
    // backup host (the main host when there is none).
    QString getOppositeHostUrl(const QString &key);
    // Whether the service runs on its backup host, which exists.
    bool isSelectBackUpUrl(const QString &key);
    // Switches the key to its other host, whether or not a backup exists, and
    // reports the switch (except for the report server itself).
    void changeLine(const QString &key);
    // Switches the key to its other host (changeLine) and returns url moved
    // there: when url begins with the old host, followed by its end or by a
    // "/", "?" or "#", the new host takes the old one's place. Any other url,
    // or a switch where either host is empty, comes back unchanged. Only the
    // leading host moves, never text further on in the path or the query.
    QString changeLineOfUrl(const QString &key, const QString &url);
    // Whether the service switches on its own failures; such services keep
    // their own choice when the business server's line moves.
    void setAutoChange(const QString &key, bool autoChange);
    bool isAutoChange(const QString &key);
    // Selects the main or the backup host; logs only a real change.
    void changeLineManually(const QString &key, bool backup);
    // Aligns the dependent services' lines with the business server's, after
    // a class configuration.
    void changeLinesByApiLineSelect();

    QString getBackupHostUrl(const QString &key) const;
    bool hasBackUpUrl(const QString &key) const;
    static QString formatBackUpKey(const QString &key);

private:
    QString getHostUrlInner(const QString &key, bool useBackup) const;
    // The backup chosen for the key, whether or not it exists.
    bool isBackupChosen(const QString &key) const;

    QMap<QString, bool> m_backupSelected;
    QMap<QString, bool> m_autoChange;
    QSharedPointer<QRecursiveMutex> m_lock;
};
