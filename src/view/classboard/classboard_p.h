#pragma once

#include <QLoggingCategory>

class User;

Q_DECLARE_LOGGING_CATEGORY(lcClassBoard)

namespace classboard {

// The app mode of the context; 1-to-1 without one.
int appMode();
// The logged-in user; null without one.
const User *currentUser();

} // namespace classboard
