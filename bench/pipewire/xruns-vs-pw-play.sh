#!/usr/bin/env bash
# Benchmark, run by hand: Varnel's native PipeWire stream and pw-play of the same format (a file Varnel rendered:
# 1 kHz, -12 dB, 16-bit 48 kHz stereo) play at once on a private PipeWire while two busy loops at normal priority
# keep both cores taken; pw-profiler records every cycle of the graph. Prints the graph's xruns (cycles whose driver
# ended after the period) and, per player, its node's late cycles (it finished after the period, or had not
# finished when the driver looked). Varnel is to be no worse than pw-play.
#   bench/pipewire/xruns-vs-pw-play.sh [SECONDS=60] [PROGRAM=build/varnel]
set -euo pipefail
seconds=${1:-60}
program=$(realpath "${2:-build/varnel}")
run=$(mktemp -d /tmp/varnel-xruns-XXXXXX)
mkdir -m 700 "$run/runtime"
export HOME=$run XDG_RUNTIME_DIR=$run/runtime XDG_CONFIG_HOME=$run/config XDG_STATE_HOME=$run/state
export PIPEWIRE_REMOTE=$run/runtime/pipewire-0 DBUS_SESSION_BUS_ADDRESS=unix:path=$run/bus
unset DISPLAY WAYLAND_DISPLAY PULSE_SERVER
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$run"' EXIT

# The session manager without its monitors of the machine's cards: the graph has the benchmark's sink alone.
for part in main bluetooth; do mkdir -p "$XDG_CONFIG_HOME/wireplumber/$part.lua.d"; done
printf 'alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n' \
    > "$XDG_CONFIG_HOME/wireplumber/main.lua.d/51-varnel-bench.lua"
echo 'bluez_monitor.enabled = false' > "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/51-varnel-bench.lua"

dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" 2> /dev/null & pids+=($!)
pipewire 2> "$run/pipewire.log" & pids+=($!)
for _ in $(seq 100); do [ -S "$PIPEWIRE_REMOTE" ] && break; sleep 0.1; done
wireplumber 2> "$run/wireplumber.log" & pids+=($!)
sleep 1
pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=bench_sink media.class=Audio/Sink
    object.linger=true audio.position=[FL FR] audio.rate=48000 node.description="Bench sink" }' > /dev/null
sleep 2

tone=(--duration "$seconds" --mode 16/48 --frequency 1000 --level -12)
"$program" --render "$run/tone.wav" "${tone[@]}" 2> /dev/null

for _ in 1 2; do bash -c 'while :; do :; done' & pids+=($!); done
# From the run's folder: pw-profiler writes its plotting scripts beside its log, into the folder it runs in.
(cd "$run" && exec pw-profiler -o profile.log) > "$run/profiler.out" 2>&1 & profiler=$!
sleep 1
VARNEL_AUDIO=pipewire "$program" --play "${tone[@]}" 2> "$run/varnel.err" & varnel=$!
pw-play --target bench_sink "$run/tone.wav" 2> "$run/pw-play.err" & peer=$!
wait "$varnel" "$peer" || true
kill -INT "$profiler"
wait "$profiler" 2> /dev/null || true

# profile.log: per cycle, the driver's period, end date, delay and estimate (µs), then eight columns per follower
# in the order pw-profiler logged them ("logging follower ID (NAME)"): its id, two of its own, its end date,
# scheduling latency and duration (µs), its status (3: finished) and one more.
echo "machine: $(nproc) cores, $(uname -r); pipewire $(pipewire --version | awk '/Linked/ {print $NF}'); ${seconds} s"
awk -F'\t' -v names="$(grep -o 'logging follower [0-9]* ("[^"]*")' "$run/profiler.out" | tr '\n' ';')" '
    BEGIN {
        n = split(names, lines, ";")
        for (i = 1; i < n; i++) { split(lines[i], w, " "); id = w[3]; gsub(/[("")]/, "", w[4]); name[id] = w[4] }
    }
    {
        cycles++
        if ($2 > $1) xruns++
        for (c = 5; c + 7 <= NF; c += 8) {
            if ($c == " " || $c == "") continue
            seen[$c]++
            if ($(c + 3) > $1 || $(c + 6) != 3) late[$c]++
        }
    }
    END {
        printf "graph: %d cycles, %d xruns\n", cycles, xruns
        for (id in seen) printf "%s (node %s): %d cycles, %d late\n", name[id], id, seen[id], late[id] + 0
    }' "$run/profile.log"
