#pragma once

#include <QString>
#include <QUrl>

namespace classboard {

// Stream and page addresses may carry a token in their query or user part:
// logs keep the rest.
inline QString loggableUrl(const QString &url)
{
    return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
}

} // namespace classboard
