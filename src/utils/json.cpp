#include "json.h"

#include "credentialmask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcJson, "classdesk.json")

namespace {

const char kDateTimeFormat[] = "yyyy-MM-dd hh:mm";

QString fromUtf8UpToNul(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes.constData(),
                             int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

QString indentedText(const QJsonObject &object)
{
    return fromUtf8UpToNul(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// A text that does not parse may still carry a token or a password: the line
// shows it masked, or where it cannot be split into members, only its shape.
QString textForFailureLine(const QString &text, const QJsonParseError &error)
{
    return maskedCredentialValues(text).value_or(
            QStringLiteral("(%1 characters, not shown; %2 at offset %3)")
                    .arg(QString::number(text.size()),
                         error.errorString(),
                         QString::number(error.offset)));
}

} // namespace

namespace ns_json {

int truncateToInt(double value)
{
    const double truncated = std::trunc(value);
    if (!(truncated >= double(std::numeric_limits<int>::min())
          && truncated <= double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::min();
    return int(truncated);
}

qint64 truncateToInt64(double value)
{
    // 2^63 is exactly representable; every double below it fits.
    const double limit = 9223372036854775808.0;
    const double truncated = std::trunc(value);
    if (!(truncated >= -limit && truncated < limit))
        return std::numeric_limits<qint64>::min();
    return qint64(truncated);
}

QString quotedString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString valueOrQuoted(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isNull() ? quotedString(text)
                             : QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

QString bareOrQuotedId(const QString &id)
{
    // Readers hold JSON numbers as doubles: 15 digits always come back exact.
    constexpr int maxExactDigits = 15;
    const bool plainDecimal = !id.isEmpty() && id.size() <= maxExactDigits
                              && (id.size() == 1 || id.front() != QLatin1Char('0'))
                              && std::all_of(id.begin(), id.end(), [](QChar c) {
                                     return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                                 });
    return plainDecimal ? id : quotedString(id);
}

QString escapedText(const QString &text)
{
    const QString quoted = quotedString(text);
    // JSON does not need "/" escaped, but the texts these strings go into carry "\/".
    return quoted.mid(1, quoted.size() - 2).replace(QLatin1Char('/'), QLatin1String("\\/"));
}

QString number(int value)
{
    return QString::number(value);
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString textOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toString();
}

QString textOf(const QVariant &value)
{
    return Json::getValueString(QJsonValue::fromVariant(value));
}

} // namespace ns_json

Json::Json(const QString &text)
    : m_object(ns_json::objectOfText(text))
{}

Json::Json(QJsonObject object)
    : m_object(std::move(object))
{}

QJsonObject ns_json::objectOfText(const QString &text)
{
    struct Parsed
    {
        QString text;
        QJsonObject object;
    };
    // A few: the texts of one message's way up come one after another, with
    // its command's text or a reply between.
    constexpr int kKept = 4;
    thread_local std::array<Parsed, kKept> kept;
    thread_local int nextPlace = 0;
    for (const Parsed &parsed : kept) {
        if (!parsed.text.isNull() && parsed.text == text)
            return parsed.object;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCDebug(lcJson).noquote() << "parse json erro:" << textForFailureLine(text, error);
        return {};
    }
    Parsed &place = kept[nextPlace];
    nextPlace = (nextPlace + 1) % kKept;
    place = {text, document.object()};
    return place.object;
}

bool Json::take(const QString &key, QJsonValue *value)
{
    const auto it = m_object.find(key);
    if (it == m_object.end())
        return false;
    *value = it.value();
    m_object.erase(it);
    return true;
}

QString Json::getValueString(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 100);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return indentedText(value.toObject());
    default:
        return QString();
    }
}

QString Json::getString(const QString &key)
{
    QJsonValue value;
    return take(key, &value) ? getValueString(value) : QString();
}

int Json::getInt(const QString &key, int defaultValue)
{
    QJsonValue value;
    return take(key, &value) ? getValueInt(value, defaultValue) : defaultValue;
}

int Json::getValueInt(const QJsonValue &value, int defaultValue)
{
    if (value.isString())
        return value.toString().toInt(nullptr, 10);
    if (value.isDouble())
        return ns_json::truncateToInt(value.toDouble());
    return defaultValue;
}

qint64 Json::getInt64(const QString &key, qint64 defaultValue)
{
    QJsonValue value;
    if (!take(key, &value))
        return defaultValue;
    if (value.isString())
        return value.toString().toLongLong(nullptr, 10);
    if (value.isDouble())
        return ns_json::truncateToInt64(value.toDouble());
    return defaultValue;
}

double Json::getDouble(const QString &key, double defaultValue)
{
    QJsonValue value;
    if (!take(key, &value))
        return defaultValue;
    if (value.isString())
        return value.toString().toDouble();
    if (value.isDouble())
        return value.toDouble();
    return defaultValue;
}

quint32 Json::getUint(const QString &key)
{
    QJsonValue value;
    if (!take(key, &value))
        return 0;
    if (value.isString())
        return value.toString().toUInt(nullptr, 10);
    if (value.isDouble())
        return quint32(quint64(ns_json::truncateToInt64(value.toDouble())));
    return 0;
}

QDateTime Json::getDateTime(const QString &key)
{
    QJsonValue value;
    const bool present = take(key, &value);
    if (present && value.isString())
        return QDateTime::fromString(value.toString(), QLatin1String(kDateTimeFormat));
    if (present && value.isDouble()) {
        const double number = value.toDouble();
        const bool wholeInt32 = std::trunc(number) == number
                                && number >= double(std::numeric_limits<qint32>::min())
                                && number <= double(std::numeric_limits<qint32>::max());
        const quint32 seconds = wholeInt32 ? quint32(qint32(number)) : 0;
        return QDateTime::fromSecsSinceEpoch(qint64(seconds));
    }
    return QDateTime::fromString(QStringLiteral("0001-01-01 00:00"),
                                 QLatin1String(kDateTimeFormat));
}

QList<QVariant> Json::getArray(const QString &key)
{
    QJsonValue value;
    if (take(key, &value) && value.isArray())
        return value.toArray().toVariantList();
    return {};
}

QVariant Json::getVariant(const QString &key)
{
    QJsonValue value;
    return take(key, &value) ? value.toVariant() : QVariant();
}

QString Json::getObjectAsString(const QString &key)
{
    return getString(key);
}

QHash<QString, QString> Json::toHash() const
{
    QHash<QString, QString> hash;
    for (auto it = m_object.begin(); it != m_object.end(); ++it)
        hash.insert(it.key(), getValueString(it.value()));
    return hash;
}

bool Json::contains(const QString &key) const
{
    return m_object.contains(key);
}

void JsonStrBuilder::reset()
{
    m_nodes = QJsonObject();
}

void JsonStrBuilder::addIntNode(const QString &key, int value)
{
    m_nodes.insert(key, value);
}

void JsonStrBuilder::addStrNode(const QString &key, const QString &value)
{
    m_nodes.insert(key, value);
}

void JsonStrBuilder::addBoolNode(const QString &key, bool value)
{
    m_nodes.insert(key, value);
}

void JsonStrBuilder::addObjectNode(const QString &key, const QMap<QString, QVariant> &value)
{
    m_nodes.insert(key, QJsonObject::fromVariantMap(value));
}

void JsonStrBuilder::addObjectNode(const QString &key, const QJsonObject &value)
{
    m_nodes.insert(key, value);
}

void JsonStrBuilder::addArrayNode(const QString &key, const QList<QVariant> &value)
{
    m_nodes.insert(key, QJsonArray::fromVariantList(value));
}

QString JsonStrBuilder::toString() const
{
    const QJsonDocument document(m_nodes);
    return fromUtf8UpToNul(document.toJson(QJsonDocument::Compact));
}
