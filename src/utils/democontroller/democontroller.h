#pragma once

// Process-wide switch: this process runs as a simulated student of the
// demonstration mode (no user interaction, no crash-report upload).
extern bool g_simulate_student;
bool isSimulateStudent();
