#!/usr/bin/env bash
# Set-up (only when a package is missing), build the program, the programs it
# starts and the local class server (not the tests), then:
#   scripts/run.sh [OPTIONS] [ARGS...]     starts the local class server with
#       the demonstration class and the teacher's client; stopping the client
#       stops the server. Started again while the teacher's client of the run
#       folder still runs (its server stopped), it brings that class back: the
#       server takes the ports it had and the class as it stood, the clients
#       still running come back to it by themselves, and it stays while the
#       teacher's client runs (no second client starts)
#   scripts/run.sh --client TYPE [OPTIONS] [ARGS...]   starts one more client
#       (student, teacher or assistant) with its own installation, home, data
#       and temporary folders, on the server already running
# OPTIONS:
#   --geometry WxH+X+Y   the client's class room fills that part of the screen
#       instead of the whole of it (two clients side by side)
#   --students N   with the server: N simulated students (1 to 16) enter the
#       class the teacher's client enters, one after another, each with a
#       picture of its own colour and a tone of its own; they stop with the run
#   --run-dir DIR   the run's folder (build/run otherwise): the server's data,
#       the installations, homes and logs; a run in a folder of its own runs
#       beside another, and --client joins the server of its folder
#   --enter LOGIN PASSWORD   the client signs in as that user of the server
#       and enters the user's first class (--class ID: that class) by the
#       launch link the server gives, instead of showing the start page
# ARGS go to the client. CLASSDESK_SERVER_PORT and CLASSDESK_SCRIBBLE_PORT
# choose the server's and the whiteboard room service's ports (a free one
# each otherwise). CLASSDESK_PHONE_ADDRESS, this machine's address in the
# local network, also serves the phone upload page there (the server's
# --phone-address; off otherwise). CLASSDESK_BUILT names a tree already built (its bin/, lib/
# and share/, as build/out): it is run as it is, without set-up or build. The
# clients speak the language of the locale (LANG): Chinese for a Chinese
# locale, English otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# Simulated students: the demonstration mode of the client, started under
# its student program's name, logs a student of the seed in (by its phone)
# and joins the class record the teacher's client saved beside its program.

start_simulated_students() {
    local saved="$run/install-teacher/bin/classentry.txt"
    local colours=("#e6194b" "#3cb44b" "#ffe119" "#4363d8" "#f58231" "#911eb4" "#46f0f0"
        "#f032e6" "#bcf60c" "#fabebe" "#008080" "#e6beff" "#9a6324" "#fffac8" "#800000" "#aaffc3")
    local run_pid=$$
    local desktop
    desktop_settings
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
            env "${desktop[@]}" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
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
with_server=true
geometry=
students=0
run="$top/build/run"
enter_login=
enter_password=
enter_class=
while [ $# -gt 0 ]; do
    case "$1" in
        --run-dir)
            run="${2:?--run-dir needs a folder}"
            shift 2
            ;;
        --enter)
            enter_login="${2:?--enter needs a login and a password}"
            enter_password="${3:?--enter needs a login and a password}"
            shift 3
            ;;
        --class)
            enter_class="${2:?--class needs a class id}"
            shift 2
            ;;
        --client)
            client="${2:?--client needs a type: student, teacher or assistant}"
            with_server=false
            shift 2
            ;;
        --geometry)
            geometry="${2:?--geometry needs WxH+X+Y, e.g. 960x1080+0+0}"
            shift 2
            ;;
        --students)
            students="${2:?--students needs a number from 1 to 16}"
            shift 2
            case "$students" in
                [1-9] | 1[0-6]) ;;
                *)
                    echo "run.sh: --students takes a number from 1 to 16, not '$students'" >&2
                    exit 2
                    ;;
            esac
            ;;
        *) break ;;
    esac
done
if [ -n "$enter_class" ] && [ -z "$enter_login" ]; then
    echo "run.sh: --class goes with --enter LOGIN PASSWORD" >&2
    exit 2
fi

if [ -n "${CLASSDESK_BUILT:-}" ]; then
    out=$(cd "$CLASSDESK_BUILT" && pwd)
else
    "$top/scripts/setup.sh"
    "$top/scripts/build.sh" classdesk_program
    out="$top/build/out"
fi
mkdir -p "$run"
run=$(cd "$run" && pwd)
# The port the running server took, for the clients started after it.
port_file="$run/server.port"
# The ports of the run folder's last server ("http scribble broker media"),
# kept after it stopped, so that a server started again for the clients still
# running is found where they look.
ports_file="$run/server.ports"

# The user's own runtime folder, where the desktop's services listen: the
# sound server (PulseAudio, or PipeWire's Pulse socket) and the D-Bus session.
user_runtime="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}"

demo_settings=()
if [ "$students" -gt 0 ]; then
    demo_settings=(generatedemodata=1 demoPasswordPrefix=demo-)
fi

# The pid of the client that runs from the home of that type in this run
# folder; nothing when none does.
running_client() {
    local pid exe
    pid=$(cat "$run/home-$1/client.pid" 2>/dev/null) || return 0
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 0
    case "$exe" in
        "$run/install-$1/bin/"*) echo "$pid" ;;
    esac
}

start_server() {
    local log="$run/classserver.log"
    rm -f "$port_file"
    local phone=()
    if [ -n "${CLASSDESK_PHONE_ADDRESS:-}" ]; then
        phone=(--phone-address "$CLASSDESK_PHONE_ADDRESS")
    fi
    local ports=(--port "${CLASSDESK_SERVER_PORT:-0}" --scribble-port "${CLASSDESK_SCRIBBLE_PORT:-0}")
    # A new class renews the demonstration's classes; a class brought back
    # goes on as it stood, on the ports its clients know.
    local seed=(--seed "$out/share/classserver/demo-class.json")
    if $restarting; then
        seed=()
        if [ -s "$ports_file" ]; then
            local kept
            read -r -a kept < "$ports_file"
            ports=(--port "${kept[0]}" --scribble-port "${kept[1]}"
                --broker-port "${kept[2]}" --media-port "${kept[3]}")
        fi
        echo "run.sh: the teacher's client still runs; its class server starts again: ${ports[*]}"
    fi
    "$out/bin/classserver" "${ports[@]}" --data "$run/server" \
        "${phone[@]}" ${seed[@]+"${seed[@]}"} > "$log" 2>&1 &
    server_pid=$!
    trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" || true; rm -f "$port_file"' EXIT
    local line
    for _ in $(seq 1 300); do
        line=$(grep -m1 "listening on" "$log" || true)
        if [ -n "$line" ]; then
            cat "$log"
            # "classserver listening on http://127.0.0.1:PORT broker
            # mqtt://127.0.0.1:PORT pid N scribble PORT media ws://127.0.0.1:PORT..."
            sed -E 's|.*http://127\.0\.0\.1:([0-9]+).*mqtt://127\.0\.0\.1:([0-9]+).* scribble ([0-9]+) media [a-z]+://127\.0\.0\.1:([0-9]+).*|\1 \2 \3 \4|' \
                <<< "$line" | awk '{print $1, $3, $2, $4}' > "$ports_file"
            cut -d' ' -f1 "$ports_file" > "$port_file"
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
desktop_settings() {
    desktop=("PULSE_SERVER=${PULSE_SERVER:-unix:$user_runtime/pulse/native}")
    if [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then
        desktop+=("XAUTHORITY=$HOME/.Xauthority")
    fi
    if [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ]; then
        desktop+=("WAYLAND_DISPLAY=$user_runtime/$WAYLAND_DISPLAY")
    fi
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -S "$user_runtime/bus" ]; then
        desktop+=("DBUS_SESSION_BUS_ADDRESS=unix:path=$user_runtime/bus")
    fi
}

# The launch link of the user's class (its first one unless --class names
# it), as the server's start page hands it to a signed-in user.
launch_link() {
    local base="http://127.0.0.1:$port" body token classes
    body=$(LOGIN="$enter_login" PASSWORD="$enter_password" python3 -c \
        'import json, os; print(json.dumps({"login": os.environ["LOGIN"], "password": os.environ["PASSWORD"]}))')
    token=$(curl -sf -H "Content-Type: application/json" -d "$body" "$base/page/login" \
        | python3 -c 'import json, sys; print(json.load(sys.stdin)["data"]["token"])') || {
        echo "run.sh: the server refused the sign-in of '$enter_login'" >&2
        exit 1
    }
    classes=$(curl -sf -H "Authorization: Bearer $token" "$base/page/classes")
    CLASS="$enter_class" python3 -c '
import json, os, sys
wanted = os.environ["CLASS"]
for record in json.load(sys.stdin)["data"]:
    if not wanted or record["id"] == wanted:
        print(record["launch"])
        break
else:
    sys.exit(1)' <<< "$classes" || {
        echo "run.sh: '$enter_login' has no class${enter_class:+ $enter_class}" >&2
        exit 1
    }
}

run_client() {
    local home="$run/home-$client"
    mkdir -p "$home/tmp" "$home/runtime"
    chmod 700 "$home/runtime"
    local desktop
    desktop_settings
    if [ -n "$geometry" ]; then
        desktop+=("CLASSDESK_ROOM_GEOMETRY=$geometry")
    fi
    # In the foreground, under the pid a server started again waits for.
    (
        echo "$BASHPID" > "$home/client.pid"
        exec env "${desktop[@]}" \
            HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
            XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" \
            "$run/install-$client/bin/classdesk" "$@"
    )
}

restarting=false
if $with_server && [ -n "$(running_client "$client")" ]; then
    restarting=true
fi
if $with_server; then
    start_server
fi
port=$(server_port)
if $restarting; then
    # The server started again serves the clients still running, which come
    # back to it by themselves, until the teacher's ends.
    while [ -n "$(running_client "$client")" ]; do
        sleep 1
    done
    exit 0
fi
# Each client's own installation: its app.ini names the server and its type.
# The updater's demonstration: the class server's feed offers a newer
# version, signed with a key of this run's own that only its installations
# trust (a release ships no key).
feed="SUFeedURL=http://127.0.0.1:$port/updates/appcast.xml"
"$top/scripts/make-installation.sh" "$out" "$run/install-$client" "$port" "$client" \
    "$feed" ${demo_settings[@]+"${demo_settings[@]}"}
"$top/scripts/publish-demo-update.sh" "$run/install-$client" "$run/server/updates" \
    "$run/update-key" "$port"
if [ "$students" -gt 0 ] && $with_server; then
    start_simulated_students
fi
if [ -n "$enter_login" ]; then
    link=$(launch_link)
    set -- "$link" "$@"
fi
run_client "$@"
