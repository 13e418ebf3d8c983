#!/usr/bin/env bash
# Writes cmake/startup-text.order: the functions of artist-app and its core that a start to the hub's menu
# runs, in the order they first run, for the linker to lay them out together (cmake/TextOrder.cmake).
# It builds a traced copy in build/text-order (every function of ours reports its first call), runs
# weight_bench with no tours against the demo hosts (a start, the demo fan's login, the hub with its advert
# loaded and settled), and names what they ran as a plain build (build/text-order-plain) names it.
# The compiler does not instrument what it writes itself (implicit constructors, thunks' callees inlined
# elsewhere): PASSES runs of the plain build linked with the order (default 2) then add each function of ours
# that still faults its code in outside the ordered block, as `perf record -e page-faults` sees it (perf is
# Debian's linux-perf, needed here only).
#   scripts/order-startup-text.sh [RUNS] [PASSES]   (RUNS default 3: the union over the traced runs, earliest
#   first call first)
# Run it again after changes to what the start does or to the first screens; a stale file only costs memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
passes=${2:-2}
build="$root/build/text-order"
plain="$root/build/text-order-plain"
out="$root/cmake/startup-text.order"
cd "$root"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARTIST_TRACE_FIRST_CALLS=ON \
    -DARTIST_ORDER_TEXT=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target artist-app weight_bench demo-hosts bare_window

export QT_QPA_PLATFORM=offscreen
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
scratch="$build/scratch"
rm -rf "$scratch"
mkdir -p "$scratch"
export XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch/home" XDG_CACHE_HOME="$scratch/cache"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

traces=()
for run in $(seq 1 "$runs"); do
    trace="$scratch/first-calls.$run"
    ARTIST_FIRST_CALLS="$trace" "$build/bench/qt/weight_bench" 0 >"$scratch/weight.$run.log"
    traces+=("$trace")
done

# The names are those of the plain build: the optimiser's clones (.isra, .constprop, .part) and the thunks
# of virtual functions have no names of their own in the traced build.
cmake -S "$root" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$plain" -j "${JOBS:-6}" --target artist-app weight_bench demo-hosts bare_window

python3 - "$out" "$build" "$plain" "${traces[@]}" <<'PY'
import os, re, subprocess, sys

out, traced, plain, traces = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
objects = ["src/qt/artist-app", "src/qt/libartist-core.so"]

def functions(path):
    listing = subprocess.run(["nm", "--defined-only", path], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "TtWw":
            yield int(fields[0], 16), fields[2]

def traced_name(name):
    # What a plain build's function is called in the traced one; a split-off cold part stays out.
    if name.endswith(".cold") or ".cold." in name:
        return None
    name = re.sub(r"(\.(isra|constprop|part)\.\d+)+$", "", name)
    return re.sub(r"^_ZT(hn\d+|vn\d+_n\d+)_", "_Z", name)

# The traced objects are position independent: a function's offset in the file's mapping is its address.
names_at = {}
for path in objects:
    table = names_at.setdefault(os.path.basename(path), {})
    for address, name in functions(os.path.join(traced, path)):
        table.setdefault(address, name)
def names_of(path):
    # A template our code instantiates may run from the C++ library's copy in the traced build and from
    # ours in the plain one: the library's exported names count too.
    key = os.path.basename(path)
    if key not in names_at and not path.startswith(("/lib/", "/usr/lib/")):
        return {}
    if key not in names_at:
        listing = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True, text=True).stdout
        names_at[key] = {int(f[0], 16): f[2] for f in map(str.split, listing.splitlines())
                         if len(f) == 3 and f[1] in "TtWw"}
    return names_at[key]

first_rank = {}
for trace in traces:
    with open(trace) as lines:
        for rank, line in enumerate(lines):
            path, offset = line.rsplit(" ", 1)
            name = names_of(path).get(int(offset, 16))
            if name and rank < first_rank.get(name, rank + 1):
                first_rank[name] = rank
ordered = {}
for path in objects:
    for _, name in functions(os.path.join(plain, path)):
        rank = first_rank.get(traced_name(name))
        if rank is not None:
            ordered[name] = min(rank, ordered.get(name, rank))
if not ordered:
    sys.exit("order-startup-text: the traced runs recorded none of our functions")
with open(out, "w") as order:
    order.write("# Functions a start to the hub's menu runs, first call first: written by "
                "scripts/order-startup-text.sh.\n")
    order.write("\n".join(sorted(ordered, key=lambda name: (ordered[name], name))) + "\n")
print(f"order-startup-text: {len(ordered)} functions of {len(first_rank)} traced in {out}")
PY

for pass in $(seq 1 "$passes"); do
    cmake --build "$plain" -j "${JOBS:-6}" --target artist-app >/dev/null
    perf record -q -c 1 -e page-faults -d -o "$scratch/faults.data" -- "$plain/bench/qt/weight_bench" 0 \
        >"$scratch/faults.$pass.log" 2>&1
    # A fault at the instruction it stops is a fetch of code: its function is one the start ran.
    perf script -i "$scratch/faults.data" --no-demangle --comm artist-app -F ip,addr,sym,dso 2>/dev/null |
        python3 -c '
import sys
out = sys.argv[1]
known = {line.strip() for line in open(out) if not line.startswith("#")}
added = []
for line in sys.stdin:
    fields = line.split()
    if len(fields) < 4 or not fields[-1].endswith(("/artist-app)", "/libartist-core.so)")):
        continue
    address, ip, name = fields[0], fields[-3], fields[-2]
    if address == ip and name not in known and not name.startswith("[") and name not in added:
        added.append(name)
with open(out, "a") as order:
    order.writelines(name + "\n" for name in added)
print(f"order-startup-text: pass {sys.argv[2]} added {len(added)} functions that faulted outside the order")
' "$out" "$pass"
done
