// A zip archive from outside (a courseware package), unpacked into a folder:
// whatever the bytes, nothing is written beside the folder, no link is made,
// and a refused archive leaves the folder empty.
#include "fuzzsupport.h"
#include "utils/archive/safezipextractor.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QTemporaryDir *s_parent = nullptr;

QString targetDir()
{
    return s_parent->path() + QStringLiteral("/target");
}

// Every entry below the folder, links included and not followed.
QFileInfoList everythingBelow(const QString &folder)
{
    QFileInfoList entries;
    QDirIterator it(folder,
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << it.fileInfo();
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    s_parent = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDir(targetDir()).removeRecursively();
    QBuffer archive;
    archive.setData(FuzzSupport::bytes(data, size));
    SafeZipExtractor::Limits limits;
    limits.maxEntries = 64;
    limits.maxTotalBytes = 1024 * 1024;
    const SafeZipExtractor::Result result = SafeZipExtractor(limits).extract(&archive, targetDir());

    const QStringList beside = QDir(s_parent->path())
                                       .entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                  | QDir::Hidden | QDir::System);
    if (!beside.isEmpty() && beside != QStringList{QStringLiteral("target")})
        FuzzSupport::fail("something was written beside the folder", beside.join(','));
    const QString canonicalTarget = QFileInfo(targetDir()).canonicalFilePath();
    const QFileInfoList below = everythingBelow(targetDir());
    for (const QFileInfo &entry : below) {
        if (entry.isSymLink())
            FuzzSupport::fail("a link was made", entry.filePath());
    }
    if (!result.ok() && !below.isEmpty())
        FuzzSupport::fail("a refused archive left something", below.first().filePath());
    for (const QString &file : result.files) {
        const QString canonical = QFileInfo(file).canonicalFilePath();
        if (!QFileInfo(file).isFile() || !canonical.startsWith(canonicalTarget + '/'))
            FuzzSupport::fail("a listed file is not in the folder", file);
    }
    return 0;
}
