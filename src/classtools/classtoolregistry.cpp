#include "classtoolregistry.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcClassTools, "classdesk.classtools")

namespace {

QList<ClassToolKind> &registered()
{
    static QList<ClassToolKind> kinds;
    return kinds;
}

bool clashes(const ClassToolKind &kind)
{
    if (ClassToolRegistry::named(kind.name))
        return true;
    return std::any_of(kind.messageTypes.cbegin(),
                       kind.messageTypes.cend(),
                       [](const QString &type) { return ClassToolRegistry::takingMessage(type); });
}

} // namespace

namespace ClassToolRegistry {

bool add(const ClassToolKind &kind)
{
    if (kind.name.isEmpty() || !kind.make || clashes(kind)) {
        qCWarning(lcClassTools).noquote()
                << "the class tool" << kind.name << "is not added: no name, no maker, or a name"
                << "or message type of another tool";
        return false;
    }
    registered().append(kind);
    return true;
}

void remove(const QString &name)
{
    registered().erase(
            std::remove_if(registered().begin(),
                           registered().end(),
                           [&name](const ClassToolKind &kind) { return kind.name == name; }),
            registered().end());
}

const ClassToolKind *named(const QString &name)
{
    for (const ClassToolKind &kind : registered()) {
        if (kind.name == name)
            return &kind;
    }
    return nullptr;
}

const ClassToolKind *takingMessage(const QString &type)
{
    for (const ClassToolKind &kind : registered()) {
        if (kind.messageTypes.contains(type))
            return &kind;
    }
    return nullptr;
}

const QList<ClassToolKind> &kinds()
{
    return registered();
}

} // namespace ClassToolRegistry
