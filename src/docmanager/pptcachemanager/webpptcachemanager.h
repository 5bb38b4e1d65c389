#pragma once

#include <QString>

/*
 * The static facade of the courseware cache. The cache is not built yet, so
 * no courseware is held locally.
 */
class WebPPTCacheWrapper
{
public:
    // Whether the courseware at url is in the local cache.
    static bool isCached(const QString &url);
};
