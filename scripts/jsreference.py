#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
"""Writes the reference page of kavri.js, a Markdown page for Doxygen, from
the doc comments of its typings (kavri.d.ts, made from js/kavri.d.mts).

    scripts/jsreference.py <kavri.d.ts> <page.md> <warnings.log>

Every function, constant and class of the namespace must carry a /** */
comment: one without is reported in the warnings log, in the compiler's
form, which fails the docs step like an undocumented C++ symbol.
"""
import re
import sys


def declarations(text):
    """The namespace's top-level declarations: (line, doc, kind, name, code),
    the code being the declaration up to its end with its members' docs."""
    lines = text.split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("declare namespace kavri {"))
    result = []
    doc = None
    i = start + 1
    while i < len(lines):
        line = lines[i]
        if line == "}":
            break
        stripped = line.strip()
        if stripped.startswith("/**"):
            block = [line]
            while "*/" not in lines[i]:
                i += 1
                block.append(lines[i])
            doc = block if line.startswith("    /**") and not line.startswith("     ") else doc
            i += 1
            continue
        match = re.match(r"^    (type|interface|class|const|function) ([A-Za-z_$][\w$]*)", line)
        if match:
            code = [line[4:]]
            depth = line.count("{") - line.count("}")
            ends = lambda l: l.rstrip().endswith(";") or l.rstrip().endswith("}")
            while (depth > 0 or not ends(code[-1])) and i + 1 < len(lines):
                i += 1
                code.append(lines[i][4:])
                depth += lines[i].count("{") - lines[i].count("}")
            result.append((start_line(i, code), comment_text(doc), match.group(1), match.group(2), "\n".join(code)))
        doc = None
        i += 1
    return result


def start_line(end, code):
    return end - len(code) + 2


def comment_text(block):
    if not block:
        return ""
    text = []
    for line in block:
        line = line.strip()
        line = re.sub(r"^/\*\*\s?", "", line)
        line = re.sub(r"\s?\*/$", "", line)
        line = re.sub(r"^\*\s?", "", line)
        text.append(line)
    return "\n".join(text).strip()


def main():
    source, page, warnings = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    found = declarations(text)
    missing = [f"{source}:{line}: warning: {kind} kavri.{name} is not documented\n"
               for line, doc, kind, name, _ in found if not doc and kind in ("function", "const", "class")]
    out = ["# kavri.js: the page's API {#kavrijs}\n",
           "The client every page of a Kavri application uses: `qrc:///kavri/kavri.js`, the global `kavri`,",
           "or the ES module `kavri` (`import { request, on } from \"kavri\"`) from the installed page files.",
           "Load Qt's `qrc:///qtwebchannel/qwebchannel.js` first. This page is made from its typings,",
           "`kavri.d.ts`; the guide (the main page) shows it at work.\n"]
    groups = [("Functions and values", ("function", "const")), ("Errors", ("class",)),
              ("Types", ("interface", "type"))]
    headed = set()
    for title, kinds in groups:
        out.append(f"## {title}\n")
        for _, doc, kind, name, code in found:
            if kind not in kinds:
                continue
            # The overloads of a function share its section.
            if name not in headed:
                headed.add(name)
                label = f"kavri.{name}()" if kind == "function" else f"kavri.{name}"
                out.append(f"### {label} {{#kavrijs_{name}}}\n")
            out.append("```{.ts}\n" + code + "\n```\n")
            if doc:
                out.append(doc + "\n")
    with open(page, "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    with open(warnings, "a", encoding="utf-8") as f:
        f.writelines(missing)


if __name__ == "__main__":
    main()
