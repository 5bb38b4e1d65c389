#pragma once

#include "modules/large_group_class/large_group_class_teacher_class_board.h"

// The teacher board of a same-city class: a large-group board whose teacher switches the main
// stream.
class SameCityClassTeacherBoard : public LargeGroupClassTeacherClassBoard
{
    Q_OBJECT

public:
    using LargeGroupClassTeacherClassBoard::LargeGroupClassTeacherClassBoard;
};
