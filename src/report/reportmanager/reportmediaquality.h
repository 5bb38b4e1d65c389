#pragma once

#include "utils/safesingleton.h"

/*
 * The media-quality aggregator. Collects no samples yet, so an engine change
 * has nothing to drop.
 */
class ReportMediaQuality : public ns_utils::SafeSingleton<ReportMediaQuality>
{
    friend class ns_utils::SafeSingleton<ReportMediaQuality>;

public:
    // Drops every sample collected under the previous engine.
    void changeSDKType() {}

private:
    ReportMediaQuality()
        : SafeSingleton(true)
    {}
};
