#pragma once

#include <QStringList>

// The switches of the demonstration mode, read everywhere and set at most
// once, at start-up; never cleared.

// The demonstration-data switch: the demonstration data saver keeps and reads
// back the class record.
extern bool g_test_generatedemoinfo;

bool isSwcOpenGenerateDemoData();

// Set when this process runs as a simulated student of the demonstration mode:
// it then shows no tips and asks no questions. False in normal use.
extern bool g_simulate_student;

bool isSimulateStudent();

// The program a simulated student runs under, beside the client.
QString simulatedStudentProgram();

// Whether this process was started as a simulated student: under the
// demonstration program name, with the demonstration-data switch on. Sets the
// simulated-student switch when it answers true.
bool takeSimulatedStudentRole(const QStringList &arguments);
