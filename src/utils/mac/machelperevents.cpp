#include "machelperevents.h"

MacHelperEvents *MacHelperEvents::instance()
{
    static MacHelperEvents events;
    return &events;
}
