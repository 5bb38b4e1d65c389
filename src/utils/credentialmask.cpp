#include "credentialmask.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const char kMask[] = "\"***\"";

struct Token
{
    enum Kind { Punctuation, String, Scalar };
    Kind kind;
    int start;
    int end;
};

bool isScalarCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-')
           || c == QLatin1Char('.');
}

// A number (its digits and signs are not checked further) or a literal: the
// exact shape does not matter for where strings begin and end.
bool isScalar(const QStringRef &text)
{
    if (text == QLatin1String("true") || text == QLatin1String("false")
        || text == QLatin1String("null"))
        return true;
    if (!(text.at(0).isDigit() || text.at(0) == QLatin1Char('-')))
        return false;
    for (const QChar c : text) {
        if (!(c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')
              || c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    }
    return true;
}

// The end of the string starting at `start`; the text's end when the string
// is cut short.
int stringEnd(const QString &text, int start)
{
    for (int i = start + 1; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == QLatin1Char('"'))
            return i + 1;
    }
    return text.size();
}

// The text's JSON tokens; false at the first character that starts none (a
// single quote, a percent escape, a bare word), where no string boundary can
// be trusted any more.
bool tokenize(const QString &text, QVector<Token> *tokens)
{
    static const QString punctuation = QStringLiteral("{}[]:,");
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r')) {
            ++i;
        } else if (punctuation.contains(c)) {
            tokens->append({Token::Punctuation, i, i + 1});
            ++i;
        } else if (c == QLatin1Char('"')) {
            const int end = stringEnd(text, i);
            tokens->append({Token::String, i, end});
            i = end;
        } else {
            int end = i;
            while (end < text.size() && isScalarCharacter(text.at(end)))
                ++end;
            if (end == i || !isScalar(text.midRef(i, end - i)))
                return false;
            tokens->append({Token::Scalar, i, end});
            i = end;
        }
    }
    return true;
}

// Whether the string token ends with its own closing quote.
bool isClosedString(const QString &text, const Token &token)
{
    for (int i = token.start + 1; i < token.end; ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == QLatin1Char('"'))
            return true;
    }
    return false;
}

// A string's text with its escapes resolved, so that "\u0074oken" is seen as
// "token".
QString unescapedString(const QString &text, const Token &token)
{
    const bool closed = token.end - token.start >= 2 && text.at(token.end - 1) == QLatin1Char('"');
    const QStringRef inner
            = text.midRef(token.start + 1, token.end - token.start - (closed ? 2 : 1));
    QString key;
    for (int i = 0; i < inner.size(); ++i) {
        if (inner.at(i) != QLatin1Char('\\') || i + 1 >= inner.size()) {
            key += inner.at(i);
            continue;
        }
        const QChar escaped = inner.at(++i);
        bool hex = false;
        const ushort code
                = escaped == QLatin1Char('u') ? inner.mid(i + 1, 4).toUShort(&hex, 16) : 0;
        if (hex && i + 4 < inner.size()) {
            key += QChar(code);
            i += 4;
        } else {
            key += escaped;
        }
    }
    return key;
}

/*
 * Walks the tokens as a JSON parser would and collects the ranges of the
 * credential values. Fails unless the tokens are JSON or JSON cut short:
 * only then is every string followed by a colon a member's key.
 */
class MaskWalker
{
public:
    explicit MaskWalker(const QString &text)
        : m_text(text)
    {}

    bool walk(const QVector<Token> &tokens)
    {
        for (const Token &token : tokens) {
            if (!step(token))
                return false;
        }
        if (m_maskStart >= 0)
            m_ranges.append({m_maskStart, m_text.size()});
        return true;
    }

    // Whether the character at the position lies in a masked value.
    bool masks(int position) const
    {
        for (const auto &range : m_ranges) {
            if (range.first <= position && position < range.second)
                return true;
        }
        return false;
    }

    QString masked() const
    {
        QString result;
        int copied = 0;
        for (const auto &range : m_ranges) {
            result += m_text.midRef(copied, range.first - copied);
            result += QLatin1String(kMask);
            copied = range.second;
        }
        result += m_text.midRef(copied);
        return result;
    }

private:
    enum class Expect { Value, ValueOrClose, KeyOrClose, Key, Colon, CommaOrClose, Nothing };

    bool step(const Token &token)
    {
        const QChar c = token.kind == Token::Punctuation ? m_text.at(token.start) : QChar();
        switch (m_expect) {
        case Expect::ValueOrClose:
            if (c == QLatin1Char(']'))
                return close(token);
            Q_FALLTHROUGH();
        case Expect::Value:
            return value(token, c);
        case Expect::KeyOrClose:
            if (c == QLatin1Char('}'))
                return close(token);
            Q_FALLTHROUGH();
        case Expect::Key:
            if (token.kind != Token::String)
                return false;
            m_credentialKey = isCredentialKey(unescapedString(m_text, token));
            m_expect = Expect::Colon;
            return true;
        case Expect::Colon:
            m_expect = Expect::Value;
            return c == QLatin1Char(':');
        case Expect::CommaOrClose:
            if (c == QLatin1Char(',')) {
                m_expect = m_open.endsWith(QLatin1Char('{')) ? Expect::Key : Expect::Value;
                m_credentialKey = false;
                return true;
            }
            return close(token);
        case Expect::Nothing:
            return false;
        }
        return false;
    }

    bool value(const Token &token, QChar c)
    {
        const bool masking = m_credentialKey && m_maskStart < 0;
        m_credentialKey = false;
        if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            if (masking) {
                m_maskStart = token.start;
                m_maskDepth = m_open.size();
            }
            m_open += c;
            m_expect = c == QLatin1Char('{') ? Expect::KeyOrClose : Expect::ValueOrClose;
            return true;
        }
        if (token.kind == Token::Punctuation)
            return false;
        if (masking)
            m_ranges.append({token.start, token.end});
        afterValue();
        return true;
    }

    bool close(const Token &token)
    {
        const QChar c = m_text.at(token.start);
        const bool closes = token.kind == Token::Punctuation
                            && ((c == QLatin1Char('}') && m_open.endsWith(QLatin1Char('{')))
                                || (c == QLatin1Char(']') && m_open.endsWith(QLatin1Char('['))));
        if (!closes)
            return false;
        m_open.chop(1);
        if (m_maskStart >= 0 && m_open.size() == m_maskDepth) {
            m_ranges.append({m_maskStart, token.end});
            m_maskStart = -1;
        }
        afterValue();
        return true;
    }

    void afterValue() { m_expect = m_open.isEmpty() ? Expect::Nothing : Expect::CommaOrClose; }

    const QString &m_text;
    Expect m_expect = Expect::Value;
    QString m_open; // the brackets open at this point, outermost first
    bool m_credentialKey = false;
    int m_maskStart = -1; // an open object or array being masked
    int m_maskDepth = 0;
    QVector<QPair<int, int>> m_ranges;
};

bool holdsCredentialPairAsWritten(const QString &text)
{
    static const QRegularExpression namedValue(QStringLiteral(R"((\w+)['"]?\s*[:=])"));
    auto it = namedValue.globalMatch(text);
    while (it.hasNext()) {
        if (isCredentialKey(it.next().captured(1)))
            return true;
    }
    return false;
}

bool holdsCredentialPair(const QString &text)
{
    return holdsCredentialPairAsWritten(text)
           || (text.contains(QLatin1Char('%'))
               && holdsCredentialPairAsWritten(QUrl::fromPercentEncoding(text.toUtf8())));
}

// Whether the units begin with the name (lower-case ASCII letters), in any
// case: an ASCII letter and its capital differ only in bit 5.
bool startsWithName(const ushort *units, int size, const char *name)
{
    int matched = 0;
    while (name[matched] && matched < size && (units[matched] | 0x20) == ushort(name[matched]))
        ++matched;
    return !name[matched];
}

// Whether a credential name (one of those every credential key holds) starts
// at the units, in any case.
bool startsCredentialName(const ushort *at, int left)
{
    switch (at[0] | 0x20) {
    case 's':
        return startsWithName(at, left, "sig") || startsWithName(at, left, "secret");
    case 't':
        return startsWithName(at, left, "token");
    case 'p':
        return startsWithName(at, left, "password");
    case 'c':
        return startsWithName(at, left, "command");
    default:
        return false;
    }
}

// Whether the text may hold a name the pair pattern below takes for a key:
// one of the names every credential key holds, in any case. Most log lines
// hold none, and a case-insensitive pattern costs them a pass of its own (and
// its lock, shared by every thread that logs). A character outside ASCII may
// be one the pattern folds onto an ASCII letter (the long s, the Kelvin sign):
// that text goes to the pattern as it is.
bool mayNameCredential(const QString &text)
{
    const ushort *const units = text.utf16();
    const int size = text.size();
    int i = 0;
#ifdef __SSE2__
    // Eight units at a time, each with the one after it: only where the two
    // begin a name ("si", "se", "to", "pa", "co") is the name looked at.
    const __m128i nonAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i lowerCase = _mm_set1_epi16(0x20);
    const auto is = [](__m128i units, char letter) {
        return _mm_cmpeq_epi16(units, _mm_set1_epi16(letter));
    };
    for (; size - i >= 9; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i + 1));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(eight, after), nonAscii),
                                              _mm_setzero_si128()))
            != 0xFFFF)
            return true;
        const __m128i first = _mm_or_si128(eight, lowerCase);
        const __m128i second = _mm_or_si128(after, lowerCase);
        const __m128i begins = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(is(first, 's'),
                                           _mm_or_si128(is(second, 'i'), is(second, 'e'))),
                             _mm_and_si128(_mm_or_si128(is(first, 't'), is(first, 'c')),
                                           is(second, 'o'))),
                _mm_and_si128(is(first, 'p'), is(second, 'a')));
        // Two bits per unit.
        unsigned found = unsigned(_mm_movemask_epi8(begins));
        while (found) {
            const int bit = __builtin_ctz(found);
            found &= ~(3u << bit);
            const int at = i + bit / 2;
            if (startsCredentialName(units + at, size - at))
                return true;
        }
    }
#endif
    for (; i < size; ++i) {
        if (units[i] >= 0x80 || startsCredentialName(units + i, size - i))
            return true;
    }
    return false;
}

} // namespace

bool isCredentialKey(const QString &key)
{
    static const char *const fragments[] = {"sig", "token", "password", "secret"};
    // A broken record can glue other bytes to the front of a key: its last
    // word is the name a reader of the log takes it for.
    int wordStart = key.size();
    while (wordStart > 0
           && (key.at(wordStart - 1).isLetterOrNumber()
               || key.at(wordStart - 1) == QLatin1Char('_')))
        --wordStart;
    if (key.midRef(wordStart) == QLatin1String("command"))
        return true;
    for (const char *fragment : fragments) {
        if (key.contains(QLatin1String(fragment), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::optional<QString> maskedCredentialValues(const QString &jsonText)
{
    QVector<Token> tokens;
    MaskWalker walker(jsonText);
    if (!tokenize(jsonText, &tokens) || !walker.walk(tokens))
        return std::nullopt;
    // A credential value cut short is masked whole; any other string cut
    // short may have swallowed what followed it ("a=b&token=c" glued into one
    // key or value): nothing in it can be told apart.
    if (!tokens.isEmpty() && tokens.constLast().kind == Token::String
        && !isClosedString(jsonText, tokens.constLast()) && !walker.masks(tokens.constLast().start))
        return std::nullopt;
    // A string shown in the clear that itself holds a credential name and a
    // value ("a,'token':'t", "x&sig=s", percent-encoded or not) is a record
    // glued into one key or value: its value cannot be cut out of it.
    for (const Token &token : qAsConst(tokens)) {
        if (token.kind == Token::String && !walker.masks(token.start)
            && holdsCredentialPair(unescapedString(jsonText, token)))
            return std::nullopt;
    }
    return walker.masked();
}

QString maskCredentialValues(const QString &jsonText)
{
    return maskedCredentialValues(jsonText).value_or(
            QStringLiteral("(%1 characters, not shown)").arg(jsonText.size()));
}

QString maskCredentialQueryValues(const QString &query)
{
    QStringList items = query.split(QLatin1Char('&'));
    for (QString &item : items) {
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals >= 0 && isCredentialKey(QUrl::fromPercentEncoding(item.left(equals).toUtf8())))
            item = item.left(equals + 1) + QLatin1String("***");
    }
    return items.join(QLatin1Char('&'));
}

QString maskCredentialsInText(const QString &text)
{
    if (!mayNameCredential(text))
        return text;
    // A key, its quotes, '=' or ':', then the value up to its closing quote
    // or the next separator.
    // Only names that can be credential keys start a match, so that an
    // address's "https:" never swallows the query after it.
    static const QRegularExpression pair(
            QStringLiteral(R"(([A-Za-z0-9_]*(?:sig|token|password|secret|command)[A-Za-z0-9_]*))"
                           R"((["']?\s*[:=]\s*)("[^"]*"|'[^']*'|[^&#,;}\s"')]+))"),
            QRegularExpression::CaseInsensitiveOption);
    QString masked;
    int copied = 0;
    QRegularExpressionMatchIterator it = pair.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (!isCredentialKey(match.captured(1)))
            continue;
        const QString value = match.captured(3);
        const bool quoted
                = value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''));
        masked += text.midRef(copied, match.capturedStart(3) - copied);
        masked += quoted ? QString(value.at(0)) + QLatin1String("***") + value.at(0)
                         : QStringLiteral("***");
        copied = match.capturedEnd(3);
    }
    masked += text.midRef(copied);
    return masked;
}

QString maskForeignLogMessage(const char *category, const QString &message)
{
    static const char ours[] = "classdesk.";
    if (category && std::strncmp(category, ours, sizeof ours - 1) == 0)
        return message;
    return maskCredentialsInText(message);
}

QString loggableUrl(const QString &url)
{
    return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
}
