#pragma once

// Whether this process runs as a simulated student of a demonstration.
extern bool g_simulate_student;

bool isSimulateStudent();
