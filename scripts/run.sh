#!/usr/bin/env bash
# Set-up, build and start the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
exec "$top/build/out/bin/classdesk" "$@"
