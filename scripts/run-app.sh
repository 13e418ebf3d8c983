#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo hosts, and runs the artist app against them. The demo
# hosts stop when the app ends. Extra arguments go to artist-app (for example --debug-log).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
scripts/build.sh build/app

data="${XDG_DATA_HOME:-$HOME/.local/share}/artist-app-demo"
mkdir -p "$data"
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# The build's hosts are the demo hosts on 127.0.0.1: five ports from 47801, and their RTMP server on 47806.
# (Tests and benchmarks run demo hosts of their own on other ports.)
ports=(47801 47802 47803 47804 47805 47806)
hosts_pid=""
runtime_made=""
stop_hosts() {
    if [ -n "$hosts_pid" ]; then
        kill "$hosts_pid" 2>/dev/null || true
        wait "$hosts_pid" 2>/dev/null || true
    fi
    hosts_pid=""
}
cleanup() {
    stop_hosts
    if [ -n "$runtime_made" ]; then
        rm -rf "$runtime_made"
    fi
}
if [ -x build/app/tools/demo-hosts/demo-hosts ]; then
    for port in "${ports[@]}"; do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "something already listens on 127.0.0.1:$port; stop it (an earlier demo-hosts?) and run again"
            command -v ss >/dev/null && ss -Hltnp "sport = :$port"
            exit 1
        fi
    done
fi
trap cleanup EXIT INT TERM
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    runtime_made=$XDG_RUNTIME_DIR
    export XDG_RUNTIME_DIR
fi

# Starts the demo hosts; answers 0 once they are ready, 2 when a port could not be bound, 1 otherwise.
start_hosts() {
    build/app/tools/demo-hosts/demo-hosts --data-dir "$data/hosts" >"$log" 2>&1 &
    hosts_pid=$!
    for _ in $(seq 1 600); do
        if grep -q "demo-hosts ready" "$log" 2>/dev/null; then
            grep -q "RTMP server did not listen" "$log" || return 0
            stop_hosts
            return 2
        fi
        if ! kill -0 "$hosts_pid" 2>/dev/null; then
            wait "$hosts_pid" 2>/dev/null || true
            hosts_pid=""
            grep -q "cannot listen" "$log" && return 2
            return 1
        fi
        sleep 0.1
    done
    return 1
}

if [ -x build/app/tools/demo-hosts/demo-hosts ]; then
    log="$data/demo-hosts.log"
    # Nothing listens on the ports, yet one can still be held for up to a minute by a connection that has
    # just closed (of the last run, or of another program that was given that port for its own end).
    status=0
    started=$SECONDS
    while :; do
        status=0
        start_hosts || status=$?
        [ "$status" -eq 2 ] && [ $((SECONDS - started)) -lt 90 ] || break
        if [ -z "${waiting_said:-}" ]; then
            echo "a port from 127.0.0.1:47801 to 47806 is still held by a closed connection;" \
                "trying again for up to 90 seconds"
            waiting_said=1
        fi
        sleep 2
    done
    if [ "$status" -ne 0 ]; then
        echo "demo hosts did not come up"
        cat "$log"
        if [ "$status" -eq 2 ] && command -v ss >/dev/null; then
            ss -Htanp | grep -E ':4780[1-6]\b' || true
        fi
        exit 1
    fi
    if ! grep -q "live streams on" "$log"; then
        echo "the demo hosts run without live streams, so the live section shows none:"
        grep "no live streams" "$log" || true
    fi
fi

if [ -x build/app/src/qt/artist-app ]; then
    app=(build/app/src/qt/artist-app --data-dir "$data/app")
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        app=(xvfb-run -a -s "-screen 0 720x1280x24" "${app[@]}")
        echo "no display: running under Xvfb"
    fi
    "${app[@]}" "$@"
else
    echo "artist-app is not built yet; the logic tests show what there is: scripts/run-tests.sh"
    ctest --test-dir build/app -L logic --output-on-failure
fi
