#!/usr/bin/env bash
# Builds the given targets into build/ (everything when none is given): the
# program in build/out/bin, the tests beside it. Configures build/ only when it
# is not configured yet (with the CMake options in CLASSDESK_CMAKE_OPTIONS, if
# set); after that the build itself re-runs CMake whenever a CMakeLists.txt
# changed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$top/build/build.ninja" ]; then
    # shellcheck disable=SC2086 # a list of options
    cmake -S "$top" -B "$top/build" -G Ninja ${CLASSDESK_CMAKE_OPTIONS:-}
fi
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build "$top/build" "${targets[@]}"
