#!/usr/bin/env bash
# Times `--render` of a 60 s log sweep, 20 Hz to 20 kHz at 96 kHz 24-bit stereo, against sox's synth of a 60 s
# sweep over the same band at the same rate and width, in the same run and into the same folder.
#
# usage: sweep-vs-sox.sh PROGRAM [RUNS] [FOLDER]   (PROGRAM: the built executable; RUNS: default 5; FOLDER: where
# both write, default a fresh folder under /tmp). Runs alternate between the two; each starts after `sync`, so the
# writeback of the last run's file is not charged to the next. Prints every time, the medians and their ratio.
set -euo pipefail

Program=${1:?usage: $0 PROGRAM [RUNS] [FOLDER]}
Runs=${2:-5}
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
SoxTimes=()
for ((Run = 1; Run <= Runs; Run++)); do
    sync
    VarnelTimes+=("$(Seconds "$Program" --render "$Folder/varnel.wav" --sweep 20:20000 --duration 60 --mode 24/96 \
                             --level -12 --phase-difference 0 --latency 50)")
    rm -f "$Folder/varnel.wav"
    sync
    SoxTimes+=("$(Seconds sox -n -b 24 -r 96000 "$Folder/sox.wav" synth 60 sine 20/20000)")
    rm -f "$Folder/sox.wav"
    echo "run $Run: varnel ${VarnelTimes[-1]} s, sox ${SoxTimes[-1]} s"
done

VarnelMedian=$(printf '%s\n' "${VarnelTimes[@]}" | Median)
SoxMedian=$(printf '%s\n' "${SoxTimes[@]}" | Median)
echo "median of $Runs runs, 60 s sweep 20 Hz to 20 kHz at 96 kHz 24-bit into $Folder, $(nproc) cores:"
echo "  varnel --render (log sweep, stereo): $VarnelMedian s"
echo "  sox synth (sine 20/20000):            $SoxMedian s"
echo "  speed ratio (sox time / varnel time): $(awk -v S="$SoxMedian" -v V="$VarnelMedian" 'BEGIN { printf "%.2f", S / V }')"
