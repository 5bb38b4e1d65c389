#pragma once

#include "report/utils/frequencyfileter/filterclock.h"
#include "utils/safesingleton.h"

#include <QMap>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QString>

class PlayStateHolder;
class PublishStateHolder;

/*
 * The reporting state that outlives single reports: the media engine in use,
 * which every media report sends as its engine type, and the recorder
 * adapters' once-per-class-entry marks. Reached through
 * ns_utils::SafeSingleton<ReportStateManager>::instance().
 *
 * It also keeps the play and publish state holder of each stream, keyed by
 * engine type and stream id, so one stream id played through two engines has
 * two holders.
 *
 * The engine type is read by reporters on engine callback threads, so it is
 * kept under a lock. The holder maps and the holders themselves run under a
 * second, recursive lock shared with the holders, so engine threads may drive
 * them while the GUI thread resets. The recorder flags and isLargeClass belong
 * to the GUI thread.
 */
class ReportStateManager : public ns_utils::SafeSingleton<ReportStateManager>
{
    friend class ns_utils::SafeSingleton<ReportStateManager>;

public:
    // Keeps a new engine name and drops the media quality collected under the
    // old one; the same name changes nothing.
    void setCurSdkType(const QString &type);
    QString curSdkType() const;

    // Whether the current class is a large class (modes 1, 2, 5 and 6).
    bool isLargeClass() const;

    // engineType + "_" + streamId.
    static QString getMapKey(const QString &engineType, const QString &streamId);
    // The stored holder, or a new one; never null.
    QSharedPointer<PlayStateHolder> getPlayStateHolder(const QString &engineType,
                                                       const QString &streamId);
    // Replaces whatever is stored under the key with a fresh holder.
    QSharedPointer<PlayStateHolder> createPlayStateHolder(const QString &engineType,
                                                          const QString &streamId);
    QSharedPointer<PublishStateHolder> getPublishStateHolder(const QString &engineType,
                                                             const QString &streamId);
    QSharedPointer<PublishStateHolder> createPublishStateHolder(const QString &engineType,
                                                                const QString &streamId);
    // Drops every holder (one a caller still holds lives until dropped) and
    // clears the common frequency filter. On leaving a class room.
    void reset();

    // The lock of the holder maps and of every holder's operations.
    QRecursiveMutex *holderLock() const { return m_holderLock.data(); }
    // The clock of the holders made from now on.
    void setHolderClock(FilterClock clock);

    bool qxServerFound = false;
    bool zegoRecorderFound = false;
    bool trtcRecorderFound = false;

private:
    ReportStateManager();

    mutable QMutex m_lock;
    QString m_curSdkType;

    QSharedPointer<QRecursiveMutex> m_holderLock;
    QMap<QString, QSharedPointer<PlayStateHolder>> m_playHolders;
    QMap<QString, QSharedPointer<PublishStateHolder>> m_publishHolders;
    FilterClock m_holderClock = systemFilterClock;
};
