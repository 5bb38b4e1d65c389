#include "notificationcenter.h"

#include "model/classentry.h"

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
}
