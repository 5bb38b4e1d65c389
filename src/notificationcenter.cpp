#include "notificationcenter.h"

#include "model/classentry.h"
#include "utils/clientlog/abnormallogreports.h"
#include "utils/mac/machelperevents.h"
#include "utils/sparkle/updateannouncer.h"

#include <utility>

NotificationCenter *NotificationCenter::center = nullptr;

NotificationCenter *NotificationCenter::instance()
{
    if (!center)
        center = new NotificationCenter;
    return center;
}

NotificationCenter::NotificationCenter()
{
    // Deletes the hub at process exit; made once, by the first hub.
    static struct Garbo
    {
        ~Garbo() { delete std::exchange(NotificationCenter::center, nullptr); }
    } garbo;

    // The hub's own parameter types, so its signals may cross threads queued.
    qRegisterMetaType<const ClassEntry *>("const ClassEntry*");
    qRegisterMetaType<StreamType>("StreamType");
    qRegisterMetaType<eLeaveFrom>("eLeaveFrom");
    qRegisterMetaType<eJoinStateResult>("eJoinStateResult");

    // The parts below the hub announce on their own objects; the hub passes
    // each on at once, on the announcing thread, as if it had been emitted
    // here.
    connect(AbnormalLogReports::instance(),
            &AbnormalLogReports::reported,
            this,
            &NotificationCenter::signal_abnormal_log_report,
            Qt::DirectConnection);
    connect(UpdateAnnouncer::instance(),
            &UpdateAnnouncer::mustUpdate,
            this,
            &NotificationCenter::signal_mustUpdate,
            Qt::DirectConnection);
    connect(UpdateAnnouncer::instance(),
            &UpdateAnnouncer::cancelCriticalUpdateToQuit,
            this,
            &NotificationCenter::signal_cancelCriticalUpdateToQuit,
            Qt::DirectConnection);
    connect(MacHelperEvents::instance(),
            &MacHelperEvents::systemSpeakerChanged,
            this,
            &NotificationCenter::signal_systemSpeakerChange,
            Qt::DirectConnection);
}
