#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

/*
 * Reads one JSON object out of a text. Every getter that reads a key takes the
 * key out of the held object, so a second read of the same key yields the
 * getter's default; only contains() and toHash() leave the object as it is.
 * A plain value for one thread at a time: even reading changes it.
 */
class Json
{
public:
    explicit Json(const QString &text);
    explicit Json(QJsonObject object);

    QString getString(const QString &key);
    int getInt(const QString &key, int defaultValue = 0);
    qint64 getInt64(const QString &key, qint64 defaultValue = 0);
    double getDouble(const QString &key, double defaultValue = 0);
    quint32 getUint(const QString &key);
    QDateTime getDateTime(const QString &key);
    QList<QVariant> getArray(const QString &key);
    QVariant getVariant(const QString &key);
    QString getObjectAsString(const QString &key);

    QHash<QString, QString> toHash() const;
    bool contains(const QString &key) const;

    // The text form of one value, as getString() gives it.
    static QString getValueString(const QJsonValue &value);
    // The whole number of one value, as getInt() reads it.
    static int getValueInt(const QJsonValue &value, int defaultValue = 0);

private:
    bool take(const QString &key, QJsonValue *value);

    QJsonObject m_object;
};

/*
 * Builds one JSON object and prints it compact, keys in sorted order.
 * Records that contribute keys take the builder by reference.
 */
class JsonStrBuilder
{
public:
    void reset();
    void addIntNode(const QString &key, int value);
    void addStrNode(const QString &key, const QString &value);
    void addBoolNode(const QString &key, bool value);
    void addObjectNode(const QString &key, const QMap<QString, QVariant> &value);
    void addObjectNode(const QString &key, const QJsonObject &value);
    void addArrayNode(const QString &key, const QList<QVariant> &value);

    QString toString() const;

private:
    QJsonObject m_nodes;
};

namespace ns_json {
// The object of a JSON text (empty when the text is no object). A received
// message's text is read by each layer it passes on its way up, each with
// its own copy of the same text: the latest texts' objects are kept on each
// thread, so that such a text is parsed once.
QJsonObject objectOfText(const QString &text);
// Whole-number conversions shared with the other readers of JSON numbers:
// out-of-range values give the type's minimum, as the protocol expects.
int truncateToInt(double value);
qint64 truncateToInt64(double value);
// The text as a JSON string literal, quotes included, as QJsonDocument writes
// it: control characters escaped, "/" and non-ASCII characters as they are.
QString quotedString(const QString &text);
// A user id for a template place the protocol leaves unquoted: a bare number
// when it is a plain decimal that a JSON reader gets back unchanged, else a
// string literal, so a name-like id still gives valid JSON.
QString bareOrQuotedId(const QString &id);
// A text for a place that takes a JSON value (a script's argument, a
// command's member): a JSON object or array rewritten compactly by the JSON
// writer, any other text as a string literal, so it never runs as code.
QString valueOrQuoted(const QString &text);

// The values of a message written from a template: a text for a place
// between quotes (escaped for a JSON string, without the quotes), a whole
// number, and a flag as 0 or 1.
QString escapedText(const QString &text);
QString number(int value);
QString flag(bool value);

// The text of an object's member as its variant gives it: a string as it is,
// a number or a flag written out ("3", "true"); empty when missing.
QString textOf(const QJsonObject &object, const char *key);
// The text form of a variant's JSON value, as Json::getValueString() gives it.
QString textOf(const QVariant &value);
} // namespace ns_json
