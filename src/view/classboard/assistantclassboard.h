#pragma once

#include "view/classboard/studentclassboard.h"

// The board of an assistant: a student board that watches and helps.
class AssistantClassBoard : public StudentClassBoard
{
    Q_OBJECT

public:
    using StudentClassBoard::StudentClassBoard;
};
