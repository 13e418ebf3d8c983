#!/bin/bash
# Starts demo-hosts, waits until it reports "demo-hosts ready", then stops it with SIGTERM.
# Meant to run under hyperfine or time: the run ends as soon as the five hosts listen.
#   measure-startup.sh BINARY DATA_DIR [BASE_PORT]
set -euo pipefail
binary=$1
data=$2
port=${3:-47901}
fifo=$(mktemp -u)
mkfifo "$fifo"
"$binary" --data-dir "$data" --base-port "$port" >"$fifo" 2>&1 &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -f "$fifo"' EXIT
if ! timeout 60 grep -q -m1 "demo-hosts ready" "$fifo"; then
    echo "demo-hosts did not become ready" >&2
    exit 1
fi
