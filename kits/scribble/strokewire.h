#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

/*
 * The whiteboard room service's wire format, shared by the engine and the
 * service: one JSON object per line. Lines come from the other side of a
 * socket, so parsing is bounded: a line over kMaxLineBytes, a value of the
 * wrong kind, or a stroke over its limits is refused as a whole with the
 * reason, never half read.
 *
 * Points are in page units: the page is kPageWidth units wide, whatever the
 * size a client shows it at, so strokes land at the same place everywhere.
 */
namespace StrokeWire {

constexpr int kMaxLineBytes = 1 << 20;
constexpr int kPageWidth = 10000;
constexpr int kMaxCoordinate = 1000000;
constexpr int kMaxPoints = 20000;
constexpr int kMaxIdLength = 64;
constexpr int kMaxTextLength = 4000;
constexpr int kMaxUrlLength = 2048;
constexpr int kMaxDashes = 16;
constexpr int kMaxStrokesPerMessage = 5000;
constexpr int kMaxPage = 100000;

struct Stroke
{
    QString id;
    int author = 0;
    int kind = 0;        // the pen type that drew it
    quint32 colour = 0;  // ARGB
    int width = 0;       // page units
    QVector<int> points; // x0, y0, x1, y1, ...
    QString text;
    int fontSize = 0;
    QString imageUrl;
    QVector<double> dashes;

    bool operator==(const Stroke &other) const;
};

// One line of the protocol. Which fields a message uses depends on op:
//   client → service: "enter" (room, user, name, token), "leave",
//                      "stroke" (doc, page, strokes), "remove" (doc, page, ids),
//                      "authorize" (user, permission): the class's teacher
//                      gives or takes a member's drawing right
//   service → client: "entered" (permission), "enterFailed" (code, text),
//                      "pullBegin", "pullEnd", "stroke", "remove",
//                      "memberEntered" / "memberLeft" (user), "error" (text),
//                      "authorized" (user, permission) to the teacher and to
//                      that member, "authorizeFailed" (user, code, text)
struct Message
{
    explicit Message(const QString &op = QString())
        : op(op)
    {}

    QString op;
    QString room;
    QString doc;
    int page = 0;
    int user = 0;
    int code = 0;
    int permission = 0;
    QString name;
    QString token;
    QString text;
    QVector<Stroke> strokes;
    QStringList ids;
};

// The line without its newline, or false with *error set.
bool parse(const QByteArray &line, Message *message, QString *error);
// The message as one line, newline included.
QByteArray encode(const Message &message);

// A stroke alone, as stored by the service and in saved pages.
QByteArray encodeStroke(const Stroke &stroke);
bool parseStroke(const QByteArray &json, Stroke *stroke, QString *error);

} // namespace StrokeWire
