#include "notificationcenter.h"

NotificationCenter *NotificationCenter::center = nullptr;

NotificationCenter *NotificationCenter::instance()
{
    // Lives for the whole run, as the context object of many connections.
    if (!center)
        center = new NotificationCenter;
    return center;
}
