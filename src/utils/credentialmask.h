#pragma once

#include <QString>

#include <optional>

// True for a configuration key whose value is a credential: its name holds
// "sig", "token", "password" or "secret" (any case), or its last word is
// "command".
bool isCredentialKey(const QString &key);

// The JSON text with the whole value of every credential key (a string, a
// number, or an object or array with all it holds) replaced by "***";
// everything else is kept as written. A text cut short is masked as far as it
// goes. Empty when the text cannot be split into members reliably: it is not
// JSON, or it is broken in some other way than being cut short.
std::optional<QString> maskedCredentialValues(const QString &jsonText);

// The text as far as a log line may hold it: maskedCredentialValues(), or
// only the text's length where that cannot mask it.
QString maskCredentialValues(const QString &jsonText);

// A URL query ("a=1&token=x") with the value of every credential key
// replaced by "***", for a log line.
QString maskCredentialQueryValues(const QString &query);

// Free text (a page address, a script) with the value written after every
// credential key ("token=x", "token: 'x'", "\"token\":\"x\"") replaced by
// "***", for a log line.
QString maskCredentialsInText(const QString &text);

// A message as the client's log may hold it. Our own categories mask what
// they log themselves; messages of other libraries (Qt Multimedia's player
// names the address it cannot play, libVLC its stream) get the free-text
// masking, since nothing else stands between them and the log.
QString maskForeignLogMessage(const char *category, const QString &message);

// A stream or page address for a log line: without its query and user part,
// which may carry a token.
QString loggableUrl(const QString &url);
