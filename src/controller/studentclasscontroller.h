#pragma once

#include "controller/classcontroller.h"

class StudentClassController : public ClassController
{
};
