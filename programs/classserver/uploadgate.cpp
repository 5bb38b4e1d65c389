#include "uploadgate.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QStorageInfo>

Q_LOGGING_CATEGORY(lcUploads, "classserver.uploads")

namespace {

// Left free on the disk beside what the uploads take.
const qint64 kDiskMarginBytes = 64 * 1024 * 1024;

// A count's place given back; a count at nought goes.
void countDown(QHash<QString, int> &counts, const QString &key)
{
    const auto found = counts.find(key);
    if (found != counts.end() && --*found <= 0)
        counts.erase(found);
}

} // namespace

UploadGate::UploadGate()
    : m_counts(std::make_shared<Counts>())
{}

void UploadGate::setFolder(const QString &folder, qint64 keptBytes)
{
    QMutexLocker locker(&m_counts->mutex);
    m_counts->folder = folder;
    m_counts->keptBytes = keptBytes;
}

void UploadGate::setBounds(const Bounds &bounds)
{
    QMutexLocker locker(&m_counts->mutex);
    m_counts->bounds = bounds;
}

HttpServer::Admission
UploadGate::admit(const QString &member, const QString &address, qint64 length)
{
    Counts &counts = *m_counts;
    QMutexLocker locker(&counts.mutex);
    if (counts.perMember.value(member) >= counts.bounds.perMember
        || counts.perAddress.value(address) >= counts.bounds.perAddress) {
        qCInfo(lcUploads).noquote() << "an upload from" << address << "waits for the member's or"
                                    << "the address's uploads under way";
        return {429, nullptr};
    }
    const qint64 folderAfter = counts.keptBytes + counts.comingBytes + length;
    const QStorageInfo disk(counts.folder);
    if (folderAfter > counts.bounds.folderBytes
        || (disk.isValid() && disk.bytesAvailable() < 2 * length + kDiskMarginBytes)) {
        qCWarning(lcUploads).noquote()
                << "an upload of" << length << "bytes does not fit" << counts.folder;
        return {507, nullptr};
    }
    ++counts.perMember[member];
    ++counts.perAddress[address];
    counts.comingBytes += length;
    std::shared_ptr<Counts> shared = m_counts;
    const auto release = [shared, member, address, length](const void *) {
        shared->release(member, address, length);
    };
    return {0, std::shared_ptr<const void>(nullptr, release)};
}

void UploadGate::kept(qint64 bytes)
{
    QMutexLocker locker(&m_counts->mutex);
    m_counts->keptBytes += bytes;
}

void UploadGate::Counts::release(const QString &member, const QString &address, qint64 length)
{
    QMutexLocker locker(&mutex);
    countDown(perMember, member);
    countDown(perAddress, address);
    comingBytes -= length;
}
