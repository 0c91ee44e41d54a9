#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
"""Reads Kavri windows as a screen reader does, over a real AT-SPI bus.

Run on a display with a window manager, inside dbus-run-session. The host
(a11yhost) shows the test page, or the fallback over a page that failed to
load; keys come from xdotool, as a keyboard-only user's would.
"""
import os
import subprocess
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    print("tst_atspi skipped: needs pyatspi (Debian: python3-pyatspi)")
    sys.exit(77)

HOST = sys.argv[1]
# With --template BINARY: the template application walked by the keyboard alone.
TEMPLATE = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--template" else None
failures = []


shown = []  # the application whose tree a failure prints


def check(condition, what):
    print(("PASS " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)
        if shown and shown[-1] is not None:
            for _, role, name in nodes(shown[-1]):
                print("    %s %r" % (role, name))


# Sources of the events a screen reader hears: a popup menu is no child of
# its application, it is known by what it announces.
heard = []


def hear(event):
    heard.append(event.source)


def wait_for(predicate, seconds=30.0):
    end = time.monotonic() + seconds
    while True:
        while GLib.MainContext.default().iteration(False):
            pass
        try:
            value = predicate()
        except Exception:  # a node may go while it is read
            value = None
        if value or time.monotonic() > end:
            return value
        time.sleep(0.2)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def nodes(root, depth=0):
    """Every (node, role name, name) under root, depth first."""
    if root is None or depth > 60:
        return
    yield root, root.getRoleName(), root.name
    for child in root:
        yield from nodes(child, depth + 1)


def find(app, role, name=None):
    for node, node_role, node_name in nodes(app):
        if node_role == role and (name is None or node_name == name):
            return node
    return None


def focused(app):
    for node, _, _ in nodes(app):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def heard_menu():
    for source in reversed(heard):
        node = source
        while node is not None:
            if node.getRoleName() in ("popup menu", "menu"):
                return node
            node = node.parent
    return None


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)


def start(mode, switch=None, binary=None):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    env.pop("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", None)  # the library's default is under test
    if switch is not None:
        env["QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"] = switch
    host = subprocess.Popen([binary or HOST] + ([mode] if mode else []), env=env,
                            stdout=subprocess.DEVNULL if binary else subprocess.PIPE, text=True)
    app = wait_for(lambda: application(host.pid))
    shown.append(app)
    return host, app


def page():
    host, app = start("page")
    check(app is not None, "page: the application is on the bus")
    if app is None:
        host.kill()
        return
    # The content is there without the user setting anything.
    check(wait_for(lambda: find(app, "push button", "Save")) is not None, "page: the page's button Save is in the tree")
    check(find(app, "heading", "Orders") is not None, "page: the heading")
    check(find(app, "text", "Customer name") is not None, "page: the input, by its label")
    # Qt 6 adds a window of its web engine's, "Offscreen", beside it.
    check(wait_for(lambda: any(window.name == "Accessible page" for window in app)) is True,
          "page: the window is named by the page's <title>")

    # Keyboard only: Tab to Actions (name field, Save, Actions), then Shift+F10
    # with the pointer far away.
    actions = find(app, "push button", "Actions")
    subprocess.run(["xdotool", "mousemove", "5", "5"], check=True)
    key("Tab", "Tab", "Tab")
    check(wait_for(lambda: actions.getState().contains(pyatspi.STATE_FOCUSED), 10) is True,
          "page: Tab reaches Actions")
    key("shift+F10")
    time.sleep(0.5)
    key("Down")
    menu = wait_for(heard_menu, 10)
    check(menu is not None, "page: the menu opened from the keyboard is in the tree")
    if menu is not None:
        items = [node.name for node, role, _ in nodes(menu) if role in ("menu item", "check menu item")]
        check(items == ["Open", "Delete"], "page: the menu's items, %s" % items)
        box = menu.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        button = actions.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        near = abs(box.x - button.x) <= 24 and abs(box.y - (button.y + button.height)) <= 24
        check(near, "page: the menu opens under the focused button (menu at %d,%d, button %d,%d %dx%d)"
              % (box.x, box.y, button.x, button.y, button.width, button.height))
        key("Escape")
    host.kill()
    host.wait()


def switched_off():
    # The user's explicit "0" turns the page's content off.
    host, app = start("page", "0")
    document = wait_for(lambda: find(app, "document web"))
    check(document is not None, "off: the document is there")
    time.sleep(2)
    check(find(app, "push button", "Save") is None, "off: QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY=0 leaves it empty")
    host.kill()
    host.wait()


def parent_of(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[1])
    except (OSError, ValueError, IndexError):
        return 0


def renderers(pid):
    """The renderers of the host's web engine: what its zygotes forked (their
    command lines stay the zygote's)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                # Chromium rewrites its command line as one string.
                args = cmdline.read()
        except OSError:
            continue
        if b"--type=renderer" in args or b"--type=zygote" in args:
            zygote = parent_of(int(entry))
            if parent_of(zygote) == pid or (b"--type=renderer" in args and zygote == pid):
                found.append(int(entry))
    return found


def crash_and_back():
    # The renderer dies and nothing reloads it: the fallback takes the focus
    # from the page, and gives it back when Reload brought the page back.
    host, app = start("crash")
    check(wait_for(lambda: find(app, "push button", "Save")) is not None, "crash: the page is there")
    key("Tab")
    killed = wait_for(lambda: renderers(host.pid), 10) or []
    for pid in killed:
        os.kill(pid, 9)
    check(bool(killed), "crash: the renderer was found and killed")
    alert = wait_for(lambda: find(app, "alert", "The page stopped working"))
    check(alert is not None, "crash: the alert says the page stopped working")
    reload = find(app, "push button", "Reload")
    check(wait_for(lambda: reload is not None and reload.getState().contains(pyatspi.STATE_FOCUSED), 10) is True,
          "crash: focus is on Reload")
    key("Return")
    check(wait_for(lambda: find(app, "push button", "Save")) is not None and find(app, "alert") is None,
          "crash: Return on Reload brings the page back in place of the alert")
    key("Tab")
    name = find(app, "text", "Customer name")
    check(wait_for(lambda: name is not None and name.getState().contains(pyatspi.STATE_FOCUSED), 10) is True,
          "crash: the focus is back in the page, where Tab reaches its first field")
    host.kill()
    host.wait()


def fallback():
    host, app = start("fallback")
    check(app is not None, "fallback: the application is on the bus")
    if app is None:
        host.kill()
        return
    alert = wait_for(lambda: find(app, "alert", "The page could not be loaded"))
    check(alert is not None, "fallback: an alert named by its heading")
    if alert is not None:
        check("127.0.0.1:9" in alert.description, "fallback: its description says which page")
        check(find(alert, "push button", "Reload") is not None, "fallback: Reload in it")
        check(find(alert, "push button", "Close") is not None, "fallback: Close in it")
    check(find(app, "document web") is None and find(app, "document frame") is None,
          "fallback: the covered document is not in the tree")
    reload = find(app, "push button", "Reload")
    check(wait_for(lambda: reload is not None and reload.getState().contains(pyatspi.STATE_FOCUSED), 10) is True,
          "fallback: focus is on Reload")
    key("Tab")
    close = find(app, "push button", "Close")
    check(wait_for(lambda: close is not None and close.getState().contains(pyatspi.STATE_FOCUSED), 10) is True,
          "fallback: Tab moves to Close")
    key("Tab")
    check(wait_for(lambda: reload.getState().contains(pyatspi.STATE_FOCUSED), 10) is True,
          "fallback: Tab stays in the fallback, back on Reload")
    key("Tab", "Return")
    try:
        host.wait(15)
        closed = True
    except subprocess.TimeoutExpired:
        closed = False
        host.kill()
    check(closed, "fallback: Return on Close closes the window")


def focused_control(app):
    for node, role, _ in nodes(app):
        if role in ("push button", "text", "entry") and node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def template_walk():
    # From start-up to close with the keyboard alone: every control named,
    # reached by Tab in the order it shows, and working by Return.
    host, app = start(None, binary=TEMPLATE)
    check(wait_for(lambda: find(app, "push button", "Greet")) is not None, "template: the page is in the tree")
    order = []
    for _ in range(5):
        before = focused_control(app)
        key("Tab")
        now = wait_for(lambda: (focused_control(app) is not None and focused_control(app) != before
                                and focused_control(app)), 10)
        order.append(now.name if now else None)
    check(order == ["Minimise", "Maximise", "Close", "Name", "Greet"], "template: the Tab order, %s" % order)
    key("Return")
    check(wait_for(lambda: any("Hello, world!" in (name or "") for _, _, name in nodes(app))) is True,
          "template: Return on Greet shows the greeting")
    key("shift+Tab", "shift+Tab", "shift+Tab")
    check(wait_for(lambda: (focused_control(app) or app).name == "Maximise", 10) is True,
          "template: Shift+Tab goes back to Maximise")
    key("Return")
    check(wait_for(lambda: find(app, "push button", "Restore") is not None) is True,
          "template: Return maximises, and the button is named Restore")
    key("Return")
    check(wait_for(lambda: find(app, "push button", "Maximise") is not None) is True,
          "template: Return again restores, and the button is named Maximise")
    key("Tab", "Return")
    try:
        host.wait(15)
        closed = True
    except subprocess.TimeoutExpired:
        closed = False
        host.kill()
    check(closed, "template: Tab to Close and Return closes the application")


pyatspi.Registry.registerEventListener(hear, "object:state-changed:focused", "focus:", "window")
if TEMPLATE:
    template_walk()
else:
    page()
    switched_off()
    crash_and_back()
    fallback()
if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
