#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build/fuzz and runs each for SECONDS (default 60) over
# its seed corpus, PARALLEL targets at a time (default 4). New inputs go to build/fuzz/work/NAME, never into
# the checked-in seeds; a crash leaves its input in build/fuzz/artifacts and fails the script.
#   scripts/fuzz.sh [SECONDS] [PARALLEL]
# FUZZ_SEEDS_ONLY="name ..." runs those targets over their seeds only, without new inputs: for a target with a
# known slow input that is not mended yet, so a short run stays a check of the seeds rather than a lottery.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
parallel=${2:-4}
build="$root/build/fuzz"
cd "$root"

if [ ! -f "$build/build.ninja" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$parallel"

mkdir -p "$build/artifacts" "$build/logs"
targets=()
for seeds in fuzz/corpus/*/; do
    targets+=("$(basename "$seeds")")
done

run_one() {
    local name=$1
    local work="$build/work/$name"
    mkdir -p "$work"
    local mode=(-max_total_time="$seconds")
    if [[ " ${FUZZ_SEEDS_ONLY:-} " == *" $name "* ]]; then
        mode=(-runs=0)
    fi
    # -rss_limit_mb keeps one target from taking the shared machine's memory; -timeout flags a slow input.
    if "$build/fuzz_$name" "$work" "fuzz/corpus/$name" "${mode[@]}" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
        >"$build/logs/$name.log" 2>&1; then
        echo "ok"
    else
        echo "FAILED"
    fi
}

status=0
running=0
for name in "${targets[@]}"; do
    (printf '%s %s\n' "$name" "$(run_one "$name")" >"$build/logs/$name.result") &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

printf '%-22s %-7s %12s %8s %8s\n' target result executions cov ft
for name in "${targets[@]}"; do
    result=$(cut -d' ' -f2 "$build/logs/$name.result")
    log="$build/logs/$name.log"
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
    printf '%-22s %-7s %12s %8s %8s\n' "$name" "$result" "$runs" "$cov" "$ft"
    if [ "$result" != "ok" ]; then
        status=1
        tail -n 40 "$log"
    fi
done
exit "$status"
