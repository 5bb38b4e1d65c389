#include "config.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConfig, "classdesk.config")

void Config::init(const QString &path)
{
    m_path = path;
    // The old settings are written out before the file is read again.
    m_settings.reset();
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    qCDebug(lcConfig, "Config::init:%s", qUtf8Printable(path));
}

void Config::setValue(const QString &group, const QString &key, const QVariant &value)
{
    if (m_settings)
        m_settings->setValue(settingsKey(group, key), value);
}

QVariant Config::getValue(const QString &group, const QString &key) const
{
    if (!m_settings)
        return {};
    return m_settings->value(settingsKey(group, key), -1);
}

void Config::sync()
{
    if (m_settings)
        m_settings->sync();
}

QString Config::settingsKey(const QString &group, const QString &key)
{
    return QStringLiteral("/%1/%2").arg(group, key);
}
