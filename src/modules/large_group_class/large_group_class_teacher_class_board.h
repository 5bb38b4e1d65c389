#pragma once

#include "view/classboard/teacherclassboard.h"

// The teacher board of a large-group class: one group of students at a time.
class LargeGroupClassTeacherClassBoard : public TeacherClassBoard
{
    Q_OBJECT

public:
    using TeacherClassBoard::TeacherClassBoard;
};
