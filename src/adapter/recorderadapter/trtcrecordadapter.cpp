#include "trtcrecordadapter.h"

#include "utils/standardpath/standardpath.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTrtcRecord, "classdesk.recordadapter.trtc")

QString TrtcRecordAdapter::getRecorderPath()
{
    return StandardPath::getResourcePath()
           + QStringLiteral("/%1.app/Contents/MacOS/%2")
                     .arg(QStringLiteral("trtcrecorder"), QStringLiteral("trtcrecorder"));
}

bool TrtcRecordAdapter::isReadyToStart()
{
    if (!QFileInfo(getRecorderPath()).isExecutable()) {
        qCInfo(lcTrtcRecord).noquote()
                << QStringLiteral("-- %1 not found").arg(QStringLiteral("trtcrecorder"));
        return false;
    }
    return true;
}
