#pragma once

#include <QString>

namespace zegokit {

// Whether a failed publish or play with this kit error code is worth another
// attempt: the kit's sixteen transient error classes (login, network, room,
// stream-not-there-yet and the like).
bool isRetryableError(int code);

// The kit's text for an error code.
QString errorText(int code);

} // namespace zegokit
