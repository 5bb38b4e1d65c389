#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

/*
 * The teacher's screen share on the new path. Not built yet: it shares
 * nothing.
 */
class ScreenshareManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The drawing layer over the shared content while a share runs; none yet.
    QWidget *getScribbleLayer() const { return nullptr; }
    // Plays a reward on the share's video strip; nothing while no share runs.
    void playClassReward(const QList<QString> &userIds, int count)
    {
        Q_UNUSED(userIds)
        Q_UNUSED(count)
    }
};
