#include "strokewire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace StrokeWire {

namespace {

const QStringList kOps{"enter",
                       "leave",
                       "stroke",
                       "remove",
                       "entered",
                       "enterFailed",
                       "pullBegin",
                       "pullEnd",
                       "memberEntered",
                       "memberLeft",
                       "error",
                       "authorize",
                       "authorized",
                       "authorizeFailed"};
constexpr int kMaxNameLength = 256;

// Reads the fields of one JSON object, remembering the first fault.
class Reader
{
public:
    explicit Reader(const QJsonObject &object)
        : m_object(object)
    {}

    QString text(const char *key, int maxLength)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined())
            return {};
        if (!value.isString())
            return fail(key, "is no text"), QString();
        const QString text = value.toString();
        if (text.size() > maxLength)
            return fail(key, "is too long"), QString();
        return text;
    }

    qint64 number(const char *key, qint64 low, qint64 high)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined())
            return 0;
        const double number = value.toDouble(-1e300);
        // The range comes first: a double outside qint64 cannot be converted.
        if (!value.isDouble() || !(number >= double(low) && number <= double(high))
            || number != std::trunc(number))
            return fail(key, "is out of range"), 0;
        return qint64(number);
    }

    QJsonArray array(const char *key, int maxSize)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined())
            return {};
        if (!value.isArray() || value.toArray().size() > maxSize)
            return fail(key, "is no array or too long"), QJsonArray();
        return value.toArray();
    }

    void fail(const char *key, const char *fault)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("\"%1\" %2").arg(QLatin1String(key), QLatin1String(fault));
    }
    void fail(const QString &error)
    {
        if (m_error.isEmpty())
            m_error = error;
    }
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QJsonObject m_object;
    QString m_error;
};

QJsonObject strokeObject(const Stroke &stroke)
{
    QJsonObject object{{"id", stroke.id},
                       {"author", stroke.author},
                       {"kind", stroke.kind},
                       {"colour", double(stroke.colour)},
                       {"width", stroke.width}};
    QJsonArray points;
    for (int value : stroke.points)
        points.append(value);
    object.insert("points", points);
    if (!stroke.text.isEmpty())
        object.insert("text", stroke.text);
    // Written whenever set: a stroke read with a size and no text keeps it.
    if (stroke.fontSize != 0)
        object.insert("fontSize", stroke.fontSize);
    if (!stroke.imageUrl.isEmpty())
        object.insert("image", stroke.imageUrl);
    if (!stroke.dashes.isEmpty()) {
        QJsonArray dashes;
        for (double value : stroke.dashes)
            dashes.append(value);
        object.insert("dashes", dashes);
    }
    return object;
}

bool readStroke(const QJsonValue &value, Stroke *stroke, QString *error)
{
    if (!value.isObject()) {
        *error = QStringLiteral("a stroke is no object");
        return false;
    }
    Reader reader(value.toObject());
    stroke->id = reader.text("id", kMaxIdLength);
    stroke->author = int(reader.number("author", 0, std::numeric_limits<int>::max()));
    stroke->kind = int(reader.number("kind", 0, 64));
    stroke->colour = quint32(reader.number("colour", 0, std::numeric_limits<quint32>::max()));
    stroke->width = int(reader.number("width", 0, kMaxCoordinate));
    const QJsonArray points = reader.array("points", kMaxPoints * 2);
    if (points.size() % 2 != 0)
        reader.fail("points", "has no even count");
    stroke->points.clear();
    stroke->points.reserve(points.size());
    for (const QJsonValue &point : points) {
        const double number = point.toDouble(-1e300);
        if (number != double(int(number)) || qAbs(number) > kMaxCoordinate) {
            reader.fail("points", "hold a value out of range");
            break;
        }
        stroke->points.append(int(number));
    }
    stroke->text = reader.text("text", kMaxTextLength);
    stroke->fontSize = int(reader.number("fontSize", 0, kMaxCoordinate));
    stroke->imageUrl = reader.text("image", kMaxUrlLength);
    stroke->dashes.clear();
    for (const QJsonValue &dash : reader.array("dashes", kMaxDashes)) {
        const double length = dash.toDouble(-1);
        if (!dash.isDouble() || length < 0 || length > 1000) {
            reader.fail("dashes", "hold a value out of range");
            break;
        }
        stroke->dashes.append(length);
    }
    if (reader.ok() && stroke->id.isEmpty())
        reader.fail("id", "is missing");
    *error = reader.error();
    return reader.ok();
}

bool objectOf(const QByteArray &json, QJsonObject *object, QString *error)
{
    if (json.size() > kMaxLineBytes) {
        *error = QStringLiteral("a line of %1 bytes is too long").arg(json.size());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : QStringLiteral("no object");
        return false;
    }
    *object = document.object();
    return true;
}

} // namespace

bool Stroke::operator==(const Stroke &other) const
{
    return id == other.id && author == other.author && kind == other.kind && colour == other.colour
           && width == other.width && points == other.points && text == other.text
           && fontSize == other.fontSize && imageUrl == other.imageUrl && dashes == other.dashes;
}

bool parse(const QByteArray &line, Message *message, QString *error)
{
    QJsonObject object;
    if (!objectOf(line, &object, error))
        return false;
    Reader reader(object);
    *message = Message();
    message->op = reader.text("op", 32);
    if (reader.ok() && !kOps.contains(message->op))
        reader.fail(QStringLiteral("unknown op \"%1\"").arg(message->op));
    message->room = reader.text("room", kMaxIdLength);
    message->doc = reader.text("doc", kMaxIdLength * 4);
    message->page = int(reader.number("page", 0, kMaxPage));
    message->user = int(reader.number("user", 0, std::numeric_limits<int>::max()));
    message->code = int(reader.number("code", 0, 1000000));
    message->permission = int(reader.number("permission", 0, 16));
    message->name = reader.text("name", kMaxNameLength);
    message->token = reader.text("token", kMaxNameLength);
    message->text = reader.text("text", kMaxTextLength);
    for (const QJsonValue &id : reader.array("ids", kMaxStrokesPerMessage)) {
        if (!id.isString() || id.toString().isEmpty() || id.toString().size() > kMaxIdLength) {
            reader.fail("ids", "hold a bad id");
            break;
        }
        message->ids.append(id.toString());
    }
    const QJsonArray strokes = reader.array("strokes", kMaxStrokesPerMessage);
    if (!reader.ok()) {
        *error = reader.error();
        return false;
    }
    message->strokes.resize(strokes.size());
    for (int i = 0; i < strokes.size(); ++i) {
        if (!readStroke(strokes.at(i), &message->strokes[i], error))
            return false;
    }
    return true;
}

QByteArray encode(const Message &message)
{
    QJsonObject object{{"op", message.op}};
    const auto put = [&object](const char *key, const QString &text) {
        if (!text.isEmpty())
            object.insert(QLatin1String(key), text);
    };
    const auto putNumber = [&object](const char *key, int number) {
        if (number != 0)
            object.insert(QLatin1String(key), number);
    };
    put("room", message.room);
    put("doc", message.doc);
    put("name", message.name);
    put("token", message.token);
    put("text", message.text);
    putNumber("page", message.page);
    putNumber("user", message.user);
    putNumber("code", message.code);
    putNumber("permission", message.permission);
    if (!message.ids.isEmpty())
        object.insert("ids", QJsonArray::fromStringList(message.ids));
    if (!message.strokes.isEmpty()) {
        QJsonArray strokes;
        for (const Stroke &stroke : message.strokes)
            strokes.append(strokeObject(stroke));
        object.insert("strokes", strokes);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray encodeStroke(const Stroke &stroke)
{
    return QJsonDocument(strokeObject(stroke)).toJson(QJsonDocument::Compact);
}

bool parseStroke(const QByteArray &json, Stroke *stroke, QString *error)
{
    QJsonObject object;
    return objectOf(json, &object, error) && readStroke(object, stroke, error);
}

} // namespace StrokeWire
