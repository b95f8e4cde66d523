#!/usr/bin/env bash
# Installs the build into a temporary prefix, validates the desktop entry, the metainfo and the icons, then runs
# the installed program from its read-only folder twice: the first SIGTERM saves into $XDG_CONFIG_HOME, the next
# start reads that file back. Usage: InstallTest.sh BUILD-DIR ALSA-TEST-CONF
set -euo pipefail

Build=$1
AlsaConf=$2
Id=org.varnel.Varnel
Work=$(mktemp -d)
trap 'chmod -R u+w "$Work"; rm -rf "$Work"' EXIT
chmod 755 "$Work"  # the program may run as nobody, below
Prefix=$Work/prefix

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}

PngSize() {  # PngSize FILE: "WIDTHxHEIGHT" from the PNG header
    local b
    read -r -a b <<< "$(od -An -tu1 -j16 -N8 "$1")"
    echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}

CheckInstalledFiles() {
    local desktop=$Prefix/share/applications/$Id.desktop
    [ -x "$Prefix/bin/varnel" ] || Fail "no executable bin/varnel"
    local module
    for module in varnel-window.so varnel-audio.so; do
        [ -n "$(find "$Prefix/lib" -path "*/varnel/$module")" ] || Fail "no module varnel/$module under lib"
    done
    desktop-file-validate "$desktop" || Fail "desktop entry not valid"
    appstreamcli validate --no-net "$Prefix/share/metainfo/$Id.metainfo.xml" || Fail "metainfo not valid"
    grep -qx "Exec=varnel" "$desktop" || Fail "desktop entry does not start varnel"
    grep -qx "Icon=$Id" "$desktop" || Fail "desktop entry names another icon"
    grep -q "<project_license>MIT</project_license>" "$Prefix/share/metainfo/$Id.metainfo.xml" ||
        Fail "the metainfo names no project licence"
    [ -s "$Prefix/share/man/man1/varnel.1.gz" ] || Fail "no manual page"
    [ -s "$Prefix/share/doc/varnel/copyright" ] || Fail "no copyright file"
    [ -s "$Prefix/share/icons/hicolor/scalable/apps/$Id.svg" ] || Fail "no scalable icon"
    local size png
    for size in 48 64 128 256; do
        png=$Prefix/share/icons/hicolor/${size}x${size}/apps/$Id.png
        [ -f "$png" ] || Fail "no ${size} px icon"
        [ "$(PngSize "$png")" = "${size}x${size}" ] || Fail "$png is $(PngSize "$png")"
    done
}

# Root may write anywhere, so there the program runs as nobody, for whom the folder is read-only as for a user.
RunAsUser=()
PrepareUser() {
    mkdir -p "$Work/config" "$Work/home"
    cp "$AlsaConf" "$Work/asound.conf"
    chmod 644 "$Work/asound.conf"
    chmod 555 "$Prefix/bin"
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody "$Work/config" "$Work/home"
        RunAsUser=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
}

HandlesSigterm() {  # HandlesSigterm PID: the program's handler for SIGTERM (bit 15) is in place
    local caught
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2> /dev/null) || return 1
    [ -n "$caught" ] && (((0x$caught >> 14) & 1))
}

# Starts the installed program offscreen, ends it with SIGTERM once it handles that, and waits for its exit 0.
RunOnceAndTerminate() {
    local pid tries=0 status=0
    env -i PATH="$PATH" HOME="$Work/home" XDG_CONFIG_HOME="$Work/config" QT_QPA_PLATFORM=offscreen \
        ALSA_CONFIG_PATH="$Work/asound.conf" "${RunAsUser[@]}" "$Prefix/bin/varnel" 2> "$Work/stderr" &
    pid=$!
    until HandlesSigterm "$pid"; do
        ((++tries < 200)) || { kill -KILL "$pid"; Fail "the program never set up its SIGTERM handler"; }
        sleep 0.05
    done
    kill -TERM "$pid"
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || { cat "$Work/stderr" >&2; Fail "the program ended with status $status after SIGTERM"; }
}

KeysInOrder() {  # KeysInOrder FILE: section headers and key names, one per line
    sed -n 's/^\(\[[A-Za-z]*\]\)$/\1/p; s/^\([a-z_0-9-]*\)=.*/\1/p' "$1" | tr '\n' ' '
}

# The command line loads the installed audio module, found from the installed program's folder.
CheckListsDevices() {
    local devices
    devices=$(env -i PATH="$PATH" HOME="$Work/home" XDG_CONFIG_HOME="$Work/config" ALSA_CONFIG_PATH="$Work/asound.conf" \
        VARNEL_AUDIO=alsa "${RunAsUser[@]}" "$Prefix/bin/varnel" --list-devices) || Fail "--list-devices failed"
    grep -q "^null	" <<< "$devices" || Fail "--list-devices does not list the test's null PCM: $devices"
}

CheckSavesInConfigAndReadsBack() {
    local ini=$Work/config/varnel/varnel.ini
    RunOnceAndTerminate
    [ -f "$ini" ] || Fail "no settings file in \$XDG_CONFIG_HOME/varnel"
    [ ! -e "$Prefix/bin/varnel.ini" ] || Fail "a settings file beside the installed program"
    [ "$(KeysInOrder "$ini")" = "[Visual] x y bk_code [Settings] device freq level0 level1 pha_d signal dither seed \
[Sweep] from to length law repeat [Noise] independent [TwoTone] first second ratio [Setup] modes latency \
pre-buffer " ] || Fail "unexpected keys: $(KeysInOrder "$ini")"
    grep -qx "freq=1000" "$ini" || Fail "first start did not save the default frequency"

    sed -i 's/^freq=.*/freq=440/; s/^bk_code=.*/bk_code=12345/; s/^latency=.*/latency=120/' "$ini"
    RunOnceAndTerminate
    grep -qx "freq=440" "$ini" || Fail "the next start did not read the frequency back"
    grep -qx "bk_code=12345" "$ini" || Fail "the next start did not read the art seed back"
    grep -qx "latency=120" "$ini" || Fail "the next start did not read the latency back"
}

cmake --install "$Build" --prefix "$Prefix" > /dev/null
CheckInstalledFiles
PrepareUser
CheckListsDevices
CheckSavesInConfigAndReadsBack
echo "install test passed"
