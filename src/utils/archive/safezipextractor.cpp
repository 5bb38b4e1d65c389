#include "safezipextractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVector>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

namespace {

constexpr qint64 kCopyBufferBytes = 64 * 1024;

// File kinds of the Unix mode in an entry's upper external attributes.
constexpr quint32 kModeTypeMask = 0170000;
constexpr quint32 kModeRegular = 0100000;
constexpr quint32 kModeFolder = 0040000;

// One entry as it will be written: its path below the target, or nothing
// for an entry that names the target itself ("./").
struct PlannedEntry
{
    QString relativePath;
    bool isFolder = false;
    qint64 declaredBytes = 0;
};

SafeZipExtractor::Result refused(const QString &why)
{
    return {QStringList(), why};
}

// The entry's path below the target with "/" between its steps, or why it
// may not be written there. Archives made on Windows separate with "\".
QString relativePathOf(const QString &name, QString *why)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/'))) {
        *why = QStringLiteral("absolute path");
        return QString();
    }
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter()) {
        *why = QStringLiteral("drive path");
        return QString();
    }
    QStringList steps;
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("..")) {
            *why = QStringLiteral("path leaves the folder");
            return QString();
        }
        if (step.contains(QChar(0))) {
            *why = QStringLiteral("NUL in the name");
            return QString();
        }
        if (step != QLatin1String("."))
            steps << step;
    }
    return steps.join(QLatin1Char('/'));
}

bool isInside(const QString &canonicalPath, const QString &canonicalRoot)
{
    return canonicalPath == canonicalRoot
           || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

/*
 * One extraction: the checks of every entry first, then the writing, and the
 * removal of what was written when the writing fails.
 */
class Extraction
{
public:
    Extraction(QuaZip &zip, const SafeZipExtractor::Limits &limits, const std::atomic_bool *cancel)
        : m_zip(zip)
        , m_limits(limits)
        , m_cancel(cancel)
    {}

    SafeZipExtractor::Result run(const QString &targetDir)
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            return refused(QStringLiteral("not a zip archive"));
        QString why = plan();
        if (why.isEmpty())
            why = prepareRoot(targetDir);
        if (why.isEmpty())
            why = writeAll();
        m_zip.close();
        if (!why.isEmpty()) {
            removeWritten();
            return refused(why);
        }
        return {m_written, QString()};
    }

private:
    // Reads the central directory and refuses the archive on the first entry
    // that may not be written; nothing is written yet.
    QString plan()
    {
        qint64 totalBytes = 0;
        quint64 packedBytes = 0;
        QSet<QString> files;
        QSet<QString> folders;
        for (bool more = m_zip.goToFirstFile(); more; more = m_zip.goToNextFile()) {
            if (m_plan.size() >= m_limits.maxEntries)
                return QStringLiteral("more than %1 entries").arg(m_limits.maxEntries);
            QuaZipFileInfo64 info;
            if (!m_zip.getCurrentFileInfo(&info))
                return QStringLiteral("unreadable entry");
            QString why;
            PlannedEntry entry;
            entry.relativePath = relativePathOf(info.name, &why);
            if (!why.isEmpty())
                return why + QStringLiteral(": ") + info.name;
            const quint32 kind = (info.externalAttr >> 16) & kModeTypeMask;
            if (kind != 0 && kind != kModeRegular && kind != kModeFolder)
                return QStringLiteral("link or special file: ") + info.name;
            if (info.flags & 1)
                return QStringLiteral("encrypted entry: ") + info.name;
            entry.isFolder = kind == kModeFolder || info.name.endsWith(QLatin1Char('/'))
                             || info.name.endsWith(QLatin1Char('\\'));
            if (entry.relativePath.isEmpty() && !entry.isFolder)
                return QStringLiteral("file without a name");
            entry.declaredBytes = qint64(
                    qMin<quint64>(info.uncompressedSize, quint64(m_limits.maxTotalBytes) + 1));
            totalBytes += entry.declaredBytes;
            packedBytes += info.compressedSize;
            if (totalBytes > m_limits.maxTotalBytes)
                return QStringLiteral("more than %1 bytes unpacked").arg(m_limits.maxTotalBytes);
            if (entry.declaredBytes >= m_limits.ratioCheckFromBytes
                && quint64(entry.declaredBytes) > info.compressedSize * quint64(m_limits.maxRatio))
                return QStringLiteral("packed too tightly: ") + info.name;
            why = claimPath(entry, files, folders);
            if (!why.isEmpty())
                return why + QStringLiteral(": ") + info.name;
            m_plan << entry;
        }
        // Many entries each too small for the check above add up as well.
        if (totalBytes >= m_limits.ratioCheckFromBytes
            && quint64(totalBytes) > packedBytes * quint64(m_limits.maxRatio))
            return QStringLiteral("the archive packs too tightly");
        // An archive without entries is whole, just empty.
        if (m_zip.getZipError() != UNZ_OK && !(m_plan.isEmpty() && m_zip.getEntriesCount() == 0))
            return QStringLiteral("unreadable central directory");
        return QString();
    }

    // One path is one file or one folder, and a file is never a step of
    // another path: two entries never write over each other.
    static QString
    claimPath(const PlannedEntry &entry, QSet<QString> &files, QSet<QString> &folders)
    {
        if (entry.relativePath.isEmpty())
            return QString();
        const QStringList steps = entry.relativePath.split(QLatin1Char('/'));
        QString folder;
        for (int i = 0; i + 1 < steps.size(); ++i) {
            folder += (i ? QStringLiteral("/") : QString()) + steps.at(i);
            if (files.contains(folder))
                return QStringLiteral("a file is used as a folder");
            folders.insert(folder);
        }
        if (entry.isFolder) {
            if (files.contains(entry.relativePath))
                return QStringLiteral("a file is used as a folder");
            folders.insert(entry.relativePath);
            return QString();
        }
        if (files.contains(entry.relativePath) || folders.contains(entry.relativePath))
            return QStringLiteral("path written twice");
        files.insert(entry.relativePath);
        return QString();
    }

    QString prepareRoot(const QString &targetDir)
    {
        if (targetDir.isEmpty() || !QDir().mkpath(targetDir))
            return QStringLiteral("cannot create the folder ") + targetDir;
        m_root = QDir(targetDir).absolutePath();
        m_canonicalRoot = QFileInfo(m_root).canonicalFilePath();
        return m_canonicalRoot.isEmpty() ? QStringLiteral("cannot resolve the folder ") + targetDir
                                         : QString();
    }

    QString writeAll()
    {
        int index = 0;
        for (bool more = m_zip.goToFirstFile(); more && index < m_plan.size();
             more = m_zip.goToNextFile(), ++index) {
            if (m_cancel && m_cancel->load())
                return QStringLiteral("cancelled");
            const PlannedEntry &entry = m_plan.at(index);
            const QString why = entry.isFolder ? makeFolder(entry.relativePath) : writeFile(entry);
            if (!why.isEmpty())
                return why;
        }
        return index == m_plan.size() ? QString() : QStringLiteral("entries went missing");
    }

    // Makes each missing step of the folder, never through a link.
    QString makeFolder(const QString &relativePath)
    {
        QString path = m_root;
        for (const QString &step : relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('/') + step;
            const QFileInfo info(path);
            if (info.isSymLink())
                return QStringLiteral("a link lies in the way: ") + path;
            if (info.exists()) {
                if (!info.isDir())
                    return QStringLiteral("a file lies in the way: ") + path;
                continue;
            }
            if (!QDir().mkdir(path))
                return QStringLiteral("cannot create ") + path;
            m_createdFolders << path;
        }
        if (!isInside(QFileInfo(path).canonicalFilePath(), m_canonicalRoot))
            return QStringLiteral("folder outside the target: ") + path;
        return QString();
    }

    QString writeFile(const PlannedEntry &entry)
    {
        const int slash = entry.relativePath.lastIndexOf(QLatin1Char('/'));
        QString why = makeFolder(slash > 0 ? entry.relativePath.left(slash) : QString());
        if (!why.isEmpty())
            return why;
        const QString path = m_root + QLatin1Char('/') + entry.relativePath;
        const QFileInfo existing(path);
        if (existing.isSymLink() || existing.isDir())
            return QStringLiteral("something other than a file lies in the way: ") + path;

        QuaZipFile in(&m_zip);
        if (!in.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read entry ") + entry.relativePath;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write ") + path;
        m_written << QFileInfo(path).absoluteFilePath();
        why = copy(in, out, entry);
        in.close();
        if (why.isEmpty() && in.getZipError() != UNZ_OK)
            why = QStringLiteral("corrupt entry ") + entry.relativePath;
        out.close();
        if (why.isEmpty() && out.error() != QFileDevice::NoError)
            why = QStringLiteral("cannot write ") + path;
        return why;
    }

    QString copy(QuaZipFile &in, QFile &out, const PlannedEntry &entry)
    {
        QByteArray buffer(int(kCopyBufferBytes), Qt::Uninitialized);
        qint64 entryBytes = 0;
        for (;;) {
            if (m_cancel && m_cancel->load())
                return QStringLiteral("cancelled");
            const qint64 read = in.read(buffer.data(), buffer.size());
            if (read < 0)
                return QStringLiteral("corrupt entry ") + entry.relativePath;
            if (read == 0)
                break;
            entryBytes += read;
            m_totalBytes += read;
            // The central directory's sizes bound what is unpacked; a stream
            // that runs past them is not what was checked.
            if (entryBytes > entry.declaredBytes || m_totalBytes > m_limits.maxTotalBytes)
                return QStringLiteral("entry larger than it says: ") + entry.relativePath;
            if (out.write(buffer.constData(), read) != read)
                return QStringLiteral("cannot write ") + out.fileName();
        }
        if (entryBytes != entry.declaredBytes)
            return QStringLiteral("truncated entry ") + entry.relativePath;
        return QString();
    }

    void removeWritten()
    {
        for (const QString &file : qAsConst(m_written))
            QFile::remove(file);
        for (auto folder = m_createdFolders.crbegin(); folder != m_createdFolders.crend(); ++folder)
            QDir().rmdir(*folder);
    }

    QuaZip &m_zip;
    const SafeZipExtractor::Limits &m_limits;
    const std::atomic_bool *m_cancel;
    QVector<PlannedEntry> m_plan;
    QString m_root;
    QString m_canonicalRoot;
    QStringList m_written;
    QStringList m_createdFolders;
    qint64 m_totalBytes = 0;
};

} // namespace

SafeZipExtractor::SafeZipExtractor() = default;

SafeZipExtractor::SafeZipExtractor(const Limits &limits)
    : m_limits(limits)
{}

void SafeZipExtractor::setCancelFlag(std::shared_ptr<const std::atomic_bool> cancel)
{
    m_cancel = std::move(cancel);
}

SafeZipExtractor::Result SafeZipExtractor::extract(const QString &archivePath,
                                                   const QString &targetDir) const
{
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("cannot open ") + archivePath);
    return extract(&archive, targetDir);
}

SafeZipExtractor::Result SafeZipExtractor::extract(QIODevice *archive,
                                                   const QString &targetDir) const
{
    QuaZip zip(archive);
    zip.setAutoClose(false);
    return Extraction(zip, m_limits, m_cancel.get()).run(targetDir);
}
