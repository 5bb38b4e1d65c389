#include "profile.h"

#include "clientcontext.h"
#include "utils/standardpath/standardpath.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProfile, "classdesk.profile")

namespace {

const char kDefaultPrefix[] = "default.";

QString classModePrefix()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass)
        return QLatin1String(kDefaultPrefix);
    switch (context->appMode) {
    case AppMode1vs1:
        return QStringLiteral("1vs1.");
    case AppMode1vsN:
        return QStringLiteral("1vsN.");
    case AppModeLargeClass:
        return QStringLiteral("largeClass.");
    case AppModeSmallClass:
        return QStringLiteral("smallClass.");
    case AppModeIBL:
        return QStringLiteral("IBL.");
    default:
        return QLatin1String(kDefaultPrefix);
    }
}

// The same key under "default.": its first segment replaced.
QString defaultKeyOf(const QString &prefixedKey)
{
    const int dot = prefixedKey.indexOf(QLatin1Char('.'));
    return dot < 0 ? prefixedKey : QLatin1String(kDefaultPrefix) + prefixedKey.mid(dot + 1);
}

bool isDefaultKey(const QString &key)
{
    return key.startsWith(QLatin1String("default"));
}

QString profileTextOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

} // namespace

Profile *Profile::instance()
{
    static Profile profile;
    profile.load();
    return &profile;
}

void Profile::load()
{
    if (m_loaded)
        return;
    QString fileName = QStringLiteral("profile.ini");
    if (ClientContext::clientContext) {
        const QString named = ClientContext::clientContext->getParameter(QStringLiteral("profile"));
        if (!named.isEmpty())
            fileName = named;
    }
    m_filePath = StandardPath::getResourcePath() + QLatin1Char('/') + fileName;
    QFile file(m_filePath);
    m_content = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    m_data = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    m_loaded = true;
    qCDebug(lcProfile).noquote() << "Profile loaded:" << m_filePath;
}

QString Profile::getString(const QString &key, const QString &defaultValue)
{
    const QString prefixed = _adjustKey(key);
    const QString value = _getString(prefixed, QString());
    if (!value.isEmpty())
        return value;
    if (isDefaultKey(key))
        return defaultValue;
    return _getString(defaultKeyOf(prefixed), defaultValue);
}

QStringList Profile::getStringArray(const QString &key)
{
    const QString prefixed = _adjustKey(key);
    const QStringList values = _getStringArray(prefixed);
    if (!values.isEmpty() || isDefaultKey(key))
        return values;
    return _getStringArray(defaultKeyOf(prefixed));
}

QString Profile::_adjustKey(const QString &key) const
{
    static const char *const prefixes[]
            = {"default.", "1vs1.", "1vsN.", "smallClass.", "largeClass.", "IBL."};
    if (key.startsWith(QLatin1String("global")))
        return key;
    for (const char *prefix : prefixes) {
        if (key.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return key;
    }
    return classModePrefix() + key;
}

QString Profile::_getString(const QString &key, const QString &defaultValue) const
{
    QJsonValue value;
    return lookup(key, &value) ? profileTextOf(value) : defaultValue;
}

QStringList Profile::_getStringArray(const QString &key) const
{
    QJsonValue value;
    QStringList texts;
    if (!lookup(key, &value))
        return texts;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array)
        texts << profileTextOf(element);
    return texts;
}

bool Profile::lookup(const QString &key, QJsonValue *value) const
{
    if (!m_loaded)
        return false;
    QJsonValue current = m_data;
    const QStringList pieces = key.split(QLatin1Char('.'));
    for (const QString &piece : pieces) {
        if (!current.isObject())
            return false;
        current = current.toObject().value(piece);
    }
    *value = current;
    return true;
}
