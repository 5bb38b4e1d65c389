#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/*
 * Zip archives made in the test, hostile ones included: entry names are
 * written as given (absolute, with "..", with "\"), and an entry can say it
 * is a folder or a link, as an archive made on Unix says it.
 */
namespace ZipArchives {

enum class Kind { File, Folder, Link };

struct Entry
{
    QString name;
    QByteArray content; // for a link: the path it points at
    Kind kind = Kind::File;
    bool stored = false; // kept unpacked, so that its bytes can be found in the archive
};

inline Entry file(const QString &name, const QByteArray &content)
{
    return {name, content, Kind::File, false};
}

QByteArray make(const QList<Entry> &entries);
// Writes the archive to path (folders created) and returns the path.
QString write(const QString &path, const QList<Entry> &entries);

} // namespace ZipArchives
