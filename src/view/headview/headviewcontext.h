#pragma once

#include "clientcontextaccess.h"
#include "controller/contextcontrollers.h"
#include "model/classstatus.h"

#include <QString>

class ClassController;
class ClassEntry;
class QWidget;
class User;

// What the header bar and its action frame read of the application context;
// each answers null, 0 or empty while there is no context. GUI thread.
namespace headview {

// The lesson types, under the names the header bar has always used.
using ::kLessonTypeCode;
using ::kLessonTypeExperience;

// The text of key in the current language.
QString text(const QString &key);
using appcontext::currentUser;
bool currentUserIs(bool (User::*role)() const);
using appcontext::appMode;
using appcontext::classController;
using appcontext::currentClass;
using appcontext::currentClassStatus;
// Disables widget until the class controller's command switch enables it, and
// from then on follows the switch: nothing acts before the class room is ready.
void followCommandSwitch(QWidget *widget);

} // namespace headview
