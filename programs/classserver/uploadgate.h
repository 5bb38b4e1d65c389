#pragma once

#include "httpserver.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

/*
 * What the uploads under way may hold: a few at once per member and per
 * address, and the uploads folder within its bound, each upload counted at
 * its length from its header on, and the disk keeping room for it twice
 * (its body as it arrives, then the file kept). Any thread.
 */
class UploadGate
{
public:
    struct Bounds
    {
        int perMember = 2;
        // Every client of a class on one machine comes from its loopback.
        int perAddress = 16;
        qint64 folderBytes = qint64(8) * 1024 * 1024 * 1024;
    };

    UploadGate();

    // The folder whose size is bounded and the bytes it holds now; the
    // bounds.
    void setFolder(const QString &folder, qint64 keptBytes);
    void setBounds(const Bounds &bounds);
    // An upload of that length by that member (any key that names it) from
    // that address: 429 past the uploads at once, 507 past the folder or
    // the disk; else its place, held until the request is gone.
    HttpServer::Admission admit(const QString &member, const QString &address, qint64 length);
    // A new file of that length is in the folder.
    void kept(qint64 bytes);

private:
    struct Counts
    {
        QMutex mutex;
        Bounds bounds;
        QString folder;
        QHash<QString, int> perMember;
        QHash<QString, int> perAddress;
        qint64 keptBytes = 0;
        qint64 comingBytes = 0;

        void release(const QString &member, const QString &address, qint64 length);
    };

    // Shared with the holds, which may outlive the gate.
    std::shared_ptr<Counts> m_counts;
};
