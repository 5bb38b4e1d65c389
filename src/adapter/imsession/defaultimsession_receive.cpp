// DefaultImSession: receiving and dispatching.

#include "defaultimsession.h"
#include "defaultimsession_p.h"

// Dispatch is not part of the client yet: what arrives is not acted on.
void DefaultImSession::onMessageReceived(const QString &) {}

void DefaultImSession::onControlMessageReceived(int, const QString &) {}
