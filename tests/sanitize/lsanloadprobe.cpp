#include "lsanloadprobe.h"

#include <atomic>
#include <cstdlib>

namespace {

// Where the planted leak's only pointer is dropped.
std::atomic<char *> g_plantedAtLoad{nullptr};
bool g_planted = false;

// Runs as the dynamic loader loads this library, before main.
struct PlantedLeakAtLoad
{
    PlantedLeakAtLoad()
    {
        if (!std::getenv("CLASSDESK_PLANTED_LEAK"))
            return;
        g_plantedAtLoad = new char[2424];
        g_plantedAtLoad = nullptr;
        g_planted = true;
    }
} g_plantedLeakAtLoad;

} // namespace

bool lsanLoadProbePlanted()
{
    return g_planted;
}
