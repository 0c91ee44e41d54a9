#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
"""The application menu of a root file system, as a desktop builds it.

Reads <root>/usr/share/applications/*.desktop, keeps the entries a menu
shows (Type=Application, neither NoDisplay nor Hidden, TryExec found),
resolves each Icon= through the hicolor theme (its index.theme where there
is one; 48 pixels, else scalable, else the closest size; then
/usr/share/pixmaps) and prints
the menu. Exits 0 when the entry <desktop id> is in it with <name> and an
icon file that exists, 1 otherwise.

Usage: desktopmenu.py <root> <desktop id> <name>
"""
import configparser
import os
import sys

PREFERRED_SIZE = 48


def read_entry(path):
    parser = configparser.RawConfigParser(interpolation=None, strict=False, delimiters=("=",))
    parser.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return dict(parser["Desktop Entry"]) if parser.has_section("Desktop Entry") else {}


def theme_directories(root):
    """(directory, size, scalable) of hicolor's apps folders, per its index.theme or as found."""
    base = os.path.join(root, "usr/share/icons/hicolor")
    index = os.path.join(base, "index.theme")
    found = []
    if os.path.isfile(index):
        parser = configparser.RawConfigParser(interpolation=None, strict=False)
        parser.optionxform = str
        parser.read(index, encoding="utf-8")
        for directory in parser.get("Icon Theme", "Directories", fallback="").split(","):
            directory = directory.strip()
            if not directory or not parser.has_section(directory):
                continue
            section = parser[directory]
            if section.get("Context", "") != "Applications":
                continue
            found.append((directory, int(section.get("Size", "0")), section.get("Type", "Threshold") == "Scalable"))
    elif os.path.isdir(base):
        # No theme index installed: the folders as the hicolor theme lays them out.
        for directory in os.listdir(base):
            apps = os.path.join(directory, "apps")
            if directory == "scalable":
                found.append((apps, PREFERRED_SIZE, True))
            elif "x" in directory and directory.split("x")[0].isdigit():
                found.append((apps, int(directory.split("x")[0]), False))
    return base, found


def resolve_icon(root, icon):
    if not icon:
        return None
    if os.path.isabs(icon):
        path = os.path.join(root, icon.lstrip("/"))
        return path if os.path.isfile(path) else None
    base, directories = theme_directories(root)
    # The folder of the very size first, then the scalable ones, then the closest size.
    directories.sort(key=lambda d: (1, 0) if d[2] else (0 if d[1] == PREFERRED_SIZE else 2, abs(d[1] - PREFERRED_SIZE)))
    for directory, _, scalable in directories:
        for extension in ((".svg", ".png") if scalable else (".png", ".svg")):
            path = os.path.join(base, directory, icon + extension)
            if os.path.isfile(path):
                return path
    for extension in (".png", ".svg", ".xpm"):
        path = os.path.join(root, "usr/share/pixmaps", icon + extension)
        if os.path.isfile(path):
            return path
    return None


def on_path(root, program):
    if os.path.isabs(program):
        return os.access(os.path.join(root, program.lstrip("/")), os.X_OK)
    return any(os.access(os.path.join(root, d, program), os.X_OK) for d in ("usr/local/bin", "usr/bin", "bin"))


def menu(root):
    folder = os.path.join(root, "usr/share/applications")
    entries = []
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not name.endswith(".desktop"):
            continue
        entry = read_entry(os.path.join(folder, name))
        if entry.get("Type") != "Application":
            continue
        if entry.get("NoDisplay") == "true" or entry.get("Hidden") == "true":
            continue
        if entry.get("TryExec") and not on_path(root, entry["TryExec"]):
            continue
        program = entry.get("Exec", "").split(" ")[0]
        entries.append({
            "id": name,
            "name": entry.get("Name", ""),
            "icon": resolve_icon(root, entry.get("Icon", "")),
            "runs": bool(program) and on_path(root, program),
        })
    return entries


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    root, wanted, wanted_name = sys.argv[1:]
    entries = menu(root)
    for entry in entries:
        icon = os.path.relpath(entry["icon"], root) if entry["icon"] else "(no icon)"
        print(f"menu: {entry['name']} [{entry['id']}] icon /{icon}")
    match = [e for e in entries if e["id"] == wanted]
    if not match:
        print(f"menu: {wanted} is not in the menu", file=sys.stderr)
        return 1
    entry = match[0]
    problems = []
    if entry["name"] != wanted_name:
        problems.append(f"its name is '{entry['name']}', not '{wanted_name}'")
    if not entry["icon"]:
        problems.append("its icon resolves to no file of the hicolor theme")
    if not entry["runs"]:
        problems.append("its Exec= program is not installed")
    if problems:
        print(f"menu: {wanted}: " + "; ".join(problems), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
