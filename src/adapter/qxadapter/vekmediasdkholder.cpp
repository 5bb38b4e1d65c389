#include "vekmediasdkholder.h"

#include "adapter/vekadapter/vekenginelog.h"
#include "utils/standardpath/standardpath.h"

#include <vekmediasdk.h>

#include <QDir>

bool VekMediaSdkHolder::initialize()
{
    QX_ENGINE_LOG("QX VekMediaSdkHolder::initialize, refCount=%d", refCount);
    qCDebug(lcVek) << "VekMediaSdkHolder::initialize, refCount=" << refCount;
    if (refCount == 0) {
        setLogFile();
        if (VekMediaSdk::InitMediaSdk())
            refCount = 1;
    } else {
        ++refCount;
    }
    qCDebug(lcVek) << "VekMediaSdkHolder::initialize, refCount=" << refCount;
    QX_ENGINE_LOG("QX VekMediaSdkHolder::initialize, refCount=%d", refCount);
    return refCount > 0;
}

void VekMediaSdkHolder::uninitialize()
{
    qCDebug(lcVek) << "VekMediaSdkHolder::uninitialize, refCount=" << refCount;
    if (refCount <= 0)
        return;
    if (--refCount == 0)
        VekMediaSdk::UnInitMediaSdk();
}

void VekMediaSdkHolder::setLogFile()
{
    QString dataFolder;
    // Without a data folder the log would land at the root.
    const bool hasDataFolder = StandardPath::getAppDataDir(dataFolder);
    const QString folder = dataFolder + QStringLiteral("/qxlog/");
    if (!hasDataFolder || !QDir().mkpath(folder)) {
        qCDebug(lcVek) << "VekMediaSdkHolder::setLogFile: failed to create log directory";
        return;
    }
    VekMediaSdk::SetMediaSdkLogPath(folder.toUtf8().constData());
}
