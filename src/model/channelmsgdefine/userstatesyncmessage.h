#pragma once

#include <QString>

/*
 * Applies a received "alluserstates" message: each listed user's state
 * arrives, in list order, as one "sync" state text through the in-class
 * session's signal_onReceivedUserState, exactly as if it had come alone.
 * Only the class's teacher may send it.
 */
void dealAllUserStateMessage(const QString &message);
