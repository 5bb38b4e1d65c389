#include "notificationcenter.h"

NotificationCenter *NotificationCenter::instance()
{
    static NotificationCenter *const center = new NotificationCenter;
    return center;
}
