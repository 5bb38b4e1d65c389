// The teacher's note board beside the courseware. Not built yet: every
// operation keeps the base's behaviour or does nothing.

#include "view/classboard/teacherclassboard.h"

void TeacherClassBoard::setupNote() {}

void TeacherClassBoard::slot_changeNoteBoardMode(bool) {}

void TeacherClassBoard::showCourseAreaAndNoteArea() {}

void TeacherClassBoard::showCourseArea() {}

void TeacherClassBoard::updateUIAfterSyncNote() {}

void TeacherClassBoard::slot_syncNote(const QString &) {}

void TeacherClassBoard::slot_syncNoteBoardMode(const QString &) {}

void TeacherClassBoard::slot_syncNoteBoardPanel(const QString &) {}
