#pragma once

// The status of a class record (ClassEntry::status) as the business server
// gives it.
constexpr int kClassWaiting = 1;
constexpr int kClassOngoing = 2;
constexpr int kClassFinished = 3;
constexpr int kClassExpired = 4;

// Lesson types (ClassEntry::lessonType) that change what the class offers.
constexpr int kLessonTypeExperience = 2;
constexpr int kLessonTypeCode = 4;
