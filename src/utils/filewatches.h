#pragma once

/*
 * The process's inotify watches, whoever made them. The web engine watches a
 * few folders (for its name-server and time-zone settings) through an inotify
 * instance that it never closes. The kernel, closing such an instance as the
 * process ends, first waits for a grace period of its own (12-16 ms) while
 * nothing else is left to do. With its watches removed a little before, that
 * grace period passes while the rest of the exit runs.
 */
namespace FileWatches {

// Removes every watch of every inotify instance of the process; the
// instances stay open. For the end of the run, once nothing watches.
void removeAll();

} // namespace FileWatches
