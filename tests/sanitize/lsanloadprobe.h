#pragma once

// Whether the leak planted as this shared library was loaded was made.
bool lsanLoadProbePlanted();
