#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz into build-fuzz/ (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each of them.
#
#   scripts/fuzz.sh [runs] [target...]
#
# runs: inputs per target (default 1000000), the seed corpus included; 0 runs
# the seeds and what earlier runs kept, nothing more. Each
# target starts from its seeds (tests/fuzz/corpus/<target>/) and keeps what
# it learns in build-fuzz/corpus/<target>/. A finding stops that target with
# the input saved as build-fuzz/findings/<target>/crash-* (or leak-*,
# timeout-*) and makes the script fail after all targets ran.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-1000000}
shift $(( $# > 0 ? 1 : 0 ))
build="$top/build-fuzz"
jobs=${CLASSDESK_JOBS:-3}
# 0 lets libFuzzer pick a seed from the clock; a fixed one makes a short run
# explore the same inputs every time.
seed=${CLASSDESK_FUZZ_SEED:-0}
# The targets' optimisation: fuzzing wants inputs per second; a pass over the
# seeds alone (CI's) wants them built quickly, at 0.
opt=${CLASSDESK_FUZZ_OPT_LEVEL:-3}

# The targets instrument only the parsers they drive and link the rest from
# the main build's core library (up to date after this, quickly when it is).
"$top/scripts/build.sh" classdesk_core
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O$opt -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O$opt -DNDEBUG" \
    -DCMAKE_C_FLAGS=-gline-tables-only -DCMAKE_CXX_FLAGS=-gline-tables-only \
    -DCLASSDESK_FUZZ=ON -DCLASSDESK_CORE_BUILD="$top/build" >/dev/null
cmake --build "$build" --target classdesk_fuzzers -j "$jobs"

if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets < <(cd "$top/tests/fuzz/corpus" && ls)
fi

export QT_QPA_PLATFORM=offscreen
# Leaks are findings; libFuzzer checks them after every input that left
# allocations behind.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    start=$(date +%s)
    if "$build/fuzz/$target" -runs="$runs" -seed="$seed" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "$top/tests/fuzz/corpus/$target" \
        >"$build/$target.log" 2>&1; then
        result=ok
    else
        result=FAILED
        failed+=("$target")
    fi
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log" | tail -1)
    echo "$target: $result, ${executed:-?} inputs in $(( $(date +%s) - start )) s (log: build-fuzz/$target.log)"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "findings in: ${failed[*]}" >&2
    for target in "${failed[@]}"; do
        grep -m 20 -E "FINDING|ERROR|SUMMARY|^value:|^line:" "$build/$target.log" >&2 || true
    done
    exit 1
fi
