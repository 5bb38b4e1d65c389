#pragma once

// Shared by the source files of DefaultImSession only.

#include <QLoggingCategory>
#include <QString>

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

} // namespace imsession
