#!/usr/bin/env bash
# Set-up (only when a package is missing), build the program and the programs
# it starts (not the tests), and start it with the given arguments.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" classdesk_program
exec "$top/build/out/bin/classdesk" "$@"
