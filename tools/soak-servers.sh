#!/usr/bin/env bash
# Soak, run by hand: a tone plays on a private sound server that is stopped and started again every round; after
# each loss the tone is started again. After each round it prints the player's resident memory, threads and open
# files (read just before the stop), and how the loss showed. Leaves the user's own servers alone.
#   tools/soak-servers.sh [--window] pipewire|pulse [TOTAL_MINUTES=60] [ROUND_SECONDS=300] [PROGRAM=build/varnel]
# The command line ends at each loss (status 1 and its message), so each round plays in a fresh process. With
# --window one window plays the whole time, on a private Xvfb: Power is pressed after each restart, and the round
# says whether the server then had Varnel's stream again (it can only if the window showed the loss and turned
# Power off), so the figures show what one process keeps across the losses.
set -euo pipefail
window=0
if [ "${1:-}" = --window ]; then window=1; shift; fi
server=${1:?usage: $0 [--window] pipewire|pulse [TOTAL_MINUTES] [ROUND_SECONDS] [PROGRAM]}
total=$(( ${2:-60} * 60 )) round=${3:-300} program=$(realpath "${4:-build/varnel}")
run=$(mktemp -d /tmp/varnel-soak-XXXXXX)
mkdir -m 700 "$run/runtime"
export HOME=$run XDG_RUNTIME_DIR=$run/runtime XDG_CONFIG_HOME=$run/config XDG_STATE_HOME=$run/state
export PIPEWIRE_REMOTE=$run/runtime/pipewire-0 PULSE_SERVER=unix:$run/runtime/pulse/native
export DBUS_SESSION_BUS_ADDRESS=unix:path=$run/bus
unset DISPLAY WAYLAND_DISPLAY
pids=()

# The session manager without its monitors of the machine's cards: the private graph has the soak's sink alone.
for part in main bluetooth; do mkdir -p "$XDG_CONFIG_HOME/wireplumber/$part.lua.d"; done
printf 'alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n' \
    > "$XDG_CONFIG_HOME/wireplumber/main.lua.d/51-varnel-soak.lua"
echo 'bluez_monitor.enabled = false' > "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/51-varnel-soak.lua"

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

PlayingStreams() {  # how many of the server's playback streams are Varnel's
    pactl list sink-inputs 2>/dev/null | grep -c 'application.name = "Varnel"' || true
}

PressPower() {
    xdotool mousemove --window "$window_id" 300 38 click 1
}

StartWindow() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$run/display" 2> "$run/xvfb.log" & xvfb=$!
    for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$run/display")
    VARNEL_AUDIO=$server "$program" 2> "$run/player.err" & player=$!
    window_id=$(timeout 20 xdotool search --sync --onlyvisible --pid "$player" | head -1)
    PressPower
}

RoundOfCommandLine() {
    VARNEL_AUDIO=$server "$program" --play --frequency 1000 --level -12 --duration $(( round * 2 )) \
        2> "$run/player.err" & player=$!
    sleep "$round"
    echo "round $n: $(Probe "$player") streams=$(PlayingStreams)"
    StopServers
    status=0; wait "$player" || status=$?
    echo "round $n: player ended with status $status: $(tr '\n' ' ' < "$run/player.err")"
    StartServers
}

RoundOfWindow() {
    sleep "$round"
    echo "round $n: $(Probe "$player") streams=$(PlayingStreams)"
    StopServers
    sleep 3
    kill -0 "$player" 2> /dev/null || { echo "round $n: the window ended"; exit 1; }
    StartServers
    PressPower
    sleep 3
    echo "round $n: window still open, playing again after the restart: streams=$(PlayingStreams)"
}

dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" & bus=$!
xvfb='' player=''
trap 'kill $player 2>/dev/null; StopServers; kill $bus $xvfb 2>/dev/null; rm -rf "$run"' EXIT
StartServers
[ "$window" = 1 ] && StartWindow
echo "server=$server program=$program window=$window total_s=$total round_s=$round"
started=$SECONDS
for (( n=1; SECONDS - started < total; n++ )); do
    if [ "$window" = 1 ]; then RoundOfWindow; else RoundOfCommandLine; fi
done
