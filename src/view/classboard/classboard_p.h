#pragma once

#include "clientcontextaccess.h"

#include <QJsonObject>
#include <QLoggingCategory>

class PluginContext;
class QLabel;
class QWidget;
class User;
class UserState;

Q_DECLARE_LOGGING_CATEGORY(lcClassBoard)

namespace classboard {

// The app mode of the context (1-to-1 without one) and the logged-in user
// (null without one).
using appcontext::appMode;
using appcontext::currentUser;

// The current class's plug-in context; null without an application context.
PluginContext *pluginContext();
// The state of the logged-in user; null without one.
UserState *currentUserState();
// The JSON object of a peer's message; empty, with a log line naming the
// handler, when it is none.
QJsonObject peerMessage(const QString &text, const char *what);
// A small class (type 4) in the "smallClassMode" mode.
bool isSmallClassMode(const char *mode);
// The class setting "backupMixStream" is on.
bool backupMixStreamOn();
// A group class where every student talks only when the teacher allows it:
// type 2, and type 4 unless the small class is "partial", "super" or a large
// group class. False without a context.
bool isPlainGroupClass();

// A class that waits (1) or runs (2), not one that is over.
bool isUnfinished(int status);

// The chat button's badge: hidden for no unread message, the count up to
// 99, "99+" beyond; nothing without a badge.
void showUnreadCount(QLabel *badge, int count);

} // namespace classboard
