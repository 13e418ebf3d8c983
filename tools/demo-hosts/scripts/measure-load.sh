#!/usr/bin/env bash
# The load figures of README.md: each scenario against a fresh demo-hosts process (so its peak memory is the
# scenario's own), 50 clients for 10 s each.
#   tools/demo-hosts/scripts/measure-load.sh DEMO_HOSTS_BINARY LOAD_BINARY [CLIENTS] [SECONDS]
set -euo pipefail
hosts=$1
load=$2
clients=${3:-50}
seconds=${4:-10}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
start_hosts() {
    for _ in 1 2 3 4 5; do
        # Below the temporary client ports (32768-60999), and so clear of the default run's 47801-47806.
        base=$((20000 + RANDOM % 12000))
        "$hosts" --base-port "$base" --data-dir "$data" >"$data/hosts.log" 2>&1 &
        pid=$!
        for _ in $(seq 1 600); do
            grep -q "demo-hosts ready" "$data/hosts.log" 2>/dev/null && return 0
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    echo "demo-hosts did not start:" >&2
    cat "$data/hosts.log" >&2
    exit 1
}
for scenario in form-keepalive form-close feed media login; do
    start_hosts
    "$load" --base-port "$base" --clients "$clients" --seconds "$seconds" --pid "$pid" "$scenario" |
        { [ "$scenario" = form-keepalive ] && cat || tail -n 1; }
    kill "$pid"
    wait "$pid" || true
done
