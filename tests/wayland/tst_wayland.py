#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
"""A Kavri window as a Wayland client of sway (run under with-sway.sh): the
compositor shows the page (grim), and names the window after the page's
<title> (sway's tree)."""
import json
import os
import subprocess
import sys
import time

HOST = sys.argv[1]
failures = []


def check(condition, what):
    print(("PASS " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def wait_for(predicate, seconds=30.0):
    end = time.monotonic() + seconds
    while True:
        value = predicate()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.3)


def names(node):
    if node.get("name"):
        yield node["name"]
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from names(child)


def window_names():
    tree = subprocess.run(["swaymsg", "-s", os.environ["KAVRI_SWAY_SOCKET"], "-t", "get_tree"],
                          capture_output=True, text=True).stdout
    return list(names(json.loads(tree))) if tree else []


def screen_colours():
    """Colours on every third pixel of the output, as the user sees it."""
    ppm = subprocess.run(["grim", "-t", "ppm", "-"], capture_output=True).stdout
    parts = ppm.split(maxsplit=4)
    if len(parts) < 5 or parts[0] != b"P6":
        return 0
    width, height, pixels = int(parts[1]), int(parts[2]), parts[4]
    seen = set()
    for y in range(0, height, 3):
        row = y * width * 3
        for x in range(0, width, 3):
            at = row + x * 3
            seen.add(pixels[at:at + 3])
    return len(seen)


host = subprocess.Popen([HOST, "page"], stdout=subprocess.PIPE, text=True)
check(wait_for(lambda: "Accessible page" in window_names()) is True,
      "the compositor names the window after the page's <title>")
colours = wait_for(lambda: screen_colours() >= 16 and screen_colours())
check(bool(colours), "the compositor shows the page (%s colours)" % colours)
host.kill()
host.wait()
if failures:
    sys.exit(1)
