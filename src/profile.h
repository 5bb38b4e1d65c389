#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

/*
 * The feature profile: a JSON document in the resources folder whose keys are
 * looked up under the current class mode's section, falling back to the
 * "default" section. Read on first use until a read succeeds; GUI thread.
 */
class Profile : public QObject
{
    Q_OBJECT

public:
    static Profile *instance();

    QString getString(const QString &key, const QString &defaultValue);
    QStringList getStringArray(const QString &key);

private:
    Profile() = default;

    void load();
    QString _adjustKey(const QString &key) const;
    QString _getString(const QString &key, const QString &defaultValue) const;
    QStringList _getStringArray(const QString &key) const;
    // The value a dotted key names, or an invalid value when the path breaks
    // before its last piece.
    QVariant lookup(const QString &key, bool *pathBroken) const;

    QVariant m_data;
    bool m_loaded = false;
};
