#include "credentialmask.h"

#include <QRegularExpression>

bool isCredentialKey(const QString &key)
{
    static const char *const fragments[] = {"sig", "token", "password", "secret"};
    if (key == QLatin1String("command"))
        return true;
    for (const char *fragment : fragments) {
        if (key.contains(QLatin1String(fragment), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString maskCredentialValues(const QString &jsonText)
{
    // A quoted key, its colon, then a quoted string or a bare scalar; an object
    // or array value is stepped into, so its own members are seen.
    static const QRegularExpression member(QStringLiteral(
            R"re("((?:[^"\\]|\\.)*)"(\s*:\s*)("(?:[^"\\]|\\.)*"|[^\s,}\]{\["][^\s,}\]]*))re"));
    QString masked;
    int copied = 0;
    auto it = member.globalMatch(jsonText);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (!isCredentialKey(match.captured(1)))
            continue;
        masked += jsonText.midRef(copied, match.capturedStart(3) - copied);
        masked += QLatin1String("\"***\"");
        copied = match.capturedEnd(3);
    }
    masked += jsonText.midRef(copied);
    return masked;
}
