#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

/*
 * The feature profile: per class mode switches read from "profile.ini" (JSON;
 * the parameter "profile" names another file) in the resources folder. A key
 * is looked up under the prefix of the current class's app mode ("1vsN." ...),
 * then under "default.", then the caller's default applies. Keys beginning
 * with "global" are shared by all class modes. GUI thread.
 */
class Profile : public QObject
{
public:
    // The program's one profile, created on first use; every call retries the
    // file until one read succeeds.
    static Profile *instance();

    Profile() = default;

    // Reads the file unless a read already succeeded.
    void load();

    QString getString(const QString &key, const QString &defaultValue);
    QStringList getStringArray(const QString &key);

private:
    QString _adjustKey(const QString &key) const;
    QString _getString(const QString &key, const QString &defaultValue) const;
    QStringList _getStringArray(const QString &key) const;
    // The value a dotted key names; false when the path breaks before its last piece.
    bool lookup(const QString &key, QJsonValue *value) const;

    QString m_filePath;
    QString m_content;
    QJsonValue m_data;
    bool m_loaded = false;
};
