#pragma once

#include <QString>

// True for a configuration key whose value is a credential: its name holds
// "sig", "token", "password" or "secret" (any case), or it is "command".
bool isCredentialKey(const QString &key);

// The JSON (or JSON-like) text with the value of every credential key
// replaced by "***", for a log line; everything else is kept as written.
QString maskCredentialValues(const QString &jsonText);
