#include "modules/blackboardsaver/blackboardfiles.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>

namespace blackboardfiles {

QString safePathComponent(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        const bool separator = c == QLatin1Char('/') || c == QLatin1Char('\\');
        const bool control = c.category() == QChar::Other_Control;
        safe.append(separator || control ? QLatin1Char('_') : c);
    }
    // One pass leaves no "..": what stays of a run of dots is one dot after
    // the last "_".
    safe.replace(QLatin1String(".."), QLatin1String("_"));
    int firstKept = 0;
    while (firstKept < safe.size() && safe.at(firstKept) == QLatin1Char('.'))
        ++firstKept;
    return safe.mid(firstKept);
}

QString safeFolderName(const QString &text)
{
    const QString safe = safePathComponent(text);
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

QString withoutLastExtension(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool readPageIndex(const QString &path, QList<int> &pages)
{
    pages.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && !in.atEnd(); ++i) {
        qint32 page = 0;
        in >> page;
        if (in.status() != QDataStream::Ok)
            break;
        pages.append(page);
    }
    return true;
}

bool writePageIndex(const QString &path, const QList<int> &pages)
{
    // Written aside and renamed, so that a full disk leaves the old list.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out << pages;
    return out.status() == QDataStream::Ok && file.commit();
}

QPixmap drawWritingOver(const QPixmap &courseware, const QPixmap &writing)
{
    QPixmap combined = courseware;
    if (writing.isNull() || combined.isNull())
        return combined;
    QPainter painter(&combined);
    painter.drawPixmap(0, 0, writing);
    return combined;
}

QString withJpgSuffix(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() && !path.endsWith(QLatin1Char('.'))
                                 ? path
                                 : path.left(path.size() - suffix.size() - 1);
    return stem + QLatin1String(".jpg");
}

} // namespace blackboardfiles
