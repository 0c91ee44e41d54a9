#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
"""A frameless Kavri window on sway (under with-sway.sh), driven by a
virtual pointer as a user's hand would: the page's title bar moves the window
by the pointer's whole way, a border resizes it, and the page's buttons ask
the window module, which must tell the page the state the compositor shows
(sway's tree). Arguments: the host (kavri_waylandhost) and the pointer
(kavri-virtual-pointer)."""
import json
import os
import queue
import subprocess
import sys
import threading
import time

HOST, POINTER = sys.argv[1], sys.argv[2]
OUTPUT = (1280, 1024)
failures = []


def check(condition, what):
    print(("PASS " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(predicate, seconds=15.0):
    end = time.monotonic() + seconds
    while True:
        value = predicate()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.1)


def sway(*command):
    return subprocess.run(["swaymsg", "-s", os.environ["KAVRI_SWAY_SOCKET"]] + list(command),
                          capture_output=True, text=True).stdout


def find_window(node=None):
    """The host's window in sway's tree, or None."""
    if node is None:
        tree = sway("-t", "get_tree")
        node = json.loads(tree) if tree else {}
    if node.get("app_id") == "kavri_waylandhost":
        return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = find_window(child)
        if found:
            return found
    return None


def rect():
    window = find_window()
    if not window:
        return None
    r = window["rect"]
    return r["x"], r["y"], r["width"], r["height"]


def near(a, b, slack=2):
    return all(abs(x - y) <= slack for x, y in zip(a, b))


class Pointer:
    def __init__(self):
        self.process = subprocess.Popen([POINTER, str(OUTPUT[0]), str(OUTPUT[1])], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if answer != "ok":
            raise RuntimeError("virtual pointer: %r for %r" % (answer, line))
        time.sleep(0.03)

    def move(self, x, y):
        self.send("move %d %d" % (x, y))

    def hover(self, x, y):
        """To (x, y) through a neighbour, and time for the page to report its title bar from there."""
        self.move(x + 3, y)
        self.move(x, y)
        time.sleep(0.5)

    def drag(self, x, y, step, steps, host, pause=0.0):
        self.hover(x, y)
        host.seen.clear()
        self.send("down")
        # The compositor moves from where the pointer is when the window asks,
        # which it does as it gets the press: a hand does not move quicker.
        host.seen.wait(5)
        time.sleep(0.1)
        for i in range(1, steps + 1):
            self.move(x + step[0] * i, y + step[1] * i)
            time.sleep(pause)
        self.send("up")

    def click(self, x, y, times=1):
        self.hover(x, y)
        for _ in range(times):
            self.send("down")
            self.send("up")


class Host:
    def __init__(self):
        self.process = subprocess.Popen([HOST], stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.told = None
        self.history = []
        self.seen = threading.Event()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stdout:
            if line == "pressed\n":
                self.seen.set()
            self.lines.put(line.rstrip("\n"))

    def drain(self):
        while not self.lines.empty():
            line = self.lines.get()
            if line.startswith("title told "):
                self.told = json.loads(line[len("title told "):])
                self.history.append(self.told)

    def state(self):
        self.drain()
        return self.told

    def settled_state(self):
        """What the page was told, once nothing new came for a second."""
        last, since = None, time.monotonic()
        end = since + 10
        while time.monotonic() < end:
            now = json.dumps(self.state(), sort_keys=True)
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since > 1.0:
                break
            time.sleep(0.1)
        return self.told


# The window floats, as a frameless window is meant to, without sway's borders.
sway("default_floating_border none")
sway("default_border none")
sway('for_window [app_id="kavri_waylandhost"] floating enable')

pointer = Pointer()
host = Host()
try:
    check(wait_for(rect) is not None and wait_for(lambda: host.state() is not None, 30) is not None,
          "the window is on the compositor and the page was told its state")
    x, y, w, h = wait_for(lambda: rect() if rect() and rect()[2:] == (800, 600) else None) or rect()
    check((w, h) == (800, 600), "the window floats at its own size (%dx%d)" % (w, h))
    start_downs = host.state()["downs"]

    # The title bar, in ten quick steps: the first is no less part of the way.
    pointer.drag(x + 200, y + 20, (20, 6), 10, host)
    moved = wait_for(lambda: near(rect()[:2], (x + 200, y + 60)) and rect())
    r = rect()
    check(bool(moved), "a drag of (200, 60) on the title bar moves the window from (%d, %d) to (%d, %d)"
          % (x, y, r[0], r[1]))
    x, y, w, h = r

    # The bottom border, by 100 pixels over half a second: with 30 ms steps
    # the window has ended one or two steps short at times here (sway shows
    # the size the client last drew).
    pointer.drag(x + 400, y + 598, (0, 20), 5, host, pause=0.1)
    resized = wait_for(lambda: near(rect(), (x, y, 800, 700)) and rect())
    r = rect()
    check(bool(resized), "a drag of 100 on the bottom border resizes the window to %dx%d at (%d, %d)"
          % (r[2], r[3], r[0], r[1]))
    x, y, w, h = r
    check(host.settled_state()["downs"] == start_downs, "the page saw no press of the drags")

    # A double-click on the title bar asks to maximise (which sway refuses to
    # a floating window), and moves nothing.
    host.settled_state()
    asked = len(host.history)
    pointer.click(x + 300, y + 20, times=2)
    told = host.settled_state()
    r = rect()
    check(any(state["maximized"] for state in host.history[asked:]),
          "a double-click on the title bar asks to maximise")
    check(told["maximized"] == ((r[2], r[3]) == OUTPUT) and r[:2] == (x, y),
          "after it the page is told maximized=%s; the compositor shows %dx%d at (%d, %d)"
          % (told["maximized"], r[2], r[3], r[0], r[1]))
    if told["maximized"]:
        pointer.click(x + 300, y + 20, times=2)
        host.settled_state()
    x, y, w, h = rect()

    # The page's buttons, at the title bar's right end of an 800-pixel page.
    pointer.click(x + 710, y + 20)
    told = host.settled_state()
    r = rect()
    shown = (r[2], r[3]) == OUTPUT
    check(told["maximized"] == shown, "after Maximise the page is told maximized=%s; the compositor shows %dx%d"
          % (told["maximized"], r[2], r[3]))
    check(told["downs"] == start_downs + 1, "the Maximise button is the page's")
    if told["maximized"]:
        pointer.click(r[0] + r[2] - 90, r[1] + 20)
        host.settled_state()
    x, y, w, h = rect()

    pointer.click(x + 650, y + 20)
    told = host.settled_state()
    window = find_window()
    hidden = not window.get("visible", True)
    check(told["minimized"] == hidden, "after Minimise the page is told minimized=%s; the compositor shows it %s"
          % (told["minimized"], "hidden" if hidden else "visible"))

    pointer.click(x + 770, y + 20)
    check(wait_for(lambda: host.process.poll() is not None), "Close ends the host")
    check(host.process.returncode == 0, "the host ends well (%s)" % host.process.returncode)
    check(wait_for(lambda: find_window() is None), "the compositor shows no window after Close")
finally:
    if host.process.poll() is None:
        host.process.kill()
    host.process.wait()
    pointer.process.stdin.close()
    pointer.process.wait()
if failures:
    sys.exit(1)
