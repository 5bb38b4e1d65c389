#include "demoswitches.h"

#include <QFileInfo>

bool g_test_generatedemoinfo = false;
bool g_simulate_student = false;

bool isSwcOpenGenerateDemoData()
{
    return g_test_generatedemoinfo;
}

bool isSimulateStudent()
{
    return g_simulate_student;
}

QString simulatedStudentProgram()
{
    return QStringLiteral("Orvane_Student");
}

bool takeSimulatedStudentRole(const QStringList &arguments)
{
    if (arguments.isEmpty() || QFileInfo(arguments.first()).fileName() != simulatedStudentProgram()
        || !isSwcOpenGenerateDemoData())
        return false;
    g_simulate_student = true;
    return true;
}
