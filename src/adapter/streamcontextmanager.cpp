#include "streamcontextmanager.h"

void StreamContextManager::uninitializeStreamContext()
{
    // No engine can run yet, so there is none to stop.
}
