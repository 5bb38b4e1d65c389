#pragma once

// Set when this process runs as a simulated student of the demonstration mode:
// it then shows no tips and asks no questions. False in normal use.
extern bool g_simulate_student;

bool isSimulateStudent();
