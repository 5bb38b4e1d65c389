#!/usr/bin/env bash
# Set-up, build, each fuzz target over its seeds (so that the targets keep
# building and their seeds keep passing), then every test: CTest's summary
# closes the output.
#
#   scripts/test.sh            everything, as CI runs it (with the format
#                              check of the changed C++ files)
#   scripts/test.sh -L unit    only the tests of that label (unit, broker,
#                              browser, gui, e2e), without the format check
#                              and the fuzz pass
#
# Arguments go to CTest. Each phase's time is printed as it ends.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
phase_start=$SECONDS
phase() {
    echo "== $1: $(( SECONDS - phase_start )) s"
    phase_start=$SECONDS
}

# A fresh clone in CI has an empty cache: every compile would only pay for
# hashing and storing its result. A developer's warm tree keeps it. From
# scratch, the core built in batches of sources (a unity build) costs far less
# CPU time; a developer's tree keeps one object per source, so that an edit
# recompiles that source alone. Nobody steps through CI's test programs: they
# are built without line tables, and their own code without optimisation.
# And CI compiles with clang where the machine has it (the fuzz pass needs it
# anyway): a fresh tree costs it two thirds of the CPU time it costs gcc, the
# test programs' QtTest code most. A developer's tree keeps the system's
# compiler, so both compile every change.
if [ "${CI:-}" = true ]; then
    export CCACHE_DISABLE=1
    if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
        export CC=clang CXX=clang++
    fi
    export CLASSDESK_CMAKE_OPTIONS="-DCLASSDESK_UNITY_BUILD=ON -DCLASSDESK_TEST_LINE_TABLES=OFF -DCLASSDESK_TEST_OPT_LEVEL=0 ${CLASSDESK_CMAKE_OPTIONS:-}"
fi

"$top/scripts/setup.sh"
phase set-up
"$top/scripts/build.sh"
phase build
if [ $# -eq 0 ]; then
    # The C++ files of the last change (or of a branch, since main) are
    # formatted as .clang-format says.
    "$top/scripts/format-check.sh"
    phase format
    CLASSDESK_JOBS=$jobs CLASSDESK_FUZZ_OPT_LEVEL=0 "$top/scripts/fuzz.sh" 0
    phase fuzz
fi
cd "$top/build"
# Most tests spend their time waiting on other processes (broker, browser,
# programs under test), so two run to a core. A whole class keeps about a core
# busy: each also takes one of as many "classes" places as there are cores
# (cmake/ClassdeskHelpers.cmake, CLASS), so no more classes run at once than
# there are cores, and the one-slot tests run in the slots beside them. The
# places are counted here from the cores this run may use, which a pinned run
# has fewer of than the machine the build was configured on. A test that fails
# runs once more, as Qt's own CI does for its flaky tests: on a machine this
# loaded, a window manager or a media engine now and then answers past a
# test's bound. Its first output stays in the log above the second run, and a
# fault that fails both runs fails the whole.
places="$top/build/classplaces-$jobs.json"
printf '{"version": {"major": 1, "minor": 0}, "local": [{"classes": [{"id": "0", "slots": %d}]}]}\n' \
    "$jobs" >"$places"
ctest --output-on-failure -j $(( 2 * jobs )) --resource-spec-file "$places" --timeout 300 \
    --repeat until-pass:2 "$@"
