#!/usr/bin/env bash
# The idle-connection figures of README.md: one client logging in over and over while the login host also
# holds connections that never send a request (0, 100, 1000) or send only part of one (400 slowloris), each
# against a fresh demo-hosts process.
#   tools/demo-hosts/scripts/measure-idle.sh DEMO_HOSTS_BINARY LOAD_BINARY [SECONDS]
set -euo pipefail
hosts=$1
load=$2
seconds=${3:-5}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# Each held connection takes a descriptor in the hosts and one in the load tool.
ulimit -n "$(ulimit -Hn)"
start_hosts() {
    for _ in 1 2 3 4 5; do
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
for held in "--idle 0" "--idle 100" "--idle 1000" "--slowloris 400"; do
    start_hosts
    echo "== $held"
    # shellcheck disable=SC2086
    "$load" --base-port "$base" --clients 1 --seconds "$seconds" $held login form-close || true
    kill "$pid"
    wait "$pid" || true
done
