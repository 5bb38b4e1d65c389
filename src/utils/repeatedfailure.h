#pragma once

#include <atomic>

/*
 * A failure that a poll meets again and again while its cause lasts (no
 * sound server, no output device): said once when it starts and once when
 * it ends, so that the log keeps the two moments and not every poll between.
 * Any thread.
 */
class RepeatedFailure
{
public:
    // True when this failure starts a run of failures: the caller says so.
    bool failed() { return !m_failing.exchange(true); }
    // True when this success ends a run of failures: the caller says so.
    bool succeeded() { return m_failing.exchange(false); }
    bool isFailing() const { return m_failing; }

private:
    std::atomic_bool m_failing{false};
};
