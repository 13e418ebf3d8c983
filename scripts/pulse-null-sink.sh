#!/usr/bin/env bash
# Starts or stops a private PulseAudio server with one null sink, so that tests play through a real audio
# device without a sound card: `pulse-null-sink.sh start DIR` (HOME and XDG_RUNTIME_DIR of the server live in
# DIR; clients reach it with PULSE_SERVER=unix:DIR/runtime/pulse/native), `pulse-null-sink.sh stop DIR`.
# The server stops by itself after an hour should the stop never come.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?folder}

case "$action" in
start)
    rm -rf "$dir"
    mkdir -p "$dir/home" "$dir/runtime"
    chmod 700 "$dir/runtime"
    HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" setsid timeout 3600 pulseaudio -n --daemonize=no \
        --exit-idle-time=-1 --use-pid-file=no -L "module-native-protocol-unix auth-anonymous=1" \
        -L "module-null-sink sink_name=null" </dev/null >"$dir/pulseaudio.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 100); do
        if PULSE_SERVER="unix:$dir/runtime/pulse/native" HOME="$dir/home" pactl info >/dev/null 2>&1; then
            echo "pulseaudio null sink at unix:$dir/runtime/pulse/native"
            exit 0
        fi
        sleep 0.1
    done
    echo "pulseaudio did not start:" >&2
    cat "$dir/pulseaudio.log" >&2
    exit 1
    ;;
stop)
    if [ -f "$dir/pid" ]; then
        kill "$(cat "$dir/pid")" 2>/dev/null || true
        rm -f "$dir/pid"
    fi
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
