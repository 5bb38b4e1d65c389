#include "maintest.h"

void maintest()
{
    // No test switch exists yet.
}
