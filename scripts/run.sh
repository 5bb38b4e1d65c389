#!/usr/bin/env bash
# Set-up (only when a package is missing), build the program, the programs it
# starts and the local class server (not the tests), then:
#   scripts/run.sh [OPTIONS] [ARGS...]     starts the local class server with
#       the demonstration class and the teacher's client; stopping the client
#       stops the server
#   scripts/run.sh --client TYPE [OPTIONS] [ARGS...]   starts one more client
#       (student, teacher or assistant) with its own installation, home, data
#       and temporary folders, on the server already running
# OPTIONS:
#   --geometry WxH+X+Y   the client's class room fills that part of the screen
#       instead of the whole of it (two clients side by side)
# ARGS go to the client. CLASSDESK_SERVER_PORT and CLASSDESK_SCRIBBLE_PORT
# choose the server's and the whiteboard room service's ports (a free one
# each otherwise). The clients speak the language of the locale (LANG):
# Chinese for a Chinese locale, English otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" classdesk_program
out="$top/build/out"
run="$top/build/run"
# The port the running server took, for the clients started after it.
port_file="$run/server.port"

client=teacher
with_server=true
geometry=
while [ $# -gt 0 ]; do
    case "$1" in
        --client)
            client="${2:?--client needs a type: student, teacher or assistant}"
            with_server=false
            shift 2
            ;;
        --geometry)
            geometry="${2:?--geometry needs WxH+X+Y, e.g. 960x1080+0+0}"
            shift 2
            ;;
        *) break ;;
    esac
done

# The user's own runtime folder, where the desktop's services listen: the
# sound server (PulseAudio, or PipeWire's Pulse socket) and the D-Bus session.
user_runtime="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}"

start_server() {
    local log="$run/classserver.log"
    rm -f "$port_file"
    "$out/bin/classserver" --port "${CLASSDESK_SERVER_PORT:-0}" \
        --scribble-port "${CLASSDESK_SCRIBBLE_PORT:-0}" --data "$run/server" \
        --seed "$out/share/classserver/demo-class.json" > "$log" 2>&1 &
    server_pid=$!
    trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" || true; rm -f "$port_file"' EXIT
    local line
    for _ in $(seq 1 300); do
        line=$(grep -m1 "listening on" "$log" || true)
        if [ -n "$line" ]; then
            cat "$log"
            # "classserver listening on http://127.0.0.1:PORT broker ..."
            line="${line#*http://127.0.0.1:}"
            echo "${line%% *}" > "$port_file"
            return 0
        fi
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$log" >&2
    # The server's own last line says which port or part failed.
    echo "run.sh: the class server did not start: $(tail -n 1 "$log")" >&2
    exit 1
}

server_port() {
    if [ -n "${CLASSDESK_SERVER_PORT:-}" ]; then
        echo "$CLASSDESK_SERVER_PORT"
    elif [ -s "$port_file" ]; then
        cat "$port_file"
    else
        echo "run.sh: no class server runs; start scripts/run.sh first" >&2
        exit 1
    fi
}

# Each client has a home of its own: the single-instance guard (whose socket
# is in the runtime folder), the stores and the logs are per home. The
# desktop's services are the user's: the sound server, the display (X
# authority, the Wayland socket) and the D-Bus session, each named by a path
# that does not depend on the private runtime folder.
run_client() {
    local home="$run/home-$client"
    mkdir -p "$home/tmp" "$home/runtime"
    chmod 700 "$home/runtime"
    local desktop=("PULSE_SERVER=${PULSE_SERVER:-unix:$user_runtime/pulse/native}")
    if [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then
        desktop+=("XAUTHORITY=$HOME/.Xauthority")
    fi
    if [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ]; then
        desktop+=("WAYLAND_DISPLAY=$user_runtime/$WAYLAND_DISPLAY")
    fi
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -S "$user_runtime/bus" ]; then
        desktop+=("DBUS_SESSION_BUS_ADDRESS=unix:path=$user_runtime/bus")
    fi
    if [ -n "$geometry" ]; then
        desktop+=("CLASSDESK_ROOM_GEOMETRY=$geometry")
    fi
    env "${desktop[@]}" \
        HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" \
        "$run/install-$client/bin/classdesk" "$@"
}

mkdir -p "$run"
if $with_server; then
    start_server
fi
port=$(server_port)
# Each client's own installation: its app.ini names the server and its type.
"$top/scripts/make-installation.sh" "$out" "$run/install-$client" "$port" "$client"
run_client "$@"
