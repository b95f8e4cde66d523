#!/usr/bin/env bash
# Times `--render` of 60 s of pink noise at 96 kHz 24-bit stereo against sox's pink noise of the same length, rate
# and width: `sox -n -b 24 -r 96000 out.wav synth 60 pinknoise` (one channel, sox's default) and the same with
# `-c 2`, into the same folder. `PROGRAM --version` is timed in the same runs too: the program's start alone, which
# the render's time less it leaves the render's own part of.
#
# usage: pink-vs-sox.sh PROGRAM [RUNS] [FOLDER]   (PROGRAM: the built executable; RUNS: default 7; FOLDER: where
# all write, default a fresh folder under /tmp). Runs alternate between the four; each starts after `sync`, so the
# writeback of the last run's file is not charged to the next. Prints every time, the medians and their ratios.
set -euo pipefail

Program=${1:?usage: $0 PROGRAM [RUNS] [FOLDER]}
Runs=${2:-7}
Folder=${3:-$(mktemp -d)}
command -v sox > /dev/null || { echo "sox is needed (Debian package sox)" >&2; exit 1; }
mkdir -p "$Folder"
trap 'rm -f "$Folder/varnel.wav" "$Folder/sox.wav"' EXIT

Seconds() {  # Seconds COMMAND...: wall time of the command, in seconds
    local started ended
    started=$(date +%s%N)
    "$@" > /dev/null 2>&1
    ended=$(date +%s%N)
    awk -v Nanoseconds=$((ended - started)) 'BEGIN { printf "%.3f\n", Nanoseconds / 1e9 }'
}

Median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

VarnelTimes=()
StartTimes=()
SoxTimes=()
SoxStereoTimes=()
for ((Run = 1; Run <= Runs; Run++)); do
    sync
    VarnelTimes+=("$(Seconds "$Program" --render "$Folder/varnel.wav" --duration 60 --mode 24/96 --noise pink \
                             --level -20 --seed "$Run" --latency 50)")
    rm -f "$Folder/varnel.wav"
    StartTimes+=("$(Seconds "$Program" --version)")
    sync
    SoxTimes+=("$(Seconds sox -n -b 24 -r 96000 "$Folder/sox.wav" synth 60 pinknoise)")
    rm -f "$Folder/sox.wav"
    sync
    SoxStereoTimes+=("$(Seconds sox -n -b 24 -r 96000 -c 2 "$Folder/sox.wav" synth 60 pinknoise)")
    rm -f "$Folder/sox.wav"
    echo "run $Run: varnel ${VarnelTimes[-1]} s (--version ${StartTimes[-1]} s)," \
         "sox ${SoxTimes[-1]} s, sox -c 2 ${SoxStereoTimes[-1]} s"
done

VarnelMedian=$(printf '%s\n' "${VarnelTimes[@]}" | Median)
StartMedian=$(printf '%s\n' "${StartTimes[@]}" | Median)
SoxMedian=$(printf '%s\n' "${SoxTimes[@]}" | Median)
SoxStereoMedian=$(printf '%s\n' "${SoxStereoTimes[@]}" | Median)
Ratio() { awk -v S="$1" -v V="$VarnelMedian" 'BEGIN { printf "%.2f", S / V }'; }
echo "median of $Runs runs, 60 s of pink noise at 96 kHz 24-bit into $Folder, $(nproc) cores:"
echo "  varnel --render (stereo): $VarnelMedian s"
echo "  varnel --version (start): $StartMedian s, the render less it: $(awk -v V="$VarnelMedian" -v S="$StartMedian" \
    'BEGIN { printf "%.3f", V - S }') s"
echo "  sox synth (mono):         $SoxMedian s, speed ratio (sox time / varnel time) $(Ratio "$SoxMedian")"
echo "  sox -c 2 synth (stereo):  $SoxStereoMedian s, speed ratio $(Ratio "$SoxStereoMedian")"
