#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

/*
 * The call journal of a media kit stand-in: one entry per kit call, in call
 * order, written as Name(arguments): numbers in decimal, booleans as
 * true/false, texts in double quotes, null texts and pointers as null, other
 * pointers by their role (callback, view, config), byte buffers as
 * <N bytes>. Tests read it to see what reached the kit; secrets never enter
 * it.
 */
namespace KitBase {

// One journal argument written by its role instead of its value.
struct Role
{
    const char *role;
    const void *pointer;
};
struct Bytes
{
    int length;
};
struct Raw
{
    QString text;
};

QString journalArgument(int value);
QString journalArgument(unsigned value);
QString journalArgument(long long value);
QString journalArgument(bool value);
QString journalArgument(double value);
QString journalArgument(const char *text);
QString journalArgument(const Role &role);
QString journalArgument(const Bytes &bytes);
QString journalArgument(const Raw &raw);

template<typename... Args>
QString journalEntry(const char *function, const Args &...args)
{
    const QStringList parts{journalArgument(args)...};
    return QString::fromLatin1(function) + QLatin1Char('(') + parts.join(QLatin1String(", "))
           + QLatin1Char(')');
}

// Any thread.
class CallJournal
{
public:
    void append(const QString &entry);
    QStringList entries() const;
    // The entries, emptied.
    QStringList take();
    // Only the entries of these functions, in order.
    QStringList of(const QStringList &functions) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    QStringList m_entries;
};

} // namespace KitBase
