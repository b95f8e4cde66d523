#!/usr/bin/env bash
# Installs what is missing on Debian 12, builds, and then starts the program ("run") or runs every test ("test").
set -euo pipefail

cd "$(dirname "$0")/.."
Packages=(cmake g++ make pkgconf qt6-base-dev libasound2-dev libgtest-dev libgmock-dev libbenchmark-dev)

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

Build() {  # Build DIR [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" "$@" > /dev/null
    cmake --build "$dir" -j "$(nproc)"
}

case "${1:-}" in
run)
    InstallMissing
    Build build
    exec ./build/Varnel
    ;;
test)
    InstallMissing
    Build build
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
