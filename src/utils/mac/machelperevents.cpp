#include "systemspeakerannouncer.h"

SystemSpeakerAnnouncer *SystemSpeakerAnnouncer::instance()
{
    static SystemSpeakerAnnouncer announcer;
    return &announcer;
}
