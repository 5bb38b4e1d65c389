#pragma once

#include "controller/studentclasscontroller.h"

class AssistantClassController : public StudentClassController
{
};
