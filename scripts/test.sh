#!/usr/bin/env bash
# Set-up, build and run every test; then a short run of each fuzz target, so
# that the targets keep building and their seeds keep passing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
(cd "$top/build" && ctest --output-on-failure -j "$(nproc)" --timeout 300)
CLASSDESK_JOBS=$(nproc) "$top/scripts/fuzz.sh" 3000
