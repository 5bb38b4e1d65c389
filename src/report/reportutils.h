#pragma once

#include <QString>

#include <functional>

namespace ns_report {

// Runs work on the GUI thread, where the application context lives: at once
// when called there (or while no application object exists), else queued to
// the next turn of the GUI event loop. Reporters that any thread may call
// build their messages through it, so the common fields are never read while
// the GUI thread replaces the current user or class.
void runOnGuiThread(std::function<void()> work);

// A query value that cannot split or cut its beacon: "&", "#", "+", "=" and
// control characters become %XX. Everything else, existing %XX sequences
// included, stays as it is, so values that were safe reach the server unchanged.
QString escapeQueryValue(const QString &value);

} // namespace ns_report
