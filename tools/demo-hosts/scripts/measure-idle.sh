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
# shellcheck source-path=SCRIPTDIR source=start-hosts.sh
. "$(dirname "$0")/start-hosts.sh"
for held in "--idle 0" "--idle 100" "--idle 1000" "--slowloris 400"; do
    start_hosts
    echo "== $held"
    # shellcheck disable=SC2086
    "$load" --base-port "$base" --clients 1 --seconds "$seconds" $held login form-close || true
    kill "$pid"
    wait "$pid" || true
done
