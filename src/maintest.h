#pragma once

// The demonstration-data switch lives with the demonstration mode's other
// switches; testSwitchOpen sets it.
#include "utils/democontroller/demoswitches.h"

// The test switches that need the application context; run once at start-up.
void maintest();
void testSwitchOpen();
