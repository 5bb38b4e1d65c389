#pragma once

#include <QString>

class ClassEntry;
class ClientContext;
class User;

// Short reads of the application context for code that only needs one value
// of it. Each is safe before the context is made and after it goes, and says
// what it gives then.
namespace appcontext {

// The application context; null without one.
ClientContext *context();
// The logged-in user; null without a context or a user.
User *currentUser();
// The class in hand; null without a context or a class.
ClassEntry *currentClass();
// The status of the class in hand; 0 without a context or a class.
int currentClassStatus();
// The class in hand is an experience lesson; false without one.
bool inExperienceLesson();
// The class setting key; empty without a context.
QString parameter(const QString &key);
QString parameter(const char *key);
// The app mode; 1-to-1 without a context.
int appMode();
// The app mode; 0, no mode at all, without a context.
int appModeOrNone();
// The app mode is the large class; false without a context.
bool isLargeClass();
// The interface speaks English ("en"); false without a context.
bool interfaceInEnglish();
// The logged-in user is a teacher; false without a context or a user.
bool currentUserIsTeacher();

// For the text helpers of utils/utility.h, which follow the user's role and
// the interface language.
// The logged-in user is a student; false without a context or a user.
bool currentUserIsStudent();
// The interface speaks Chinese ("ch"); false without a context.
bool interfaceInChinese();

// For the analytics' context snapshot (modules/metricpost).
// The client's version; empty without a context.
QString clientVersion();

} // namespace appcontext
