#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# Runs a command under the openbox window manager on the current display,
# normally a virtual one that xvfb-run made for this test alone.
set -u

# The packaged configuration, not the user's own.
config=/etc/xdg/openbox/rc.xml
if [ -f "$config" ]; then
    configure="--config-file $config"
else
    configure=""
fi

marker="$(mktemp)"
rm -f "$marker"
# shellcheck disable=SC2086
openbox --sm-disable $configure --startup "touch $marker" >/dev/null 2>&1 &
wm=$!

tries=0
while [ ! -e "$marker" ]; do
    if ! kill -0 "$wm" 2>/dev/null || [ "$tries" -ge 150 ]; then
        echo "openbox did not start" >&2
        kill "$wm" 2>/dev/null
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done
rm -f "$marker"

"$@"
status=$?

kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
