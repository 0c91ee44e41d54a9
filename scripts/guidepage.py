#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
"""Writes the README as the reference's main page: every heading gets the
id a Markdown viewer gives it ("## The window module" -> the-window-module),
so that the README's links within itself work in Doxygen too.

    scripts/guidepage.py <README.md> <page.md>
"""
import re
import sys


def slug(title):
    title = re.sub(r"[`*_]", "", title.strip().lower())
    title = re.sub(r"[^\w\- ]", "", title)
    return title.replace(" ", "-")


def main():
    source, page = sys.argv[1:3]
    out = []
    fenced = False
    with open(source, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("```"):
                fenced = not fenced
            elif not fenced:
                match = re.match(r"^(#{1,6}) (.*)$", line)
                if match:
                    line = f"{match.group(1)} {match.group(2)} {{#{slug(match.group(2))}}}"
            out.append(line)
    with open(page, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
