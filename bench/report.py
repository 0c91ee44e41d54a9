#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
"""Prints one table from the benchmark outputs of scripts/bench.

Arguments: Google Benchmark JSON files (run with repetitions; their median
and cv aggregates are used) and the JSON file of kavri_bench_page (medians
are taken here). Every figure is a median over the repetitions, "cv" its
coefficient of variation; the ratio is to the figure's baseline measured in
the same run. Exits 1 when a figure is missing or the page reported errors.
"""

import json
import statistics
import sys

SIZES = {"100": "100 B", "10240": "10 KB", "1048576": "1 MB"}
UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

rows = []
missing = []


def load(paths):
    gbench, page = {}, {}
    for path in paths:
        with open(path) as f:
            doc = json.load(f)
        if "benchmarks" in doc:
            cvs = {}
            for b in doc["benchmarks"]:
                kind = b.get("aggregate_name")
                if kind == "median" or (b.get("error_occurred") and b["run_name"] not in gbench):
                    gbench[b["run_name"]] = b
                elif kind == "cv":
                    cvs[b["run_name"]] = b["real_time"]
            for name, cv in cvs.items():
                if name in gbench:
                    gbench[name]["cv"] = cv
        else:
            page["errors"] = doc.get("errors", [])
            for f in doc.get("figures", []):
                page[f["name"]] = f
    return gbench, page


def seconds(b, unit):
    return b["real_time"] * UNITS[b["time_unit"]] / UNITS[unit]


def fmt(value, unit):
    if value is None:
        return "-"
    if unit == "push/s":
        return f"{value:,.0f} push/s"
    return f"{value:,.1f} {unit}" if value < 1000 else f"{value:,.0f} {unit}"


def pct(cv):
    return "-" if cv is None else f"{100 * cv:.0f}%"


def verdict(ok):
    return "-" if ok is None else ("yes" if ok else "NO")


def row(figure, median, cv="-", baseline="-", ratio="-", allocs="-", goal="-", met="-"):
    rows.append((figure, median, cv, baseline, ratio, allocs, goal, met))


def usable(gbench, name, label):
    b = gbench.get(name)
    if b is None or b.get("error_occurred"):
        missing.append(name)
        row(label, "error: " + b.get("error_message", "") if b else "missing", met="NO")
        return None
    return b


def in_process(gbench):
    for name, label, goal in (("msgToQt", "msgToQt", 1.5), ("send", "send", None),
                              ("parse", "  toUtf8 + json::parse alone", None)):
        for size, size_label in SIZES.items():
            b = usable(gbench, f"{name}/{size}", f"{label} {size_label}")
            base = gbench.get(f"baseline/{size}")
            if not b:
                continue
            t = seconds(b, "us")
            bt = seconds(base, "us") if base and not base.get("error_occurred") else None
            ratio = t / bt if bt else None
            row(f"{label} {size_label}", fmt(t, "us"), pct(b.get("cv")), fmt(bt, "us"),
                f"{ratio:.2f}x" if ratio else "-", f"{b.get('allocs', 0):.0f}",
                f"<= {goal}x" if goal else "-", verdict(ratio <= goal if goal and ratio else None))

    def timed(name, label, goal_ns=None, zero_allocs=False):
        b = usable(gbench, name, label)
        if not b:
            return
        t = seconds(b, "ns")
        allocs = b.get("allocs")
        ok, goal = None, []
        if goal_ns:
            goal.append(f"< {goal_ns} ns")
            ok = t < goal_ns
        if zero_allocs:
            goal.append("0 allocs")
            ok = (ok is not False) and allocs == 0
        row(label, fmt(t, "ns"), pct(b.get("cv")), allocs="-" if allocs is None else f"{allocs:g}",
            goal=", ".join(goal) or "-", met=verdict(ok))

    for n in (1, 8, 32):
        timed(f"checkTitleBar/{n}", f"checkTitleBar, {n} regions", 50 if n == 8 else None, True)
    timed("mapFromGlobal", "  QWidget::mapFromGlobal alone")
    for n in (1, 8, 32):
        timed(f"regionPass/{n}", f"  region pass alone, {n} regions")
    timed("hitTest/border", "hit test, border point", 200, True)
    timed("hitTest/titlebar", "hit test, title-bar point (8 regions)", 200, True)


def end_to_end(page):
    def figure(name):
        f = page.get(name)
        if not f or not f["values"]:
            missing.append(name)
            return None, None, f or {}
        v = f["values"]
        cv = statistics.stdev(v) / statistics.mean(v) if len(v) > 1 else None
        return statistics.median(v), cv, f

    for kind, label, goal in (("roundtrip", "round trip", 1.03), ("inflight", "in flight, per call", None)):
        for size, size_label in SIZES.items():
            b, cv, bf = figure(f"{kind}/bridge/{size}")
            r, _, _ = figure(f"{kind}/raw/{size}")
            ratio = b / r if b and r else None
            g = goal if goal and size != "1048576" else None
            extra = f" ({bf['inFlight']} at once)" if "inFlight" in bf else ""
            row(f"{label} {size_label}{extra}", fmt(b, "us"), pct(cv), fmt(r, "us") + " raw",
                f"{ratio:.3f}x" if ratio else "-", goal=f"<= {g}x" if g else "-",
                met=verdict(ratio <= g if g and ratio else None))
    for size, size_label in SIZES.items():
        b, cv, bf = figure(f"push/bridge/{size}")
        r, _, rf = figure(f"push/raw/{size}")
        ratio = b / r if b and r else None
        bad = bf.get("lost", 0) + bf.get("outOfOrder", 0)
        raw_bad = rf.get("lost", 0) + rf.get("outOfOrder", 0)
        row(f"pushes {size_label} (lost/reordered: {bad}, raw {raw_bad})", fmt(b, "push/s"), pct(cv),
            fmt(r, "push/s") + " raw", f"{ratio:.3f}x" if ratio else "-",
            goal=">= 0.95x, none lost", met=verdict(ratio is not None and ratio >= 0.95 and bad == 0))
    for size, size_label in SIZES.items():
        b, cv, _ = figure(f"pushhost/bridge/{size}")
        r, _, _ = figure(f"pushhost/raw/{size}")
        row(f"  host time per push {size_label}", fmt(b, "us"), pct(cv), fmt(r, "us") + " raw",
            f"{b / r:.3f}x" if b and r else "-")


def main(paths):
    gbench, page = load(paths)
    in_process(gbench)
    end_to_end(page)
    head = ("figure", "median", "cv", "baseline", "ratio", "allocs/call", "goal", "met")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]

    def line(cells):
        return "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"

    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))
    for e in page.get("errors", []):
        print(f"page error: {e}", file=sys.stderr)
    for m in missing:
        print(f"no figure: {m}", file=sys.stderr)
    return 1 if page.get("errors") or missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
