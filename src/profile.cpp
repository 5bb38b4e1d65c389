#include "profile.h"

#include "clientcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QString classModePrefix()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass)
        return QStringLiteral("default.");
    switch (context->appMode) {
    case 1:
        return QStringLiteral("1vs1.");
    case 2:
        return QStringLiteral("1vsN.");
    case 3:
        return QStringLiteral("largeClass.");
    case 4:
        return QStringLiteral("smallClass.");
    case 1000:
        return QStringLiteral("IBL.");
    default:
        return QStringLiteral("default.");
    }
}

QString withDefaultSection(const QString &key)
{
    const int dot = key.indexOf(QLatin1Char('.'));
    return dot < 0 ? key : QStringLiteral("default.") + key.mid(dot + 1);
}

QString valueText(const QVariant &value)
{
    switch (value.type()) {
    case QVariant::String:
    case QVariant::Bool:
    case QVariant::Double:
    case QVariant::Int:
    case QVariant::LongLong:
        return value.toString();
    default:
        return QString();
    }
}

} // namespace

Profile *Profile::instance()
{
    static Profile *const profile = new Profile;
    profile->load();
    return profile;
}

void Profile::load()
{
    if (m_loaded)
        return;
    QString name = ClientContext::clientContext
                           ? ClientContext::clientContext->getParameter(QStringLiteral("profile"))
                           : QString();
    if (name.isEmpty())
        name = QStringLiteral("profile.ini");
    QFile file(QDir::cleanPath(QCoreApplication::applicationDirPath()
                               + QStringLiteral("/../Resources/"))
               + '/' + name);
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError)
        return;
    m_data = document.toVariant();
    m_loaded = true;
}

QString Profile::_adjustKey(const QString &key) const
{
    if (key.startsWith(QLatin1String("global")))
        return key;
    for (const char *prefix :
         {"default.", "1vs1.", "1vsN.", "smallClass.", "largeClass.", "IBL."}) {
        if (key.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return key;
    }
    return classModePrefix() + key;
}

QVariant Profile::lookup(const QString &key, bool *pathBroken) const
{
    *pathBroken = !m_loaded;
    QVariant current = m_data;
    for (const QString &piece : key.split(QLatin1Char('.'))) {
        if (current.type() != QVariant::Map) {
            *pathBroken = true;
            return QVariant();
        }
        current = current.toMap().value(piece);
    }
    return current;
}

QString Profile::_getString(const QString &key, const QString &defaultValue) const
{
    bool broken = false;
    const QVariant value = lookup(key, &broken);
    return broken ? defaultValue : valueText(value);
}

QStringList Profile::_getStringArray(const QString &key) const
{
    bool broken = false;
    const QVariant value = lookup(key, &broken);
    QStringList texts;
    if (broken || value.type() != QVariant::List)
        return texts;
    for (const QVariant &element : value.toList())
        texts.append(valueText(element));
    return texts;
}

QString Profile::getString(const QString &key, const QString &defaultValue)
{
    const QString adjusted = _adjustKey(key);
    const QString value = _getString(adjusted, QString());
    if (!value.isEmpty() || key.startsWith(QLatin1String("default")))
        return value.isEmpty() ? defaultValue : value;
    return _getString(withDefaultSection(adjusted), defaultValue);
}

QStringList Profile::getStringArray(const QString &key)
{
    const QString adjusted = _adjustKey(key);
    const QStringList values = _getStringArray(adjusted);
    if (!values.isEmpty() || key.startsWith(QLatin1String("default")))
        return values;
    return _getStringArray(withDefaultSection(adjusted));
}
