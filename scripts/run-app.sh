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
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
fi

hosts_pid=""
cleanup() { [ -n "$hosts_pid" ] && kill "$hosts_pid" 2>/dev/null && wait "$hosts_pid" 2>/dev/null; true; }
if [ -x build/app/tools/demo-hosts/demo-hosts ] && (exec 3<>/dev/tcp/127.0.0.1/47801) 2>/dev/null; then
    echo "something already listens on 127.0.0.1:47801; stop it (an earlier demo-hosts?) and run again"
    exit 1
fi
trap cleanup EXIT INT TERM

if [ -x build/app/tools/demo-hosts/demo-hosts ]; then
    log="$data/demo-hosts.log"
    build/app/tools/demo-hosts/demo-hosts --data-dir "$data/hosts" >"$log" 2>&1 &
    hosts_pid=$!
    for _ in $(seq 1 600); do
        grep -q "demo-hosts ready" "$log" 2>/dev/null && break
        kill -0 "$hosts_pid" 2>/dev/null || { cat "$log"; exit 1; }
        sleep 0.1
    done
    grep -q "demo-hosts ready" "$log" || { echo "demo hosts did not come up"; cat "$log"; exit 1; }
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
