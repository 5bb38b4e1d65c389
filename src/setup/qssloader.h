#pragma once

#include "utils/safesingleton.h"

#include <QString>

// Reads style-sheet files (normally Qt resources). Any thread.
class QSSLoader : public ns_utils::SafeSingleton<QSSLoader>
{
public:
    QSSLoader()
        : SafeSingleton(true)
    {}

    // The whole file as UTF-8 text up to its first zero byte; empty when it
    // cannot be opened.
    QString loadQss(const QString &path) const;
};
