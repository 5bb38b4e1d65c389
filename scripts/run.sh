#!/usr/bin/env bash
# Set-up (only when a package is missing), build the program, the programs it
# starts and the local class server (not the tests), then:
#   scripts/run.sh [ARGS...]               starts the local class server with
#       the demonstration class and the teacher's client; stopping the client
#       stops the server
#   scripts/run.sh --client TYPE [ARGS...] starts one more client (student,
#       teacher or assistant) with its own installation, home, data and
#       temporary folders, on the server already running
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
"$top/scripts/make-installation.sh" "$out" "$run/install-$client" "$port" "$client"
if $with_server; then
    start_server
fi
run_client "$@"
