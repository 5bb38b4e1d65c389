#pragma once

#include <vector>

// Splits total into count random whole parts, each at least 1, that add up
// to total exactly, in random order. Returns 0 with values replaced by the
// parts; -1 when total < 1, -2 when count < 1, -3 when total < count (checked
// in that order), values then untouched. The process-wide generator is
// reseeded with the time in seconds at every call, so two calls within the
// same second give the same parts.
int CalculateRedPacketValue(int total, int count, std::vector<int> &values);
