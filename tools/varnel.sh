#!/usr/bin/env bash
# Installs what is missing on Debian 12, builds, and then starts the program ("run") or runs every test ("test").
set -euo pipefail

cd "$(dirname "$0")/.."
# clang and libclang-rt-14-dev: libFuzzer and clang's sanitizer runtimes (gcc's come with g++);
# fonts-dejavu-core: a font for the window tests on the offscreen platform;
# desktop-file-utils, appstream: the install test validates the desktop entry and the metainfo;
# dpkg-dev: cpack's Debian package takes its dependencies from dpkg-shlibdeps;
# sox: soxi reads the rendered WAV files back in the command-line tests;
# alsa-utils: aplay, the peer that the ALSA tests check the modes played without conversion against;
# clang-format: the format check of the sources;
# lintian, man-db: the package test runs lintian on the Debian package and formats the manual page with warnings on;
# libsndfile1-dev: a second reader of the rendered WAV files in the command-line tests, one that knows speaker masks;
# libpulse-dev: the sound-server back end; pulseaudio: the private daemon its tests start and stop themselves;
# pulseaudio-utils: pactl, pacmd and parec, with which those tests change the server and record a sink's monitor;
# libpipewire-0.3-dev: the PipeWire back end; pipewire, wireplumber, pipewire-pulse and dbus-daemon: the private
# graph, session manager, pulse server and session bus its tests start and stop themselves; pipewire-bin: pw-cli,
# pw-metadata, pw-link and pw-record, with which those tests change the graph and record a sink's monitor;
# ccache: a machine that built the tree before (any clone, any folder) compiles only what changed.
# libasound2-plugins: ALSA's JACK and pulse PCMs, so that the ALSA tests see a desktop's plugins and the list leaves them shut.
Packages=(cmake g++ make pkgconf qt6-base-dev libasound2-dev libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-14-dev fonts-dejavu-core desktop-file-utils appstream dpkg-dev sox alsa-utils
          clang-format lintian man-db libsndfile1-dev libpulse-dev pulseaudio pulseaudio-utils
          libpipewire-0.3-dev pipewire pipewire-bin wireplumber pipewire-pulse dbus-daemon ccache libasound2-plugins)

InstallMissing() {
    local missing=()
    for p in "${Packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# The compiler cache keys on paths relative to the clone and not on the build folder, so that another clone of the
# same tree hits what this one compiled.
UseCompilerCache() {
    command -v ccache > /dev/null || return 0
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
    # Precompiled headers are cached too, as long as their time and date macros and defines are not relied on.
    export CCACHE_SLOPPINESS=pch_defines,time_macros
    CompilerCache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
}
CompilerCache=()

Configure() {  # Configure DIR [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" "${CompilerCache[@]}" "$@" > /dev/null
}

Build() {  # Build DIR [cmake options...]
    local dir=$1; shift
    Configure "$dir" "$@"
    cmake --build "$dir" -j "$(nproc)"
}

BuildTargets() {  # BuildTargets DIR "TARGET..." [cmake options...]
    local dir=$1 targets=$2; shift 2
    Configure "$dir" "$@"
    # shellcheck disable=SC2086  # the targets are separate words
    cmake --build "$dir" -j "$(nproc)" --target $targets
}

RunTests() {  # RunTests BUILD-DIR-OR-SUBDIR
    ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$(nproc)"
}

# Sanitizer reports fail the run: no recovery, leaks checked, a stack for every report.
SanitizerEnvironment() {
    export ASAN_OPTIONS=detect_leaks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
}

# Seconds of processor time that this script's finished children took, user and system together: with the wall
# time, it tells whether a stage waited for the cores or for something else.
ChildrenCpuSeconds() {
    local stat
    read -ra stat < /proc/$$/stat
    echo $(((stat[15] + stat[16]) / $(getconf CLK_TCK)))
}

RunStage() {  # RunStage NAME COMMAND...: prints the stage's name and how long it took
    local name=$1 started=$SECONDS cpu
    cpu=$(ChildrenCpuSeconds)
    shift
    echo
    echo "=== stage: $name"
    "$@"
    echo "=== stage: $name: passed in $((SECONDS - started)) s ($(($(ChildrenCpuSeconds) - cpu)) s of processor time)"
}

# Runs one fuzz program for FuzzSeconds from a copy of its seed corpus; a crash, hang, leak or sanitizer
# report fails. Findings are kept in build-fuzz/artifacts/.
RunFuzzer() {  # RunFuzzer NAME WORK-DIR
    local name=$1 work=$2
    local program=build-fuzz/tests/fuzz/$name corpus=$work/$name log=$work/$name.log
    local options=(-max_total_time="$FuzzSeconds" -timeout=10 -rss_limit_mb=2048
                   -artifact_prefix="$PWD/build-fuzz/artifacts/$name-")
    [ -f "tests/fuzz/$name.dict" ] && options+=(-dict="tests/fuzz/$name.dict")
    [ -x "$program" ] || { echo "fuzz program $program was not built" >&2; return 1; }
    cp -r "tests/fuzz/corpus/$name" "$corpus"
    if ! "$program" "${options[@]}" "$corpus" > "$log" 2>&1; then
        tail -n 80 "$log"
        echo "fuzz: $name FAILED; to repeat: $program build-fuzz/artifacts/$name-<file>" >&2
        return 1
    fi
    echo "fuzz: $name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
}

FuzzAll() {
    FuzzWork=$(mktemp -d)
    trap 'rm -rf "$FuzzWork"' EXIT
    mkdir -p build-fuzz/artifacts
    for corpus in tests/fuzz/corpus/*/; do
        RunFuzzer "$(basename "$corpus")" "$FuzzWork"
    done
}

# Every C++ source as .clang-format has it; a file that differs fails, with the lines that would change.
FormatStage() {
    local sources
    mapfile -t sources < <(git ls-files '*.cpp' '*.h')
    [ ${#sources[@]} -gt 0 ] || { echo "format: no sources found" >&2; return 1; }
    clang-format --dry-run --Werror "${sources[@]}"
    echo "format: ${#sources[@]} files as .clang-format has them"
}

PlainStage() {
    Build build
    RunTests build
}

AddressStage() {
    Build build-asan -DVARNEL_SANITIZE=address -DVARNEL_BENCH=OFF
    RunTests build-asan
}

# The window stays out: Qt's own threads are not built for the thread sanitizer.
ThreadStage() {
    BuildTargets build-tsan \
        "varnel_audio_tests varnel_engine_tests varnel_cli_tests varnel_alsa_tests varnel_pulse_tests varnel_pipewire_tests" \
        -DVARNEL_SANITIZE=thread -DVARNEL_WINDOW=OFF -DVARNEL_BENCH=OFF
    RunTests build-tsan/tests/audio
    RunTests build-tsan/tests/engine
    RunTests build-tsan/tests/cli
    RunTests build-tsan/tests/alsa
    RunTests build-tsan/tests/pulse
    RunTests build-tsan/tests/pipewire
}

FuzzStage() {
    BuildTargets build-fuzz varnel_fuzz \
        -DCMAKE_CXX_COMPILER=clang++ -DVARNEL_FUZZ=ON -DVARNEL_WINDOW=OFF -DVARNEL_TESTS=OFF -DVARNEL_BENCH=OFF
    FuzzAll
}

TestAll() {
    local started=$SECONDS
    FuzzSeconds=${VARNEL_FUZZ_SECONDS:-30}
    RunStage "format" FormatStage
    RunStage "build and tests" PlainStage
    SanitizerEnvironment
    RunStage "address and undefined-behaviour sanitizers: build and tests" AddressStage
    RunStage "thread sanitizer: audio seam, engine, rendering, ALSA, sound-server and PipeWire tests" ThreadStage
    RunStage "fuzz: build, then each program for $FuzzSeconds s" FuzzStage
    echo
    echo "All stages passed in $((SECONDS - started)) s."
}

case "${1:-}" in
run)
    # The program alone: the tests and benchmarks are built by "test".
    InstallMissing
    UseCompilerCache
    BuildTargets build Varnel
    exec ./build/varnel
    ;;
test)
    InstallMissing
    UseCompilerCache
    TestAll
    ;;
*)
    echo "usage: $0 run|test   (VARNEL_FUZZ_SECONDS sets each fuzz program's time, default 30)" >&2
    exit 2
    ;;
esac
