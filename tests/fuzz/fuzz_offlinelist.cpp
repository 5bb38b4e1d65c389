// The offline courseware's list answer from the business server, and its
// local record, which a crash or a hand may have spoilt: only bundle parts
// are taken from a list, with whole numbers for their sizes and times, and
// whatever the record holds, the content folder it settles survives a save.
#include "fuzzsupport.h"
#include "view/smallblackboard/smallblackboarddownloader.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

namespace {

bool isWholeNumber(const QString &text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

void checkListedParts(const QByteArray &bytes)
{
    // The input is the answer and, read as JSON, the record it is compared
    // with, so that the versions meet.
    const QJsonObject record = QJsonDocument::fromJson(bytes).object();
    const auto parts
            = SmallBlackBoardDownloader::newerListedParts(QString::fromUtf8(bytes), record);
    if (!parts)
        return;
    for (const SmallBlackBoardDownloadItem &part : *parts) {
        if (part.type < 2 || part.type > 5)
            FuzzSupport::fail("a listed part of no bundle type", QString::number(part.type));
        if (!isWholeNumber(part.size) || !isWholeNumber(part.updatetime))
            FuzzSupport::fail("a listed part without whole numbers",
                              part.size + ' ' + part.updatetime);
    }
}

void checkRecord(const QByteArray &bytes)
{
    static QTemporaryDir folder;
    QFile file(folder.path() + "/smallblackboard.json");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        FuzzSupport::fail("the record cannot be written", file.fileName());
    file.close();
    SmallBlackBoardDownloader *downloader = SmallBlackBoardDownloader::instance();
    downloader->setPath(folder.path());
    const QString contentFolder = downloader->getPath();
    if (contentFolder.isEmpty())
        FuzzSupport::fail("no content folder");
    downloader->getCoursewareLastUpdateTime(contentFolder);
    downloader->saveData();
    downloader->setPath(folder.path());
    if (downloader->getPath() != contentFolder)
        FuzzSupport::fail("the content folder changed with a save", downloader->getPath());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    if (FuzzSupport::hasDuplicateJsonKeys(bytes))
        return kRejectInput;
    checkListedParts(bytes);
    checkRecord(bytes);
    return 0;
}
