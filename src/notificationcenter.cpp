#include "notificationcenter.h"

NotificationCenter *NotificationCenter::center = nullptr;

NotificationCenter *NotificationCenter::instance()
{
    if (!center) {
        center = new NotificationCenter;
        // Deletes the hub when the process exits, after everything that
        // connected to it during the run.
        static const struct Garbo
        {
            ~Garbo()
            {
                delete center;
                center = nullptr;
            }
        } garbo;
    }
    return center;
}
