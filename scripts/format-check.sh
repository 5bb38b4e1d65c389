#!/usr/bin/env bash
# Fails when a C++ file changed since BASE is not formatted as the root
# .clang-format says, and names the files and the command that formats them.
#
#   scripts/format-check.sh            files changed since the merge base with
#                                      main (on main itself: the last commit),
#                                      the working tree's changes included
#   scripts/format-check.sh REV        files changed since REV
#   scripts/format-check.sh --all      every C++ file of the tree
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

patterns=('*.cpp' '*.h' '*.mm' '*.c')
what="changed C++ files"
if [[ "${1:-}" == "--all" ]]; then
    what="C++ files"
    mapfile -t files < <(git ls-files -- "${patterns[@]}")
else
    base=${1:-}
    if [[ -z "$base" ]]; then
        if git rev-parse --verify -q main >/dev/null \
            && [[ "$(git rev-parse HEAD)" != "$(git rev-parse main)" ]]; then
            base=$(git merge-base HEAD main)
        else
            base=$(git rev-parse -q --verify HEAD~1 || git hash-object -t tree /dev/null)
        fi
    fi
    mapfile -t files < <({
        git diff --name-only --diff-filter=ACMR "$base" -- "${patterns[@]}"
        git ls-files --others --exclude-standard -- "${patterns[@]}"
    } | sort -u)
fi

if [[ ${#files[@]} -eq 0 ]]; then
    echo "format check: no $what"
    exit 0
fi

unclean=()
for file in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        unclean+=("$file")
    fi
done

if [[ ${#unclean[@]} -gt 0 ]]; then
    echo "format check: ${#unclean[@]} of ${#files[@]} $what are not formatted:" >&2
    printf '  %s\n' "${unclean[@]}" >&2
    echo "format them with: clang-format -i ${unclean[*]}" >&2
    exit 1
fi
echo "format check: ${#files[@]} $what formatted"
