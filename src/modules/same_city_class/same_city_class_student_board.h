#pragma once

#include "modules/large_group_class/large_group_class_student_class_board.h"

// The student board of a same-city class: it follows the teacher's main-stream switch.
class SameCityClassStudentBoard : public LargeGroupClassStudentClassBoard
{
    Q_OBJECT

public:
    using LargeGroupClassStudentClassBoard::LargeGroupClassStudentClassBoard;
};
