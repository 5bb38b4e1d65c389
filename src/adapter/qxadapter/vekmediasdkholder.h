#pragma once

/*
 * The holds on the maker's media framework: the first starts it (with its
 * log folder), the last one given back stops it. A start that fails leaves
 * no hold, and the next initialize tries again. GUI thread.
 */
class VekMediaSdkHolder
{
public:
    // True when the framework runs afterwards.
    static bool initialize();
    // Gives one hold back; without one it does nothing but log.
    static void uninitialize();
    // The framework's log folder, "<data folder>/qxlog/".
    static void setLogFile();

    static inline int refCount = 0;
};
