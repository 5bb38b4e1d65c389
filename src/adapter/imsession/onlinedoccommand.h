#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

/*
 * The online-document commands (api "onlineDoc") as both boards read them,
 * and the commands the boards build themselves. The document session
 * (OnlineDocSession) builds the rest.
 */
namespace OnlineDocCommands {

// The one version both boards accept.
bool isSupportedVersion(const QString &version);

// The mouseEvent command text; every text is escaped for JSON.
QString mouseEvent(int requestId,
                   int type,
                   QPoint point,
                   QSize viewSize,
                   const QString &name,
                   const QString &uid);
// Sends the current user's pointer on the current document to the room as
// a transient command: lost, not held, while the channel is down.
void sendMouseEvent(int type, QPoint point, QSize viewSize);

// The docSendMessage command text. body must be JSON: it is parsed and
// written again, so that it cannot leave its place; empty when it is not.
QString docSendMessage(const QString &docId, const QString &msg, const QString &body);

// The compact JSON text of any value, a bare text or number included.
QString jsonText(const QJsonValue &value);
// text, any JSON value, parsed and written again compactly, so that it
// cannot leave its place in a command or a script; empty when it is no JSON.
QString rewrittenJson(const QString &text);

// The class's teacher or one of its assistants.
bool isClassAuthority(const QString &senderId);
// May drive the others' courseware pointer: the class authority or the
// student who holds the courseware right.
bool mayOperateCourseware(const QString &senderId);

} // namespace OnlineDocCommands

/*
 * One received command object. Readers accept an integer written as a
 * string, keep only the string items of a text array, and give the empty
 * value for a missing or mistyped key. A text that is not a JSON object
 * reads as an invalid command with no keys.
 */
class OnlineDocCommand
{
public:
    explicit OnlineDocCommand(const QString &text);

    bool isValid() const { return m_valid; }
    QString cmd() const { return text(QStringLiteral("cmd")); }
    bool has(const QString &key) const { return m_object.contains(key); }
    QString text(const QString &key) const;
    int integer(const QString &key, int fallback = 0) const;
    double number(const QString &key, double fallback = 0) const;
    QStringList texts(const QString &key) const;
    QJsonObject object(const QString &key) const;
    // The value's compact JSON text; empty when the key is missing.
    QString jsonText(const QString &key) const;
    // The command names a "targetUser" other than selfId.
    bool isForAnotherUser(const QString &selfId) const;

private:
    QJsonObject m_object;
    bool m_valid = false;
};
