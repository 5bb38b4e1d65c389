#pragma once

// The test switches that run once the application context exists.
void maintest();
