#!/usr/bin/env bash
# Runs one fuzz program, or all of them, for longer than the test gate does; for manual use.
# Usage: tools/fuzz-long.sh SECONDS [NAME]   (NAME as in tests/fuzz/corpus/, e.g. FuzzModeList)
# New inputs gather in build-fuzz/corpus/NAME (seeded from the repository's corpus, which stays untouched);
# findings go to build-fuzz/artifacts/. Both cores are used, one fuzz job each.
set -euo pipefail

cd "$(dirname "$0")/.."
Seconds=${1:?usage: $0 SECONDS [NAME]}
Only=${2:-}
Jobs=$(nproc)

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ \
    -DVARNEL_FUZZ=ON -DVARNEL_WINDOW=OFF -DVARNEL_TESTS=OFF -DVARNEL_BENCH=OFF > /dev/null
cmake --build build-fuzz -j "$Jobs" --target varnel_fuzz

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/artifacts

FuzzOne() {  # FuzzOne NAME
    local name=$1
    local corpus=build-fuzz/corpus/$name
    local options=(-max_total_time="$Seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                   -fork="$Jobs" -artifact_prefix="$PWD/build-fuzz/artifacts/$name-")
    [ -f "tests/fuzz/$name.dict" ] && options+=(-dict="tests/fuzz/$name.dict")
    mkdir -p "$corpus"
    echo "=== $name for $Seconds s"
    "build-fuzz/tests/fuzz/$name" "${options[@]}" "$corpus" "tests/fuzz/corpus/$name"
}

if [ -n "$Only" ]; then
    FuzzOne "$Only"
else
    for corpus in tests/fuzz/corpus/*/; do
        FuzzOne "$(basename "$corpus")"
    done
fi
