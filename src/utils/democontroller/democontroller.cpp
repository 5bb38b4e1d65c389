#include "democontroller.h"

bool g_simulate_student = false;

bool isSimulateStudent()
{
    return g_simulate_student;
}
