#include "utility.h"

#include "clientcontext.h"
#include "utils/json.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

#include <cctype>
#include <limits>

Q_LOGGING_CATEGORY(lcUtility, "classdesk.utility")

namespace {

bool isUnreservedUrlByte(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

} // namespace

QString computeMD5(const QString &text)
{
    return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString encodeQStringToBase64(const QString &text)
{
    if (text.isNull())
        return QString();
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString decodeFromBase64(const QString &text)
{
    if (text.isEmpty())
        return text;
    return fromUtf8Str(QByteArray::fromBase64(text.toUtf8()).constData());
}

QString encodeUrl(const QString &text)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        if (isUnreservedUrlByte(byte)) {
            encoded.append(byte);
        } else {
            const auto value = uchar(byte);
            encoded.append('%').append(hexDigits[value >> 4]).append(hexDigits[value & 0xf]);
        }
    }
    return QString::fromLatin1(encoded);
}

QString decodeUrl(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) {
        const bool escape = bytes.at(i) == '%' && i + 2 < bytes.size()
                && isxdigit(uchar(bytes.at(i + 1))) && isxdigit(uchar(bytes.at(i + 2)));
        if (escape) {
            decoded.append(char(QByteArray::fromHex(bytes.mid(i + 1, 2)).at(0)));
            i += 2;
        } else {
            decoded.append(bytes.at(i));
        }
    }
    return QString::fromUtf8(decoded);
}

QString fromUtf8Str(const char *bytes)
{
    return bytes ? QString::fromUtf8(bytes) : QString();
}

QString fromUtf8Str(const char *bytes, int length)
{
    return bytes ? QString::fromUtf8(bytes, length) : QString();
}

QString addSlash(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == '\r' || c == '\n' || c == '\'' || c == '"' || c == '\\')
            result.append('\\');
        result.append(c);
    }
    return result;
}

QString replaceSpecialCharForJson(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\b': result.append(QLatin1String("\\b")); break;
        case '\t': result.append(QLatin1String("\\t")); break;
        case '\n': result.append(QLatin1String("\\n")); break;
        case '\f': result.append(QLatin1String("\\f")); break;
        case '\r': result.append(QLatin1String("\\r")); break;
        case '"': result.append(QLatin1String("\\\"")); break;
        case '/': result.append(QLatin1String("\\/")); break;
        case '\\': result.append(QLatin1String("\\\\")); break;
        default: result.append(c);
        }
    }
    return result;
}

void removeSpecialCharForChat(QString &text)
{
    text.replace('\n', QLatin1String("     "));
    text.replace('\\', QLatin1String("\\\\"));
    text.remove('\t');
}

void translateHtmltagForEdit(QString &text)
{
    text.replace('&', QLatin1String("&amp;"));
    text.replace('<', QLatin1String("&lt;"));
    text.replace('>', QLatin1String("&gt;"));
}

QString formatMsgWithCommad(const QString &api, const QString &command, const QString &version)
{
    return QStringLiteral("{\"api\":\"%1\", \"command\": %2, \"version\": \"%3\"}")
            .arg(api, command, version);
}

void getApiCallbackError(const QString &json, int &code, QString &message, QString &command)
{
    Json reader(json);
    code = reader.getInt(QStringLiteral("errorcode"), 0);
    message = reader.getString(QStringLiteral("errormsg"));
    command = reader.getString(QStringLiteral("errorcmd"));
}

bool checkIfHaveRepeatUrlParam(const QString &query)
{
    if (!query.contains('='))
        return false;
    static const QRegularExpression paramName(QStringLiteral("&\\S+="),
                                              QRegularExpression::InvertedGreedinessOption);
    const QString subject = QLatin1Char('&') + query;
    QSet<QString> seen;
    auto matches = paramName.globalMatch(subject);
    while (matches.hasNext()) {
        const QString match = matches.next().captured();
        const QString name = match.mid(1, match.size() - 2);
        if (seen.contains(name)) {
            qCDebug(lcUtility) << "error:repeat url param:" << name << "," << query;
            return true;
        }
        seen.insert(name);
    }
    return false;
}

QString addSlashAtUrlEnd(const QString &text)
{
    if (text.isEmpty() || text.endsWith('/') || text.endsWith('\\'))
        return text;
    return text + QLatin1Char('/');
}

QString removeLastSlash(const QString &text)
{
    if (text.endsWith('/') || text.endsWith('\\'))
        return text.left(text.size() - 1);
    return text;
}

void translateUrlToCurrentLanguage(QString *url)
{
    if (!url)
        return;
    const bool chinese = ClientContext::clientContext->getLanguage() == QLatin1String("ch");
    const QString marker = chinese ? QStringLiteral("/zh/") : QStringLiteral("/en/");
    const QString other = chinese ? QStringLiteral("/en/") : QStringLiteral("/zh/");
    if (url->contains(marker))
        return;
    url->replace(other, marker);
}

QString getIntStr(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok) {
        qCDebug(lcUtility) << "getIntStr error:" << value;
        return QStringLiteral("0");
    }
    return QString::number(ns_json::truncateToInt(number));
}

QString formatDoubleToString(double value, int precision)
{
    return QString::number(value, 'g', precision);
}

QString getMillisecondsStr()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

QString getCurrentTimeStr()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

int getTimeSpan(const QDateTime &first, const QDateTime &second)
{
    const qint64 span = first.msecsTo(second);
    return int(qBound<qint64>(std::numeric_limits<int>::min(), span, std::numeric_limits<int>::max()));
}

QString changeShortMonthNameToNumber(const QString &name)
{
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int index = months.indexOf(name);
    return index < 0 ? QString() : QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

QDateTime getDateTimeFromStr(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() < 5)
        return QDateTime();
    const QString local = parts.at(3) + '-' + changeShortMonthNameToNumber(parts.at(2)) + '-'
            + parts.at(1) + ' ' + parts.at(4);
    const QDateTime parsed = QDateTime::fromString(local, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!parsed.isValid())
        return parsed;
    return parsed.addSecs(parsed.offsetFromUtc());
}

QString generateRequestTag()
{
    static int counter = 0;
    return QDateTime::currentDateTime().toString(QStringLiteral("hhmmsszzz")) + '_'
            + QString::number(++counter);
}

void syncWait(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(milliseconds - timer.elapsed()));
}

QString getMyVersion()
{
    return QLatin1String(CLASSDESK_VERSION);
}
