#include "updateannouncer.h"

UpdateAnnouncer *UpdateAnnouncer::instance()
{
    static UpdateAnnouncer announcer;
    return &announcer;
}
