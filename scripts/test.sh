#!/usr/bin/env bash
# Set-up, build, a short run of each fuzz target (so that the targets keep
# building and their seeds keep passing), then every test: CTest's summary
# closes the output.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
CLASSDESK_JOBS=$(nproc) CLASSDESK_FUZZ_SEED=1 "$top/scripts/fuzz.sh" 3000
cd "$top/build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
