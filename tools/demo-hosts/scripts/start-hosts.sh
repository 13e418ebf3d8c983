# Sourced by the measuring scripts. start_hosts starts "$hosts" on a random base port with "$data" as its data
# folder and returns once it says it is ready, leaving its port in $base and its process in $pid; a port taken
# by someone else is tried again, up to five times.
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
