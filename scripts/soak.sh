#!/usr/bin/env bash
# Soaks the artist app against the demo hosts: scripts/soak.sh [SECONDS] [hub|radio] [BUILD]
# (defaults 3600, hub, build/dev). See tools/monkey/soak.py for what it measures and when it fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-3600}
screen=${2:-hub}
build=${3:-$root/build/dev}
exec python3 "$root/tools/monkey/soak.py" --app "$build/src/qt/artist-app" \
    --hosts "$build/tools/demo-hosts/demo-hosts" --seconds "$seconds" --screen "$screen"
