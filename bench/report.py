#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
"""Prints one table from the benchmark outputs of scripts/bench.

Arguments: Google Benchmark JSON files (run with repetitions, every
repetition in the file) and the JSON files of the benchmarks that run in a
page (kavri_bench_page, kavri_bench_startup: lists of values per figure).
Options: --title TEXT prints a heading above the table; --qt 5 or 6 names
the flavour the figures come from, for the goals that hold for one only.

Every figure is the median over its repetitions; "cv" is their coefficient
of variation. A ratio compares a figure with its baseline measured in the
same run; "ratio range" is the lowest and highest ratio of single
repetitions taken pairwise, so a reader can tell a difference from noise.
A goal is met when the median ratio is on its side of the bound. Exits 1
when a figure is missing or a benchmark reported errors.

To add a figure: append a row in one of the section functions, or a section
function to SECTIONS.
"""

import json
import statistics
import sys

SIZES = {"100": "100 B", "10240": "10 KB", "1048576": "1 MB"}
CORPUS = ("canada", "citm_catalog", "twitter")
UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

# The Qt major version the figures come from (--qt): some goals hold for one only.
QT = None
rows = []
missing = []
errors = []


class Figure:
    """Values of one figure, one per repetition, in the figure's unit."""

    def __init__(self, values, unit, higher_is_better=False, extra=None):
        self.values = values
        self.unit = unit
        self.higher_is_better = higher_is_better
        self.extra = extra or {}

    @property
    def median(self):
        return statistics.median(self.values)

    @property
    def cv(self):
        v = self.values
        return statistics.stdev(v) / statistics.mean(v) if len(v) > 1 and statistics.mean(v) else None


def load(paths):
    figures = {}
    for path in paths:
        with open(path) as f:
            doc = json.load(f)
        if "benchmarks" in doc:
            runs = {}
            for b in doc["benchmarks"]:
                if b.get("error_occurred"):
                    errors.append(f"{b['run_name']}: {b.get('error_message', 'error')}")
                    continue
                if b.get("run_type") == "aggregate":
                    continue
                runs.setdefault(b["run_name"], []).append(b)
            for name, bs in runs.items():
                unit = bs[0]["time_unit"]
                figures[name] = Figure([b["real_time"] for b in bs], unit, extra={
                    "allocs": statistics.median(b["allocs"] for b in bs) if "allocs" in bs[0] else None,
                    "bytes": bs[0].get("bytes")})
        else:
            errors.extend(doc.get("errors", []))
            for f in doc.get("figures", []):
                if f["values"]:
                    figures[f["name"]] = Figure(f["values"], f["unit"], f.get("higherIsBetter", False), f)
    return figures


def fmt(value, unit):
    if value is None:
        return "-"
    if unit == "push/s":
        return f"{value:,.0f} push/s"
    if unit == "MB/s":
        return f"{value:,.0f} MB/s"
    return f"{value:,.1f} {unit}" if value < 1000 else f"{value:,.0f} {unit}"


def pct(cv):
    return "-" if cv is None else f"{100 * cv:.0f}%"


def row(figure, median="-", cv="-", baseline="-", ratio="-", spread="-", allocs="-", goal="-", met="-"):
    rows.append((figure, median, cv, baseline, ratio, spread, allocs, goal, met))


def need(figures, name, label):
    f = figures.get(name)
    if f is None:
        missing.append(name)
        row(label, "missing", met="NO")
    return f


def compare(figures, label, name, base_name, base_label="", goal=None, throughput=False, difference=False):
    """One row: a figure against its baseline.

    goal: ("<=", bound) or (">=", bound) on the ratio (or on the difference
    when `difference`); `throughput` turns the times of a figure that counts
    its "bytes" into MB/s, and the ratio into one of throughputs.
    """
    f = need(figures, name, label)
    b = need(figures, base_name, label + " (baseline)") if base_name else None
    if not f or (base_name and not b):
        return

    def shown(figure):
        if throughput:
            return [figure.extra["bytes"] / (v * UNITS[figure.unit]) / 1e6 for v in figure.values]
        return figure.values

    unit = "MB/s" if throughput else f.unit
    fv = shown(f)
    median = statistics.median(fv)
    allocs = f.extra.get("allocs")
    cells = dict(median=fmt(median, unit), cv=pct(f.cv), allocs="-" if allocs is None else f"{allocs:.0f}")
    if b:
        bv = shown(b)
        bmedian = statistics.median(bv)
        cells["baseline"] = fmt(bmedian, unit) + base_label
        pairs = list(zip(fv, bv))
        if difference:
            value = median - bmedian
            each = [x - y for x, y in pairs]
            cells["ratio"] = f"{value:+.1f} {unit}"
            cells["spread"] = f"{min(each):+.1f}..{max(each):+.1f}"
        elif bmedian == 0:
            # Nothing to compare with (a peak that did not rise at all).
            row(label, **cells)
            return
        else:
            value = median / bmedian
            each = [x / y for x, y in pairs if y]
            cells["ratio"] = f"{value:.3f}x"
            cells["spread"] = f"{min(each):.2f}..{max(each):.2f}"
        if goal:
            side, bound = goal
            cells["goal"] = f"{side} {bound:+g} {unit}" if difference else f"{side} {bound}x"
            cells["met"] = "yes" if (value <= bound if side == "<=" else value >= bound) else "NO"
    row(label, **cells)


def in_process(figures):
    for name, label, goal in (("msgToQt", "msgToQt", ("<=", 1.5)), ("send", "send", None),
                              ("parse", "  toUtf8 + json::parse alone", None)):
        for size, size_label in SIZES.items():
            compare(figures, f"{label} {size_label}", f"{name}/{size}", f"baseline/{size}", goal=goal)
    compare(figures, "delete 10,000 registered modules", "deleteModules/1", "deleteModules/0", " unregistered",
            goal=("<=", 20))


def commands(figures):
    for case, label in (("search/{}/name", "command, by name"), ("search/{}/order", "command, in order")):
        for limit in ("1", "100"):
            compare(figures, f"{label}, {limit} results", case.format("command") + f"/{limit}",
                    case.format("byhand") + f"/{limit}", " by hand")
    for count in ("10", "1000"):
        compare(figures, f"command, {count} structs in", f"store/command/{count}", f"store/byhand/{count}", " by hand")


def json_text(figures):
    for corpus in CORPUS:
        compare(figures, f"reader {corpus}", f"read/kavri/{corpus}", f"read/floor/{corpus}", " tree copy",
                goal=(">=", 0.6), throughput=True)
        for kind, label in (("nlohmann", "json::parse"), ("rapidjson", "RapidJSON parse"),
                            ("simdjson", "simdjson DOM parse")):
            compare(figures, f"  {label} {corpus}", f"read/{kind}/{corpus}", f"read/floor/{corpus}",
                    " tree copy", throughput=True)
        compare(figures, f"writer {corpus}", f"write/kavri/{corpus}", f"write/rapidjson/{corpus}", " RapidJSON",
                goal=(">=", 1.0), throughput=True)
        compare(figures, f"  dump {corpus}", f"write/nlohmann/{corpus}", f"write/rapidjson/{corpus}",
                " RapidJSON", throughput=True)


def window(figures):
    def timed(name, label, goal_ns=None):
        f = need(figures, name, label)
        if not f:
            return
        t = f.median * UNITS[f.unit] / UNITS["ns"]
        allocs = f.extra.get("allocs")
        goal, ok = ["0 allocs"], allocs == 0
        if goal_ns:
            goal.insert(0, f"< {goal_ns} ns")
            ok = ok and t < goal_ns
        row(label, fmt(t, "ns"), pct(f.cv), allocs="-" if allocs is None else f"{allocs:g}",
            goal=", ".join(goal), met="yes" if ok else "NO")

    for n in (1, 8, 32):
        timed(f"checkTitleBar/{n}", f"checkTitleBar, {n} regions", 50 if n == 8 else None)
    for n in (1, 8, 32):
        timed(f"regionPass/{n}", f"  region pass alone, {n} regions")
    timed("hitTest/border", "hit test, border point", 200)
    timed("hitTest/titlebar", "hit test, title-bar point (8 regions)", 200)
    f = figures.get("mapFromGlobal")
    if f:
        row("  QWidget::mapFromGlobal alone", fmt(f.median * UNITS[f.unit] / UNITS["ns"], "ns"), pct(f.cv))


def end_to_end(figures):
    for size, size_label in SIZES.items():
        compare(figures, f"round trip {size_label}", f"roundtrip/bridge/{size}", f"roundtrip/raw/{size}", " raw",
                goal=("<=", 1.03))
    # The swapped form against a raw slot given a plain text of the same
    # length, which keeps Qt 6's parser on its fast path; the envelope as it
    # is, given to the same raw slot, shows what the escapes cost.
    for size, size_label in SIZES.items():
        compare(figures, f"round trip swapped {size_label}", f"roundtrip/swapped/{size}", f"roundtrip/plain/{size}",
                " plain raw", goal=("<=", 1.05) if QT == 6 and size != "100" else None)
    for size, size_label in SIZES.items():
        compare(figures, f"host time per request swapped {size_label}", f"requesthost/swapped/{size}",
                f"requesthost/plain/{size}", " plain raw", goal=("<=", 1.1) if QT == 6 and size != "100" else None)
    for size, size_label in SIZES.items():
        compare(figures, f"  raw slot, envelope text {size_label}", f"requesthost/raw/{size}",
                f"requesthost/plain/{size}", " plain raw")
    # The origin check against itself switched off: no difference beyond the
    # spread of the single repetitions.
    compare(figures, "  round trip 100 B, origin check on", "origin/on/100", "origin/off/100", " off")
    for size, size_label in SIZES.items():
        if int(size) <= 10 * 1024:
            compare(figures, f"deferred round trip {size_label}", f"deferred/deferred/{size}",
                    f"deferred/plain/{size}", " plain", goal=("<=", 1.15))
            compare(figures, f"  answered from a worker {size_label}", f"deferred/worker/{size}",
                    f"deferred/plain/{size}", " plain", goal=("<=", 1.15))
    f = need(figures, "menugap/max", "largest frame gap, context menu open")
    if f:
        worst = max(f.values)
        row("largest frame gap, context menu open", fmt(f.median, "ms"), pct(f.cv),
            spread=f"worst {fmt(worst, 'ms')}", goal="<= 50 ms", met="yes" if worst <= 50 else "NO")
    for size, size_label in SIZES.items():
        f = figures.get(f"push/bridge/{size}")
        bad = f.extra.get("lost", 0) + f.extra.get("outOfOrder", 0) if f else 0
        if bad:
            errors.append(f"push/bridge/{size}: {bad} pushes lost or out of order")
        compare(figures, f"pushes {size_label} (lost/reordered: {bad})", f"push/bridge/{size}",
                f"push/raw/{size}", " raw", goal=(">=", 0.97))
    for size, size_label in SIZES.items():
        compare(figures, f"in flight, per call {size_label}", f"inflight/bridge/{size}", f"inflight/raw/{size}",
                " raw")
    for kind, label in (("requesthost", "request"), ("pushhost", "push")):
        for size, size_label in SIZES.items():
            compare(figures, f"host time per {label} {size_label}", f"{kind}/bridge/{size}", f"{kind}/raw/{size}",
                    " raw", goal=("<=", 1.2 if size == "1048576" else 1.1))


def startup(figures):
    compare(figures, "start-up to channel connected", "startup/kavri", "startup/bare", " bare", goal=("<=", 1.05))
    compare(figures, "resident memory, one view", "rss/kavri", "rss/bare", " bare", goal=("<=", 2.0),
            difference=True)
    # The page in the accessibility tree, as under a screen reader, against
    # it left out. No goal: it is the price of being readable.
    compare(figures, "start-up, page accessible", "a11y/startup/on", "a11y/startup/off", " off")
    compare(figures, "round trip, page accessible", "a11y/roundtrip/on", "a11y/roundtrip/off", " off")
    compare(figures, "resident memory, page accessible", "a11y/rss/on", "a11y/rss/off", " off", difference=True)


def large_data(figures):
    # A 20 MB file from the page: each road against the whole file as base64
    # in one raw slot call. No goal: the fastest road is the one kavri.js takes.
    for road, label in (("message", "one bridge request"), ("parts", "4 MB parts"), ("blob", "blob URL")):
        compare(figures, f"upload 20 MB, {label}", f"upload/{road}/time", "upload/channel/time", " raw slot")
        compare(figures, f"  host time, {label}", f"upload/{road}/host", "upload/channel/host", " raw slot")
        compare(figures, f"  host peak, {label}", f"upload/{road}/hostpeak", "upload/channel/hostpeak", " raw slot",
                difference=True)
        compare(figures, f"  renderer peak, {label}", f"upload/{road}/rendererpeak", "upload/channel/rendererpeak",
                " raw slot", difference=True)


def large_answers(figures):
    # Replies, pushes and deferred answers read from the bulk scheme against
    # a raw signal of the host's own carrying the same text; the first
    # transfer of the run beside the warm ones (bench/bulkrounds.py measures
    # each in a fresh process).
    for size, label in (("1048576", "1 MB"), ("10485760", "10 MB"), ("52428800", "50 MB")):
        for kind in ("answer", "push", "deferred"):
            compare(figures, f"{kind} {label}, bulk scheme", f"{kind}/bulk/{size}/time", f"raw/{size}/time",
                    " raw signal")
            compare(figures, f"  host time, {kind} {label}", f"{kind}/bulk/{size}/host", f"raw/{size}/host",
                    " raw signal", goal=("<=", 0.3))
            compare(figures, f"  host peak, {kind} {label}", f"{kind}/bulk/{size}/hostpeak", f"raw/{size}/hostpeak",
                    " raw signal", goal=("<=", 0.4))
        compare(figures, f"  host time, push {label} on the channel", f"push/channel/{size}/host", f"raw/{size}/host",
                " raw signal", goal=("<=", 1.2) if size == "1048576" else None)
    # Around the threshold: the bulk form against the channel for the same text.
    for size, label in (("65536", "64 KB"), ("131072", "128 KB"), ("262144", "256 KB"), ("524288", "512 KB")):
        for kind in ("answer", "push"):
            compare(figures, f"{kind} {label}, bulk scheme", f"{kind}/bulk/{size}/time", f"{kind}/channel/{size}/time",
                    " channel")
            compare(figures, f"  host time, {kind} {label}", f"{kind}/bulk/{size}/host", f"{kind}/channel/{size}/host",
                    " channel")


def requests(figures):
    # Requests as kavri.js sends them against a raw slot given the same text.
    for size, size_label in (("100", "100 B"), ("10240", "10 KB")):
        goal = ("<=", 1.1) if QT == 6 else None
        compare(figures, f"kavri.request {size_label}", f"client/kavri/{size}", f"client/raw/{size}", " raw",
                goal=goal)
        compare(figures, f"  host time, kavri.request {size_label}", f"clienthost/kavri/{size}",
                f"clienthost/raw/{size}", " raw", goal=goal)
        # The measurement behind the form kavri.js picks per flavour.
        compare(figures, f"  host time, swapped form {size_label}", f"clienthost/before/{size}",
                f"clienthost/plain/{size}", " msgToQt")
        # The wire form kavri.js used before batches, sent by hand.
        compare(figures, f"  kavri.request against the old form by hand {size_label}", f"client/kavri/{size}",
                f"client/before/{size}", " old form")
    compare(figures, "1,000 requests issued in one turn", "turn/kavri/1000", "turn/raw/1000", " raw",
            goal=("<=", 0.333))
    # A large request with a tiny reply, warm and as the first transfer of a process.
    for size, size_label, bound in (("1048576", "1 MB", 0.35), ("10485760", "10 MB", 0.25)):
        for kind, label in (("large", "warm"), ("fresh", "fresh process")):
            compare(figures, f"large request {size_label}, {label}", f"{kind}/kavri/{size}", f"{kind}/raw/{size}",
                    " raw slot", goal=("<=", bound))
            compare(figures, f"  host time, {label}", f"{kind}host/kavri/{size}", f"{kind}host/raw/{size}",
                    " raw slot")
    # The blob road against the channel around the threshold.
    for size in ("65536", "262144", "1048576", "2097152", "4194304", "8388608"):
        label = f"{int(size) // 1024} KB"
        compare(figures, f"  request by blob {label}", f"road/blob/{size}", f"road/channel/{size}", " channel")
        compare(figures, f"  host time by blob {label}", f"roadhost/blob/{size}", f"roadhost/channel/{size}",
                " channel")
    # Another engine as a yardstick, where bench/ could build its peer.
    if "echo/webkit/1048576" in figures:
        compare(figures, "1 MB echo against WebKitGTK", "echo/kavri/1048576", "echo/webkit/1048576", " WebKitGTK",
                goal=("<=", 1.0))
    else:
        row("1 MB echo against WebKitGTK", "skipped: no WebKitGTK peer")


SECTIONS = (in_process, commands, json_text, window, end_to_end, large_data, large_answers, startup, requests)


def main(argv):
    global QT
    title = None
    paths = []
    it = iter(argv)
    for a in it:
        if a == "--title":
            title = next(it)
        elif a == "--qt":
            QT = int(next(it))
        else:
            paths.append(a)
    figures = load(paths)
    for section in SECTIONS:
        section(figures)
    head = ("figure", "median", "cv", "baseline", "ratio", "ratio range", "allocs/call", "goal", "met")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]

    def line(cells):
        return "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"

    if title:
        print(f"### {title}\n")
    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))
    print()
    for e in errors:
        print(f"error: {e}", file=sys.stderr)
    for m in missing:
        print(f"no figure: {m}", file=sys.stderr)
    return 1 if errors or missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
