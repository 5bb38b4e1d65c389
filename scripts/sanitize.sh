#!/usr/bin/env bash
# Runs the test suite under the sanitizers, each build in a folder of its own:
#   build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer, the whole suite
#                but the class stories (ASAN_LEFT_OUT), leak check on
#                (suppressions: tests/sanitize/lsan.supp; the sound server
#                library's objects unrecycled: tests/sanitize/pulsefreshrequests.c)
#   build-tsan/  ThreadSanitizer, the tests of the threaded modules (TSAN_TESTS)
#
#   scripts/sanitize.sh [asan|tsan|all]     (default all)
#   CLASSDESK_PLANTED_RACE=1 scripts/sanitize.sh tsan
#       also switches the planted race on: the TSan run must then fail,
#       reporting it (proof that the set-up sees races between our threads).
#   CLASSDESK_PLANTED_LEAK=1 scripts/sanitize.sh asan
#       also switches the planted leak on: the ASan run must then fail,
#       reporting it (proof that the leak suppressions hide only Qt's own).
#   CLASSDESK_CMAKE_OPTIONS="-D..." scripts/sanitize.sh
#       further options of each tree's configure (after the script's own, so
#       they win).
#
# Both trees compile in batches (as CI does): the whole ASan tree is some
# 2,100 targets, which one object per source made too slow to build in a
# working session. The ASan tree also leaves the line tables out of the test
# programs' own objects (as CI does): the libraries keep theirs, and a frame in
# a test still names its function, all a leak suppression matches. The TSan
# tree keeps them: tsanfilter.py's rules read the inlined frames (a reference
# count's deref, a slot object's code) that only line tables show.
#
# Debian's Qt is not instrumented. For ThreadSanitizer a small preloaded shim
# (tests/sanitize/tsanqtlocks.cpp) tells TSan about Qt's locks and queued
# events, the runs use QT_NO_GLIB=1 (Qt's own event dispatcher, whose locks the
# shim covers), and tests/sanitize/tsanfilter.py drops only the reports that
# one of its named rules explains: both accesses inside the system's
# uninstrumented libraries, or a hand-off made wholly inside Qt (a reference
# count, a queued call's event) that no wrapper can reach.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
jobs=${CLASSDESK_JOBS:-3}

# The tests that run threads of their own (log writers, report senders, the
# context read from several threads, local-socket peers, the channel
# library's threads, the HTTP server's answers from other threads and the
# class server it runs, that server's store from threads of its own, its
# phone upload face, its uploads written to disk as they come, its media room
# door and its whiteboard rooms' threads (tst_scribblesync), the client's
# whiteboard room beside the report sender's thread, the
# video view's frames from the engine's thread, a captured picture's hand-off
# to its view's surface, GStreamer's start in the background, the JSON
# reader's per-thread cache of parsed texts, the planted race). The tests
# that carry real media over WebRTC (tst_mediacore and the kits'
# tst_*kitmedia) are not among them: the WebRTC element, its ICE agent and
# its DTLS hand buffers, statistics and promises to our callbacks from
# threads of GLib's pools, ordered by locks and counts TSan cannot see in
# those uninstrumented libraries, so each such hand-off reads as a race. The
# media room server (Janus, not ours) crashes with the TSan runtime preloaded
# into it: the room server's own preload (the loopback ICE library) takes
# the place of the run's.
TSAN_TESTS=(
    tst_tsanprobe
    tst_contextstress
    tst_hosturlcenter
    tst_logbridge
    tst_filewriter
    tst_linechunks
    tst_linequeues
    tst_logbytes
    tst_log4zmanager
    tst_encryptor
    tst_reportmanager
    tst_reporters
    tst_mediareporters
    tst_metricpostmanager
    tst_serializationcenter
    tst_zsqlitemanager
    tst_localclient
    tst_noblocklocalclient
    tst_qxrecordlink
    tst_bigfiledownloader
    tst_smallblackboardfiledownloader
    tst_smallblackboarddownloader
    tst_webpptcachetask
    tst_webpptcachemanager
    tst_pingchecker
    tst_safesingleton
    tst_notificationcenter
    tst_streamcontextmanager
    tst_machelper
    tst_zegocallback
    tst_zegovideocapture
    tst_zegoplayeradapter
    tst_qxplayeradapter
    tst_zegokit
    tst_zegokitdevices
    tst_mutekitreads
    tst_zegoscreencapture
    tst_zegoscreencaptureadapter
    tst_windowsnapshotprovider
    tst_videoplayerview
    tst_zegomediaplayer
    tst_trtccameracapture
    tst_trtcstreamdevices
    tst_darodukit
    tst_vekstreamcontext
    tst_vlcqt
    tst_vlcmediaplayer
    tst_lessoncoursewaredownloader
    tst_messagelink
    tst_msgchannelsinks
    tst_httpserver
    tst_classserver
    tst_classserverchat
    tst_classserverphoneface
    tst_classserveruploads
    tst_classserverbroker
    tst_classstore
    tst_scribblesync
    tst_scribbleroom
    tst_qxmediacallback
    tst_qxcapture
    tst_videosurface
    tst_mediacorestart
    tst_json
)

# The class stories (tst_classstory*) are built in the ASan tree but not run:
# each is a whole class, three or four sanitized clients beside the class
# server, the broker and the media room server, and their bounded waits for
# what one client shows another (scaled threefold) and their function
# time-outs (nine to twenty-four minutes, their own) are not met by the
# sanitized clients four stories at a time on a loaded machine: of the 13 run
# so, the 8 started under load failed on time alone and the 5 started on a
# quieter machine passed, with no sanitizer report in any. Their clients' code
# runs under ASan in the other tests.
ASAN_LEFT_OUT='^tst_classstory'

# QtTest ends a test function that runs past five minutes; the sanitized
# programs run several times slower (the tests' own time-outs are scaled for
# it in CMake), so a long data-driven function gets fifteen minutes (the
# time-out CTest gives a test without one). Tests that set their own keep it.
export QTEST_FUNCTION_TIMEOUT=900000

configure() {
    local dir=$1 flags=$2
    shift 2
    # shellcheck disable=SC2086 # CLASSDESK_CMAKE_OPTIONS is a list of options
    cmake -S "$top" -B "$top/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
        -DCLASSDESK_UNITY_BUILD=ON "$@" ${CLASSDESK_CMAKE_OPTIONS:-} >/dev/null
}

run_asan() {
    local flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
    configure build-asan "$flags" -DCLASSDESK_TEST_LINE_TABLES=OFF
    cmake --build "$top/build-asan" -j "$jobs"
    # handle_segv=0: the crash-report tests crash on purpose and need their
    # own handler to see the signal. fast_unwind_on_malloc=0: Qt is built
    # without frame pointers, and the leak suppressions need whole stacks.
    # verify_asan_link_order=0: a start-up test preloads a library of its own
    # into the program it runs.
    export ASAN_OPTIONS="detect_leaks=1:handle_segv=0:fast_unwind_on_malloc=0:verify_asan_link_order=0"
    # Copies outside the trees, readable to all: the install test runs the
    # installed program with the source and build trees hidden, a start-up
    # test runs the program as another user.
    local suppressions
    suppressions=$(mktemp -d)
    cp "$top"/tests/sanitize/*.supp "$suppressions"/
    cp "$top/build-asan/asan/libpulsefreshrequests.so" "$suppressions"/
    chmod -R a+rX "$suppressions"
    export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
    # The sound server library recycles the objects it frees, and a leak of
    # one would name the stack of whoever made the memory first
    # (tests/sanitize/pulsefreshrequests.c).
    export LD_PRELOAD="$suppressions/libpulsefreshrequests.so"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions/ubsan.supp"
    local status=0
    (cd "$top/build-asan" && ctest --output-on-failure -j "$jobs" --timeout 900 -E "$ASAN_LEFT_OUT") \
        || status=1
    unset LD_PRELOAD
    rm -rf "$suppressions"
    return $status
}

run_tsan() {
    local flags="-fsanitize=thread -fno-omit-frame-pointer"
    configure build-tsan "$flags" -DCLASSDESK_TEST_LINE_TABLES=ON
    local dir="$top/build-tsan"
    # Only what the listed tests need: the core and each listed test known
    # to the build. A listed test that is not (yet) part of it is skipped.
    # Looked up in a table: a `printf | grep -q` here lost the race between
    # grep's early exit and printf's writes (SIGPIPE, a failed pipeline under
    # pipefail), and skipped tests at random.
    local -A known=()
    local present=() name
    while read -r name; do
        known[$name]=1
    done < <(cd "$dir" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
    for name in "${TSAN_TESTS[@]}"; do
        if [[ -n ${known[$name]:-} ]]; then
            present+=("$name")
        else
            echo "tsan: $name is not part of this build, skipped"
        fi
    done
    cmake --build "$dir" -j "$jobs" --target tsanqtlocks "${present[@]}"

    local reports="$dir/tsan-reports"
    rm -rf "$reports" && mkdir -p "$reports"
    # exitcode=0: whether a report counts is decided by tsanfilter.py, which
    # needs both stacks of a report: history_size=7 keeps the earlier access's
    # stack even under the log tests' line rates, where a shorter history
    # loses it and leaves a Qt hand-off unexplained.
    export TSAN_OPTIONS="exitcode=0:log_path=$reports/report:second_deadlock_stack=1:history_size=7"
    export LD_PRELOAD="$dir/tsan/libtsanqtlocks.so"
    export QT_NO_GLIB=1
    # GLib's slice allocator hands memory between threads in slabs of its
    # own, out of TSan's sight: with plain malloc TSan sees each block.
    export G_SLICE=always-malloc
    local regex
    regex="^($(IFS='|'; echo "${present[*]}"))\$"
    local status=0
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 900 -R "$regex") || status=1
    unset LD_PRELOAD
    shopt -s nullglob
    local files=("$reports"/report.*)
    python3 "$top/tests/sanitize/tsanfilter.py" "${files[@]}" || status=1
    return $status
}

status=0
case "$what" in
    asan) run_asan || status=1 ;;
    tsan) run_tsan || status=1 ;;
    all)
        run_asan || status=1
        run_tsan || status=1
        ;;
    *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;;
esac
exit $status
