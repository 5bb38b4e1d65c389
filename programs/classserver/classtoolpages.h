#pragma once

/*
 * The class tools' in-class pages: their bodies and scripts, which the
 * in-class page frame of ClassPages fills in. %EXERCISE% and %GAME% in a
 * script stand for the exercises' and the red-packet games' common part.
 */
namespace ClassToolPages {

extern const char kTeacherTestBody[];
extern const char kTeacherTestScript[];
extern const char kStudentTestBody[];
extern const char kStudentTestScript[];
extern const char kTeacherRedPacketBody[];
extern const char kTeacherRedPacketScript[];
extern const char kStudentRedPacketBody[];
extern const char kStudentRedPacketScript[];
extern const char kGameCommonScript[];
extern const char kTeacherGameBody[];
extern const char kTeacherGameScript[];
extern const char kStudentGameBody[];
extern const char kStudentGameScript[];
extern const char kExerciseCommonScript[];
extern const char kTeacherExerciseBody[];
extern const char kTeacherExerciseScript[];
extern const char kStudentExerciseBody[];
extern const char kStudentExerciseScript[];
extern const char kRollCallBody[];
extern const char kRollCallScript[];
extern const char kSignInBody[];
extern const char kSignInScript[];
extern const char kQrCodeBody[];
extern const char kQrCodeScript[];
extern const char kPhoneUploadBody[];
extern const char kPhoneUploadScript[];

} // namespace ClassToolPages
