#!/usr/bin/env bash
# Soak, run by hand: the command line plays a tone on a private sound server that is stopped and started again every
# round; after each loss the tone is started again. After each round it prints the player's resident memory,
# threads and open files (read just before the stop), and how the player ended (status 1 and its message: the loss
# shown). Leaves the user's own servers alone.
#   tools/soak-servers.sh pipewire|pulse [TOTAL_MINUTES=60] [ROUND_SECONDS=300] [PROGRAM=build/varnel]
set -euo pipefail
server=${1:?usage: $0 pipewire|pulse [TOTAL_MINUTES] [ROUND_SECONDS] [PROGRAM]}
total=$(( ${2:-60} * 60 )) round=${3:-300} program=$(realpath "${4:-build/varnel}")
run=$(mktemp -d /tmp/varnel-soak-XXXXXX)
mkdir -m 700 "$run/runtime"
export HOME=$run XDG_RUNTIME_DIR=$run/runtime XDG_CONFIG_HOME=$run/config XDG_STATE_HOME=$run/state
export PIPEWIRE_REMOTE=$run/runtime/pipewire-0 PULSE_SERVER=unix:$run/runtime/pulse/native
export DBUS_SESSION_BUS_ADDRESS=unix:path=$run/bus
unset DISPLAY WAYLAND_DISPLAY
pids=()

StartServers() {
    pids=()
    if [ "$server" = pipewire ]; then
        pipewire 2>>"$run/pipewire.log" & pids+=($!)
        for _ in $(seq 100); do [ -S "$PIPEWIRE_REMOTE" ] && break; sleep 0.1; done
        wireplumber 2>>"$run/wireplumber.log" & pids+=($!)
        pipewire-pulse 2>>"$run/pipewire-pulse.log" & pids+=($!)
        sleep 1
        pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=soak_sink media.class=Audio/Sink
            object.linger=true audio.position=[FL FR] audio.rate=48000 node.description="Soak sink" }' > /dev/null
    else
        mkdir -p "$run/runtime/pulse"
        pulseaudio --daemonize=no --system=no --exit-idle-time=-1 -n --log-target=file:"$run/pulse.log" \
            --load="module-null-sink sink_name=soak_sink format=float32le rate=48000 channels=2" \
            --load="module-native-protocol-unix auth-anonymous=1 socket=$run/runtime/pulse/native" & pids+=($!)
    fi
    sleep 2
}

StopServers() {
    for (( i=${#pids[@]}-1; i>=0; i-- )); do kill "${pids[i]}" 2>/dev/null || true; wait "${pids[i]}" 2>/dev/null || true; done
}

Probe() {  # PID: resident memory, threads, open files
    local rss threads files
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$1/status")
    threads=$(awk '/Threads/ {print $2}' "/proc/$1/status")
    files=$(ls "/proc/$1/fd" | wc -l)
    echo "rss_kib=$rss threads=$threads files=$files"
}

dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" & bus=$!
trap 'StopServers; kill $bus 2>/dev/null; rm -rf "$run"' EXIT
StartServers
echo "server=$server program=$program total_s=$total round_s=$round"
started=$SECONDS
for (( n=1; SECONDS - started < total; n++ )); do
    VARNEL_AUDIO=$server "$program" --play --frequency 1000 --level -12 --duration $(( round * 2 )) \
        2> "$run/player.err" & player=$!
    sleep "$round"
    echo "round $n: $(Probe "$player")"
    StopServers
    status=0; wait "$player" || status=$?
    echo "round $n: player ended with status $status: $(tr '\n' ' ' < "$run/player.err")"
    StartServers
done
