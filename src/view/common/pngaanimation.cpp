#include "pngaanimation.h"

#include <QDataStream>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPnga, "classdesk.view.pnga")

bool PngaAnimation::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPnga) << "[ERROR]: PNGA file open failed" << path;
        return false;
    }
    QDataStream stream(&file);
    stream.setByteOrder(QDataStream::BigEndian);
    qint32 header = 0;
    qint32 interval = 0;
    qint32 count = 0;
    stream >> header >> interval >> count;
    QList<QByteArray> read;
    // The count comes from the file: frames are read one by one, never
    // reserved ahead, so a wrong count only ends the read early.
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QByteArray frame;
        stream >> frame;
        if (stream.status() == QDataStream::Ok)
            read.append(frame);
    }
    if (stream.status() != QDataStream::Ok || interval <= 0) {
        qCWarning(lcPnga) << "PNGA file damaged:" << path;
        return false;
    }
    frameIntervalMs = interval;
    frames = read;
    return true;
}
