#include "calljournal.h"

#include <utility>

namespace KitBase {

namespace {
using Lock = std::lock_guard<std::mutex>;
}

QString journalArgument(int value)
{
    return QString::number(value);
}

QString journalArgument(unsigned value)
{
    return QString::number(value);
}

QString journalArgument(long long value)
{
    return QString::number(value);
}

QString journalArgument(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString journalArgument(double value)
{
    return QString::number(value);
}

QString journalArgument(const char *text)
{
    if (!text)
        return QStringLiteral("null");
    return QLatin1Char('"') + QString::fromUtf8(text) + QLatin1Char('"');
}

QString journalArgument(const Role &role)
{
    return role.pointer ? QString::fromLatin1(role.role) : QStringLiteral("null");
}

QString journalArgument(const Bytes &bytes)
{
    return QStringLiteral("<%1 bytes>").arg(bytes.length);
}

QString journalArgument(const Raw &raw)
{
    return raw.text;
}

void CallJournal::append(const QString &entry)
{
    Lock lock(m_mutex);
    m_entries.append(entry);
}

QStringList CallJournal::entries() const
{
    Lock lock(m_mutex);
    return m_entries;
}

QStringList CallJournal::take()
{
    Lock lock(m_mutex);
    return std::exchange(m_entries, {});
}

QStringList CallJournal::of(const QStringList &functions) const
{
    QStringList found;
    for (const QString &entry : entries()) {
        if (functions.contains(entry.left(entry.indexOf(QLatin1Char('(')))))
            found.append(entry);
    }
    return found;
}

void CallJournal::clear()
{
    Lock lock(m_mutex);
    m_entries.clear();
}

} // namespace KitBase
