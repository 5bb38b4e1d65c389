#pragma once

// Shared by the source files of DefaultImSession only.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QStringView>

Q_DECLARE_LOGGING_CATEGORY(lcImSession)

namespace imsession {

// The engines this client can follow, as the join messages announce them.
inline QString supportedStreamServices()
{
    return QStringLiteral("trtc;zego;rtc;qx");
}

inline QString clientType()
{
    return QStringLiteral("mac");
}

// Fills a message template in one pass, every value escaped for the quoted
// JSON string it lands in (numbers pass unchanged).
QString escapedFill(QStringView text, QStringList values);

} // namespace imsession
