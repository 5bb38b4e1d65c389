#pragma once

#include "controller/classcontroller.h"

class TeacherClassController : public ClassController
{
};
