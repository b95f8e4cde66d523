#!/usr/bin/env bash
# Builds the Debian package with CPack, extracts it with dpkg-deb and checks its files, fields and dependencies.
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
Expected="./usr/bin/varnel
./usr/share/applications/$Id.desktop
./usr/share/icons/hicolor/128x128/apps/$Id.png
./usr/share/icons/hicolor/256x256/apps/$Id.png
./usr/share/icons/hicolor/48x48/apps/$Id.png
./usr/share/icons/hicolor/64x64/apps/$Id.png
./usr/share/icons/hicolor/scalable/apps/$Id.svg
./usr/share/metainfo/$Id.metainfo.xml"
[ "$Files" = "$Expected" ] || Fail "package files differ:
$Files"
[ -x "$Work/root/usr/bin/varnel" ] || Fail "usr/bin/varnel is not executable"

[ "$(dpkg-deb -f "$Deb" Package)" = varnel ] || Fail "package name"
[ "$(dpkg-deb -f "$Deb" Architecture)" = "$(dpkg --print-architecture)" ] || Fail "architecture"
Depends=$(dpkg-deb -f "$Deb" Depends)
for Library in libqt6widgets6 libqt6gui6 libqt6core6 libasound2 libstdc++6; do
    [[ "$Depends" == *"$Library "* || "$Depends" == *"$Library," ]] || Fail "Depends lacks $Library: $Depends"
done
echo "package test passed: $(basename "$Deb"), Depends: $Depends"
