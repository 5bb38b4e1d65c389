#include "templatefill.h"

namespace ns_utils {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

namespace {

constexpr int kMaxPlaceholder = 19;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The placeholder number at text[at] (just after a "%"), and how many digits
// it takes; 0 when there is none.
int placeholderAt(QStringView text, int at, int *digits)
{
    if (at >= text.size() || !isDigit(text[at]) || text[at] == QLatin1Char('0'))
        return 0;
    const int first = text[at].unicode() - '0';
    if (first == 1 && at + 1 < text.size() && isDigit(text[at + 1])) {
        *digits = 2;
        return 10 + (text[at + 1].unicode() - '0');
    }
    *digits = 1;
    return first;
}

} // namespace

QString fillTemplate(QStringView text, const QStringList &values)
{
    QString result;
    result.reserve(text.size() + 16 * values.size());
    int copiedUpTo = 0;
    for (int at = 0; at < text.size(); ++at) {
        if (text[at] != QLatin1Char('%'))
            continue;
        int digits = 0;
        const int number = placeholderAt(text, at + 1, &digits);
        if (number == 0 || number > kMaxPlaceholder || number > values.size())
            continue;
        result.append(text.mid(copiedUpTo, at - copiedUpTo));
        result.append(values.at(number - 1));
        at += digits;
        copiedUpTo = at + 1;
    }
    result.append(text.mid(copiedUpTo));
    return result;
}

} // namespace ns_utils
