#!/usr/bin/env bash
# Configures and builds into build/ (program in build/out/bin, tests beside it).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -G Ninja "$@"
cmake --build "$top/build"
