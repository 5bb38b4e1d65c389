#pragma once

#include "adapter/windowsnapshotprovider.h"

/*
 * The frames of the maker engine's locally mixed stream. Not built yet: it
 * composes nothing.
 */
class QxMixStreamProvider : public WindowSnapShotProvider
{
    Q_OBJECT

public:
    using WindowSnapShotProvider::WindowSnapShotProvider;

    void overlayScreenFrameDataReceived(const char *, int, int) {}
};
