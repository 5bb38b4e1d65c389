#pragma once

// The demonstration-data switch: the demonstration data saver keeps and reads
// back the class record. Set at most once, at start-up; never cleared.
extern bool g_test_generatedemoinfo;

bool isSwcOpenGenerateDemoData();

// The test switches that need the application context; run once at start-up.
void maintest();
void testSwitchOpen();
