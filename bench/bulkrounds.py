#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
"""Large texts for the page against the raw signal's floor, each figure
both in a fresh process and after a warm-up.

Usage: bulkrounds.py BENCH_BINARY [--rounds N] [--out FILE]

Runs kavri_bench_bulk once per figure and round (--only): the first
transfer of a process is the fresh figure (no large transfer came before
it, so the allocator's state is a new process's), the ones after it the
warm figures. Rounds alternate the order of the figures. One more process
measures the sizes around the bulk threshold, channel against bulk, warm.
Prints medians and ratios to the raw signal of the same size measured in
the same run; never asserts a figure.
"""

import json
import statistics
import subprocess
import sys
import tempfile

LARGE = (1048576, 10485760, 52428800)
KINDS = ("raw", "answer/bulk", "push/bulk", "deferred/bulk", "push/channel")
KEYS = ("time", "host", "hostpeak")


def run(binary, only, repetitions):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        done = subprocess.run([binary, "--only", only, "--repetitions", str(repetitions), "--out", out.name,
                               "--timeout", "300"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=600)
        doc = json.load(open(out.name)) if done.returncode == 0 else None
    if doc is None or doc.get("errors"):
        raise SystemExit(f"{only}: failed\n{done.stderr[-2000:]}")
    return {f["name"]: f["values"] for f in doc["figures"]}


def name(kind, size):
    return f"raw/{size}" if kind == "raw" else f"{kind}/{size}"


def main(argv):
    binary = argv[1]
    rounds = 3
    out = None
    it = iter(argv[2:])
    for a in it:
        if a == "--rounds":
            rounds = int(next(it))
        elif a == "--out":
            out = next(it)
    fresh, warm = {}, {}
    figures = [(k, s) for s in LARGE for k in KINDS]
    for r in range(rounds):
        for kind, size in (figures if r % 2 == 0 else figures[::-1]):
            n = name(kind, size)
            got = run(binary, n if kind != "raw" else f"raw/channel/{size}", 2)
            for key in KEYS:
                fresh.setdefault((n, key), []).extend(got.get(f"{n}/first/{key}", []))
                warm.setdefault((n, key), []).extend(got.get(f"{n}/{key}", []))
        print(f"round {r + 1} of {rounds} done", file=sys.stderr)
    crossover = {}
    for r in range(2):
        for k, v in run(binary, "crossover", 3).items():
            crossover.setdefault(k, []).extend(v)

    med = statistics.median
    lines = []
    for label, values in (("fresh process", fresh), ("after a warm-up", warm)):
        lines.append(f"## {label}: median (ratio to the raw signal of the same size)")
        lines.append(f"{'figure':<26}" + "".join(f"{k:>22}" for k in KEYS))
        for size in LARGE:
            for kind in KINDS:
                n = name(kind, size)
                cells = []
                for key in KEYS:
                    v, b = values.get((n, key)), values.get((name("raw", size), key))
                    if not v:
                        cells.append(f"{'-':>22}")
                        continue
                    ratio = f" ({med(v) / med(b):.2f}x)" if kind != "raw" and b and med(b) > 0 else ""
                    cells.append(f"{med(v):>12.2f}{ratio:>10}")
                lines.append(f"{n:<26}" + "".join(cells))
    lines.append("## around the threshold, warm: bulk against the channel (page time, host time)")
    for size in (65536, 131072, 262144, 524288, 1048576):
        for kind in ("answer", "push"):
            c = [crossover.get(f"{kind}/channel/{size}/{k}") for k in ("time", "host")]
            b = [crossover.get(f"{kind}/bulk/{size}/{k}") for k in ("time", "host")]
            if all(c) and all(b):
                lines.append(f"{kind:<7}{size:>9} B  channel {med(c[0]):7.2f} ms {med(c[1]):6.2f} ms   "
                             f"bulk {med(b[0]):7.2f} ms {med(b[1]):6.2f} ms   ratio {med(b[0]) / med(c[0]):.2f}x "
                             f"{med(b[1]) / med(c[1]):.2f}x")
    text = "\n".join(lines)
    print(text)
    if out:
        with open(out, "w") as f:
            json.dump({"fresh": {f"{n}/{k}": v for (n, k), v in fresh.items()},
                       "warm": {f"{n}/{k}": v for (n, k), v in warm.items()},
                       "crossover": crossover, "table": text}, f, indent=1)


if __name__ == "__main__":
    main(sys.argv)
