#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the logic tests, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the Qt platform tests and the whole-app tests, each fuzz
# target for a few seconds, and a short monkey.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# The web engine refuses to run as root with its sandbox on: turn it off only then, and otherwise leave the
# variable out altogether rather than give it a value the engine might take as set.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
else
    unset QTWEBENGINE_DISABLE_SANDBOX
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch/home" XDG_CACHE_HOME="$scratch/cache"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

echo "== formatting"
scripts/check-format.sh
echo "== build (warnings are errors)"
scripts/build.sh build/ci -DARTIST_WERROR=ON
echo "== tests"
ctest --test-dir build/ci -j "$jobs" --output-on-failure --timeout 300

echo "== fuzz targets, a few seconds each"
scripts/fuzz.sh 5 4
echo "== monkey, a short run against the demo hosts in every fault mode"
# 20 s of events per mode once its app is up (here 55 to 150 events a second at load 25 to 65); a mode that
# makes under 200 events or shows under 15 clip classes (the member screen alone shows about 10) fails.
python3 tools/monkey/monkey.py --app build/ci/src/qt/artist-app --hosts build/ci/tools/demo-hosts/demo-hosts \
    --events 21000 --seconds 140 --min-events 200 --min-classes 15

echo "== sanitizer build of the logic tests"
scripts/build.sh build/ci-asan -DARTIST_WERROR=ON -DARTIST_SANITIZE=ON -DARTIST_BUILD_QT=OFF \
    -DARTIST_BUILD_BENCH=OFF -DARTIST_BUILD_DEMO_HOSTS=OFF
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/ci-asan -j "$jobs" --output-on-failure -L logic --timeout 300
echo "== all tests passed"
