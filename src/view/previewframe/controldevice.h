#pragma once

#include <QObject>
#include <QString>

/*
 * Acts on a participant by user id the way the seat controls do, for web
 * pages. Skeleton: the operations come with the seat controls; until then
 * they do nothing.
 */
class ControlDevice : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void toggleMic(const QString &userId) { Q_UNUSED(userId) }
    void toggleCamera(const QString &userId) { Q_UNUSED(userId) }
    void reward(const QString &userId, int point, bool rewardAll)
    {
        Q_UNUSED(userId)
        Q_UNUSED(point)
        Q_UNUSED(rewardAll)
    }
};
