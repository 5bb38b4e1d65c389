#include "modules/large_group_class/large_group_class_student_float_explore_frame.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLargeGroupStudentBar, "classdesk.largegroup.studentbar")

QFrame *LargeGroupClassStudentFloatExploreFrame::setupControlBar()
{
    qCInfo(lcLargeGroupStudentBar) << "setupControlBar";
    return FloatExploreFrame::setupControlBar();
}
