#!/usr/bin/env bash
# Set-up (only when a package is missing), build the program, the programs it
# starts and the local class server (not the tests), then:
#   scripts/run.sh [ARGS...]               starts the local class server with
#       the demonstration class and the teacher's client; stopping the client
#       stops the server
#   scripts/run.sh --client TYPE [ARGS...] starts one more client (student,
#       teacher or assistant) with its own installation, home, data and
#       temporary folders, on the server already running
#   scripts/run.sh --students N [ARGS...] as the first, and N simulated
#       students (1 to 16) enter the class the teacher's client enters, one
#       after another, each with a picture of its own colour and a tone of
#       its own; they stop with the run
# ARGS go to the client. CLASSDESK_SERVER_PORT chooses the server's port. The
# clients speak the language of the locale (LANG): Chinese for a Chinese
# locale, English otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" classdesk_program
out="$top/build/out"
run="$top/build/run"
port="${CLASSDESK_SERVER_PORT:-8470}"

# Simulated students: the demonstration mode of the client, started under
# its student program's name, logs a student of the seed in (by its phone)
# and joins the class record the teacher's client saved beside its program.
students=0
if [ "${1:-}" = "--students" ]; then
    students="${2:?--students needs a number from 1 to 16}"
    shift 2
    case "$students" in
        [1-9] | 1[0-6]) ;;
        *)
            echo "run.sh: --students takes a number from 1 to 16, not '$students'" >&2
            exit 2
            ;;
    esac
fi
demo_settings=()
if [ "$students" -gt 0 ]; then
    demo_settings=(generatedemodata=1 demoPasswordPrefix=demo-)
fi

start_simulated_students() {
    local saved="$run/install-teacher/bin/classentry.txt"
    local colours=("#e6194b" "#3cb44b" "#ffe119" "#4363d8" "#f58231" "#911eb4" "#46f0f0"
        "#f032e6" "#bcf60c" "#fabebe" "#008080" "#e6beff" "#9a6324" "#fffac8" "#800000" "#aaffc3")
    local run_pid=$$
    (
        # Until the teacher's client enters a class, or the run ends.
        while [ ! -s "$saved" ]; do
            kill -0 "$run_pid" 2>/dev/null || exit 0
            sleep 1
        done
        pids=()
        for i in $(seq 1 "$students"); do
            inst="$run/install-simulated-$i"
            home="$run/home-simulated-$i"
            "$top/scripts/make-installation.sh" "$out" "$inst" "$port" student "${demo_settings[@]}"
            seq -f '139000000%02g' 1 16 > "$inst/bin/studentphones.txt"
            echo "{\"range\": \"$i-$i\", \"interval\": \"1\"}" > "$inst/bin/studentsuse.txt"
            ln -sf "$saved" "$inst/bin/classentry.txt"
            mkdir -p "$home/tmp" "$home/runtime"
            chmod 700 "$home/runtime"
            HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
                XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" \
                CLASSDESK_GENERATED_PICTURE="${colours[i - 1]}" \
                CLASSDESK_GENERATED_TONE=$((300 + 40 * i)) \
                "$inst/bin/Orvane_Student" "$i" > "$run/simulated-$i.log" 2>&1 &
            pids+=($!)
            sleep 2
        done
        while kill -0 "$run_pid" 2>/dev/null; do sleep 1; done
        kill "${pids[@]}" 2>/dev/null || true
    ) &
}

client=teacher
if [ "${1:-}" = "--client" ]; then
    client="${2:?--client needs a type: student, teacher or assistant}"
    shift 2
    with_server=false
else
    with_server=true
fi

start_server() {
    local log="$run/classserver.log"
    "$out/bin/classserver" --port "$port" --data "$run/server" \
        --seed "$out/share/classserver/demo-class.json" > "$log" 2>&1 &
    server_pid=$!
    trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" || true' EXIT
    for _ in $(seq 1 300); do
        grep -q "listening on" "$log" && { cat "$log"; return 0; }
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$log" >&2
    echo "run.sh: the class server did not start (is port $port taken?)" >&2
    exit 1
}

# Each client has a home of its own: the single-instance guard, the stores
# and the logs are per home.
run_client() {
    local home="$run/home-$client"
    mkdir -p "$home/tmp" "$home/runtime"
    chmod 700 "$home/runtime"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" \
        "$run/install-$client/bin/classdesk" "$@"
}

mkdir -p "$run"
# Each client's own installation: its app.ini names the server and its type.
# The updater's demonstration: the class server's feed offers a newer
# version, signed with a key of this run's own that only its installations
# trust (a release ships no key).
feed="SUFeedURL=http://127.0.0.1:$port/updates/appcast.xml"
"$top/scripts/make-installation.sh" "$out" "$run/install-$client" "$port" "$client" \
    "$feed" ${demo_settings[@]+"${demo_settings[@]}"}
if $with_server; then
    start_server
fi
"$top/scripts/publish-demo-update.sh" "$run/install-$client" "$run/server/updates" \
    "$run/update-key" "$port"
if [ "$students" -gt 0 ]; then
    start_simulated_students
fi
run_client "$@"
