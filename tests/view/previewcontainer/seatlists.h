#pragma once

#include "view/previewcontainer/studentframe.h"
#include "view/previewframe/previewframe.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

// What the small-class seat tests build their rosters from and read their
// seats with.
namespace SeatLists {

// Students "100", "101", ... as the registry takes a roster.
inline QStringList ids(int first, int count)
{
    QStringList list;
    for (int i = first; i < first + count; ++i)
        list.append(QString::number(100 + i));
    return list;
}

inline QList<QVariantMap> roster(const QStringList &ids)
{
    QList<QVariantMap> entries;
    for (const QString &id : ids)
        entries.append({{"id", id}, {"name", QStringLiteral("Student %1").arg(id)}});
    return entries;
}

inline int shown(const QList<StudentFrame *> &seats)
{
    return int(std::count_if(seats.cbegin(), seats.cend(), [](const StudentFrame *seat) {
        return !seat->frame->isHidden();
    }));
}

} // namespace SeatLists
