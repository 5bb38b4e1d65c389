#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QIODevice;

/*
 * Unpacks a zip archive that came from outside (courseware packages, the
 * offline pages) into one folder, and nowhere else:
 * - an entry named with an absolute path, a drive ("C:"), or a ".." step
 *   refuses the archive, whichever separator ("/" or "\") the name uses;
 * - link entries are never made into links (a link written first and a file
 *   written through it would land outside the folder): they refuse the
 *   archive;
 * - each file is written only into a folder whose canonical path lies inside
 *   the target's, and never through a link already there;
 * - the number of entries, the bytes unpacked and the packing ratio of large
 *   entries and of the whole archive are bounded, so that a small archive
 *   cannot fill the disk.
 * Every entry is checked before the first byte is written. A failure while
 * writing (a truncated or corrupt archive, a full disk, a cancel) removes
 * what this extraction wrote, so that half an archive is never taken for a
 * whole one.
 *
 * Reentrant: one extraction per call, on the caller's thread (a worker
 * thread: a large archive takes a while).
 */
class SafeZipExtractor
{
public:
    struct Limits
    {
        int maxEntries = 65535;
        qint64 maxTotalBytes = qint64(2) * 1024 * 1024 * 1024;
        // Deflate packs ordinary files up to some tens to one; a bomb packs
        // a thousand to one. Small entries may pack as tightly as they like,
        // but not the whole archive.
        int maxRatio = 200;
        qint64 ratioCheckFromBytes = 1024 * 1024;
    };

    struct Result
    {
        // Absolute paths of the files written (no folders), in archive order.
        QStringList files;
        // Empty on success, else why the archive was refused (for the log).
        QString error;

        bool ok() const { return error.isEmpty(); }
    };

    SafeZipExtractor();
    explicit SafeZipExtractor(const Limits &limits);

    // Set from any thread to stop an extraction under way; it then fails and
    // removes what it wrote.
    void setCancelFlag(std::shared_ptr<const std::atomic_bool> cancel);

    // The target folder is created when missing.
    Result extract(const QString &archivePath, const QString &targetDir) const;
    Result extract(QIODevice *archive, const QString &targetDir) const;

private:
    Limits m_limits;
    std::shared_ptr<const std::atomic_bool> m_cancel;
};
