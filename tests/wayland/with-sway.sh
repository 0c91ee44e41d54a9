#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# Runs a command as a Wayland client of a headless sway of its own, with
# QT_QPA_PLATFORM=wayland; WAYLAND_DISPLAY, XDG_RUNTIME_DIR and
# KAVRI_SWAY_SOCKET (for swaymsg -s) tell the command where it runs.
# sway refuses to run as root: as root the whole run goes to the user
# kavri-wayland (made if missing), which must be able to read the command.
# Exits 77, with one line, where it cannot run.
set -u

skip() {
    echo "wayland test skipped: $1"
    exit 77
}

for tool in sway grim swaymsg; do
    command -v "$tool" >/dev/null 2>&1 || skip "needs sway and grim (Debian: sway, grim)"
done

if [ "$(id -u)" = 0 ]; then
    user=kavri-wayland
    if ! id "$user" >/dev/null 2>&1; then
        useradd --system --no-create-home --shell /usr/sbin/nologin "$user" >/dev/null 2>&1 \
            || skip "cannot create the user $user for sway"
    fi
    command -v runuser >/dev/null 2>&1 || skip "needs runuser to leave root"
    exec runuser -u "$user" -- "$0" "$@"
fi

run="$(mktemp -d "${TMPDIR:-/tmp}/kavri-wayland.XXXXXX")" || skip "no temporary directory"
chmod 700 "$run"
export XDG_RUNTIME_DIR="$run" HOME="$run"
printf 'output HEADLESS-1 resolution 1280x1024\n' >"$run/sway.conf"
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway --config "$run/sway.conf" >"$run/sway.log" 2>&1 &
compositor=$!

tries=0
while [ ! -S "$run/wayland-1" ] || [ -z "$(ls "$run" | grep '^sway-ipc')" ]; do
    if ! kill -0 "$compositor" 2>/dev/null || [ "$tries" -ge 100 ]; then
        echo "sway did not start:" >&2
        cat "$run/sway.log" >&2
        kill "$compositor" 2>/dev/null
        rm -rf "$run"
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done
export WAYLAND_DISPLAY=wayland-1 QT_QPA_PLATFORM=wayland
KAVRI_SWAY_SOCKET="$run/$(ls "$run" | grep '^sway-ipc' | head -n 1)"
export KAVRI_SWAY_SOCKET
unset DISPLAY

"$@"
status=$?

kill "$compositor" 2>/dev/null
wait "$compositor" 2>/dev/null
rm -rf "$run"
exit "$status"
