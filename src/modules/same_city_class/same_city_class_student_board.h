#pragma once

#include "modules/large_group_class/large_group_class_student_class_board.h"

/*
 * The student board of a same-city class: it follows the teacher's
 * main-stream switch, showing the live main stream over the core video while
 * it is on and the slides while it is off. GUI thread.
 */
class SameCityClassStudentBoard : public LargeGroupClassStudentClassBoard
{
    Q_OBJECT

public:
    explicit SameCityClassStudentBoard(QWidget *parent);

    void setup() override;
    void switchMainstreamToCoreVideo(bool show) override;

public Q_SLOTS:
    void onMainStreamChange(bool status);
};
