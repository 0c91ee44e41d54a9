#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# Runs one Windows program under wine, as the cross build's tests do:
#   wine-run.sh <wine64> <state-dir> [<dll-dir>...] -- <program.exe> [arguments...]
# Every run gets a fresh wine prefix in <state-dir> (kept afterwards for a
# look), wine's virtual desktop of 1280x1024 and an X server of its own, so
# tests may run in parallel and move the pointer without meeting each other.
# KAVRI_WINE_DPI sets wine's LogPixels (96 is 100%, 144 is 150%).
set -euo pipefail

wine="$1"
state="$2"
shift 2
dll_path=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    dll_path="${dll_path:+$dll_path;}Z:${1//\//\\}"
    shift
done
[ $# -ge 2 ] || { echo "usage: wine-run.sh <wine64> <state-dir> [<dll-dir>...] -- <program.exe> [arguments...]" >&2; exit 2; }
shift
program="$1"
shift

dpi="${KAVRI_WINE_DPI:-96}"
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"

export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko download prompts: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

mkdir -p "$state"
# A new version of this script makes new templates.
template="$state/template-$dpi-$(sha1sum "${BASH_SOURCE[0]}" | cut -c1-10)"

# One initialised prefix per resolution, made once and copied for every run:
# wineboot takes seconds, a copy of hard links a fraction of one.
make_template() {
    local staging="$template.new"
    rm -rf "$staging"
    WINEPREFIX="$staging" "$wine" wineboot -i >/dev/null 2>&1
    local reg=(env WINEPREFIX="$staging" "$wine" reg add)
    # Wine's own window handling fights maximising under a plain X server;
    # its virtual desktop is a complete window manager of its own.
    "${reg[@]}" 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    "${reg[@]}" 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1
    "${reg[@]}" 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    # Without a console Qt sends its test log to the debugger. The setting goes
    # into the registry because wine passes no QT_* variable from Unix.
    "${reg[@]}" 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1
    WINEPREFIX="$staging" "$wineserver" -w
    for old in "$state/template-$dpi"-*; do
        [ "$old" = "$staging" ] || rm -rf "$old"
    done
    mv "$staging" "$template"
}

if [ ! -d "$template" ]; then
    exec 8>"$template.lock"
    flock 8
    [ -d "$template" ] || make_template
    flock -u 8
    exec 8>&-
fi

name="$(basename "$program" .exe)"
[ "$dpi" = 96 ] || name="$name-$dpi"
export WINEPREFIX="$state/$name"
rm -rf "$WINEPREFIX"
cp -al "$template" "$WINEPREFIX"
# Wine rewrites its registry files; they must not be the template's.
for reg in "$WINEPREFIX"/*.reg; do
    cp --remove-destination "$template/$(basename "$reg")" "$reg"
done

display_file="$(mktemp)"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$display_file" 2>/dev/null &
xvfb=$!
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do
    grep -q . "$display_file" 2>/dev/null && break
    kill -0 "$xvfb" 2>/dev/null || { echo "wine-run: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
export DISPLAY=":$(head -n 1 "$display_file")"

export WINEPATH="$dll_path"
status=0
"$wine" "$program" "$@" || status=$?
exit "$status"
