#!/usr/bin/env bash
# Builds the Debian package with CPack, extracts it with dpkg-deb and checks its files, fields and dependencies;
# lintian must find nothing to say about it, and the manual page must format without a warning and agree with --help.
# Usage: PackageTest.sh BUILD-DIR
set -euo pipefail

Build=$1
Id=org.varnel.Varnel
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB --config "$Build/CPackConfig.cmake" -B "$Work/out" > "$Work/cpack.log" 2>&1 ||
    { cat "$Work/cpack.log" >&2; Fail "cpack failed"; }
Deb=$(find "$Work/out" -maxdepth 1 -name 'varnel_*.deb')
[ -f "$Deb" ] || Fail "no varnel_*.deb made"

dpkg-deb -x "$Deb" "$Work/root"
Files=$(cd "$Work/root" && find . -type f | sort)
Modules=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/varnel  # private, where Debian keeps a package's own
Expected="./usr/bin/varnel
./$Modules/varnel-audio.so
./$Modules/varnel-window.so
./usr/share/applications/$Id.desktop
./usr/share/doc/varnel/changelog.gz
./usr/share/doc/varnel/copyright
./usr/share/icons/hicolor/128x128/apps/$Id.png
./usr/share/icons/hicolor/256x256/apps/$Id.png
./usr/share/icons/hicolor/48x48/apps/$Id.png
./usr/share/icons/hicolor/64x64/apps/$Id.png
./usr/share/icons/hicolor/scalable/apps/$Id.svg
./usr/share/man/man1/varnel.1.gz
./usr/share/metainfo/$Id.metainfo.xml"
[ "$Files" = "$Expected" ] || Fail "package files differ:
$Files"
[ -x "$Work/root/usr/bin/varnel" ] || Fail "usr/bin/varnel is not executable"
# The program loads its modules by its own path, never through a search path of its own (no RPATH or RUNPATH).
for Elf in usr/bin/varnel "$Modules/varnel-audio.so" "$Modules/varnel-window.so"; do
    ! readelf -d "$Work/root/$Elf" | grep -qE 'R(UN)?PATH' || Fail "$Elf has a library search path"
done

[ "$(dpkg-deb -f "$Deb" Package)" = varnel ] || Fail "package name"
[ "$(dpkg-deb -f "$Deb" Architecture)" = "$(dpkg --print-architecture)" ] || Fail "architecture"
Depends=$(dpkg-deb -f "$Deb" Depends)
for Library in libqt6widgets6 libqt6gui6 libqt6core6 libasound2 libpulse0 libpipewire-0.3-0 libstdc++6; do
    [[ "$Depends" == *"$Library "* || "$Depends" == *"$Library," ]] || Fail "Depends lacks $Library: $Depends"
done

# Every tag lintian knows, down to the pedantic and experimental ones, is a failure: a package a distribution can
# ship has none of them. Overrides are off, so none can hide.
Lintian() {
    lintian --pedantic --display-info --display-experimental --no-override --tag-display-limit 0 "$Deb" 2>&1 |
        grep -E '^[EWIPX]: ' || true
}
Tags=$(Lintian)
[ -z "$Tags" ] || Fail "lintian:
$Tags"

Manual=$Work/root/usr/share/man/man1/varnel.1.gz
ManWarnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$Manual" 2>&1 > /dev/null)
[ -z "$ManWarnings" ] || Fail "man --warnings: $ManWarnings"
GroffWarnings=$(zcat "$Manual" | groff -ww -man -Tutf8 -z 2>&1)
[ -z "$GroffWarnings" ] || Fail "groff -ww: $GroffWarnings"

# Each option --help lists, with its value's name and what it accepts, is in the manual as well.
ManText=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -E UTF-8 -l "$Manual" 2> /dev/null | col -b | tr -s ' ')
HelpText=$("$Work/root/usr/bin/varnel" --help) || Fail "varnel --help failed"
Options=0
while IFS=$'\t' read -r Option Accepts; do
    [[ "$ManText" == *"$Option"* ]] || Fail "the manual lacks '$Option' of --help"
    grep -qiF -- "$Accepts" <<< "$ManText" || Fail "the manual does not say of $Option: $Accepts"
    Options=$((Options + 1))
done < <(sed -n 's/^  \(--[a-z0-9-]* [A-Z]*\)  *\(.*\)$/\1\t\2/p' <<< "$HelpText")
[ "$Options" -ge 9 ] || Fail "only $Options options found in --help"
for Command in --list-devices --play "--render FILE" --help -h --version; do
    [[ "$ManText" == *"$Command"* ]] || Fail "the manual lacks $Command"
done

echo "package test passed: $(basename "$Deb"), lintian silent, Depends: $Depends"
