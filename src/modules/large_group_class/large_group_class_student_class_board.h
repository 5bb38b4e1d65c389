#pragma once

#include "view/classboard/studentclassboard.h"

// The student board of a large-group class.
class LargeGroupClassStudentClassBoard : public StudentClassBoard
{
    Q_OBJECT

public:
    using StudentClassBoard::StudentClassBoard;
};
