#include "reportstatemanager.h"

#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "report/reportmanager/reportmediaquality.h"
#include "report/reportmanager/reportstateholders.h"
#include "report/reporttap.h"
#include "report/utils/frequencyfileter/frequencyfilter.h"

#include <QMutexLocker>

ReportStateManager::ReportStateManager()
    : SafeSingleton(true)
    , m_holderLock(QSharedPointer<QRecursiveMutex>::create())
{}

namespace {

// The stored holder of the key, or a new one made with make when there is
// none (or when fresh is true). The caller holds the holder lock.
template<typename Holder, typename Make>
QSharedPointer<Holder> holderFor(QMap<QString, QSharedPointer<Holder>> &holders,
                                 const QString &engineType,
                                 const QString &streamId,
                                 bool fresh,
                                 Make make)
{
    const QString key = ReportStateManager::getMapKey(engineType, streamId);
    if (!fresh) {
        if (const QSharedPointer<Holder> stored = holders.value(key))
            return stored;
    }
    QSharedPointer<Holder> holder = make();
    holder->engineType = engineType;
    holder->streamId = streamId;
    holders.insert(key, holder);
    return holder;
}

} // namespace

QString ReportStateManager::getMapKey(const QString &engineType, const QString &streamId)
{
    return engineType + QLatin1Char('_') + streamId;
}

QSharedPointer<PlayStateHolder> ReportStateManager::getPlayStateHolder(const QString &engineType,
                                                                       const QString &streamId)
{
    ReportTap::notify(QStringLiteral("ReportStateManager::getPlayStateHolder"),
                      {engineType, streamId});
    QMutexLocker locker(m_holderLock.data());
    return holderFor(m_playHolders, engineType, streamId, false, [this] {
        return QSharedPointer<PlayStateHolder>::create(m_holderLock, m_holderClock);
    });
}

QSharedPointer<PlayStateHolder> ReportStateManager::createPlayStateHolder(const QString &engineType,
                                                                          const QString &streamId)
{
    ReportTap::notify(QStringLiteral("ReportStateManager::createPlayStateHolder"),
                      {engineType, streamId});
    QMutexLocker locker(m_holderLock.data());
    return holderFor(m_playHolders, engineType, streamId, true, [this] {
        return QSharedPointer<PlayStateHolder>::create(m_holderLock, m_holderClock);
    });
}

QSharedPointer<PublishStateHolder>
ReportStateManager::getPublishStateHolder(const QString &engineType, const QString &streamId)
{
    ReportTap::notify(QStringLiteral("ReportStateManager::getPublishStateHolder"),
                      {engineType, streamId});
    QMutexLocker locker(m_holderLock.data());
    return holderFor(m_publishHolders, engineType, streamId, false, [this] {
        return QSharedPointer<PublishStateHolder>::create(m_holderLock, m_holderClock);
    });
}

QSharedPointer<PublishStateHolder>
ReportStateManager::createPublishStateHolder(const QString &engineType, const QString &streamId)
{
    ReportTap::notify(QStringLiteral("ReportStateManager::createPublishStateHolder"),
                      {engineType, streamId});
    QMutexLocker locker(m_holderLock.data());
    return holderFor(m_publishHolders, engineType, streamId, true, [this] {
        return QSharedPointer<PublishStateHolder>::create(m_holderLock, m_holderClock);
    });
}

void ReportStateManager::reset()
{
    ReportTap::notify(QStringLiteral("ReportStateManager::reset"), {});
    {
        QMutexLocker locker(m_holderLock.data());
        m_playHolders.clear();
        m_publishHolders.clear();
    }
    FrequencyFilter::instance()->reset();
}

void ReportStateManager::setHolderClock(FilterClock clock)
{
    QMutexLocker locker(m_holderLock.data());
    m_holderClock = clock;
}

void ReportStateManager::setCurSdkType(const QString &type)
{
    {
        QMutexLocker locker(&m_lock);
        if (type == m_curSdkType)
            return;
        m_curSdkType = type;
    }
    ReportMediaQuality::instance()->changeSDKType();
}

QString ReportStateManager::curSdkType() const
{
    QMutexLocker locker(&m_lock);
    return m_curSdkType;
}

bool ReportStateManager::isLargeClass() const
{
    const ClassEntry *entry = appcontext::currentClass();
    if (!entry)
        return false;
    const int mode = entry->getClassMode() & ~4;
    return mode == 1 || mode == 2;
}
