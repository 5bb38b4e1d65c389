#include "ziparchives.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace ZipArchives {

namespace {

// The Unix mode in the upper half of the external attributes.
quint32 externalAttributes(Kind kind)
{
    switch (kind) {
    case Kind::Folder:
        return quint32(040755) << 16 | 0x10;
    case Kind::Link:
        return quint32(0120777) << 16;
    case Kind::File:
        break;
    }
    return quint32(0100644) << 16;
}

} // namespace

QByteArray make(const QList<Entry> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    zip.setAutoClose(false);
    // Names in UTF-8 with the archive's flag for it, as packages made on a
    // server carry them.
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const Entry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        info.externalAttr = externalAttributes(entry.kind);
        QuaZipFile out(&zip);
        const int method = entry.stored ? 0 : Z_DEFLATED;
        const int level = entry.stored ? 0 : Z_DEFAULT_COMPRESSION;
        if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, method, level))
            return QByteArray();
        out.write(entry.content);
        out.close();
    }
    zip.close();
    return buffer.data();
}

QString write(const QString &path, const QList<Entry> &entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(make(entries));
    return path;
}

} // namespace ZipArchives
