#pragma once

#include <functional>

/*
 * The kit runs once per process for two kinds of user: the engine and the
 * media players. Each user holds a share while it needs the kit; the first
 * share starts the kit and the last one stops it, so that neither kind pulls
 * the kit from under the other. GUI thread only.
 */
namespace ZegoKitOwners {

enum class Share {
    Refused, // the kit did not start: no share was taken
    Started, // the kit was started for this share
    Joined,  // the kit ran already for other shares
};

// Takes a share. With no share out, start() starts the kit and answers
// whether it did; otherwise start is not called.
Share acquire(const std::function<bool()> &start);
// Gives a share back; the last one calls stop() and answers what it does
// (true otherwise). A kit that refuses to stop is no longer counted on.
bool release(const std::function<bool()> &stop);
// The shares out.
int count();

} // namespace ZegoKitOwners
