#include "notificationcenter.h"

NotificationCenter *NotificationCenter::center = nullptr;

NotificationCenter *NotificationCenter::instance()
{
    if (!center)
        center = new NotificationCenter;
    return center;
}
