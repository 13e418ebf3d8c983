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
# shellcheck source-path=SCRIPTDIR source=start-hosts.sh
. "$(dirname "$0")/start-hosts.sh"
for scenario in form-keepalive form-close feed media login; do
    start_hosts
    "$load" --base-port "$base" --clients "$clients" --seconds "$seconds" --pid "$pid" "$scenario" |
        { [ "$scenario" = form-keepalive ] && cat || tail -n 1; }
    kill "$pid"
    wait "$pid" || true
done
