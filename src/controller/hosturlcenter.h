#pragma once

#include "utils/safesingleton.h"

#include <QMap>
#include <QMutex>
#include <QString>

/*
 * Main or backup host of each service key: the parameter named by the key, or
 * the one named by the key followed by "backup". Any thread may ask.
 */
class HostUrlCenter : public ns_utils::SafeSingleton<HostUrlCenter>
{
public:
    HostUrlCenter()
        : SafeSingleton(true)
    {}
    virtual ~HostUrlCenter() = default;

    QString getCurSelectHostUrl(const QString &key);
    void changeLine(const QString &key);
    void changeLinesByApiLineSelect();

private:
    QMutex m_lock;
    QMap<QString, bool> m_backupSelected;
};
