#pragma once

#include <QString>

// "true" or "false": the form settings, peers' messages and log lines use.
inline QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The same word as a plain C string, which a log stream writes unquoted.
inline const char *boolWord(bool value)
{
    return value ? "true" : "false";
}
