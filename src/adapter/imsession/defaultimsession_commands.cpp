// DefaultImSession: the command senders.

#include "defaultimsession.h"
#include "defaultimsession_p.h"

// The command senders are not part of the client yet: nothing is sent.
void DefaultImSession::sendUserState(const QString &, const QString &, const QString &) {}

void DefaultImSession::sendSmallClassGroupInfo(bool) {}
