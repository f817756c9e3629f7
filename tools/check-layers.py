#!/usr/bin/python3
"""Checks that the folders of src/ include only downwards.

Every `#include "..."` of src/ joins the folder of the including file to the
folder of the included one (the path up to the file name: frontend/terminal
and fit/trust_region are folders of their own). A folder may include its own
floor's folders, as long as no circle runs between them, and any floor below;
never a floor above. A subfolder builds on its folder (fit/trust_region on
fit), never the other way. The front-ends stand on platform/ beside the
program: they include platform/, and only the front doors include them.

Prints one line per offending include (file:line folder -> folder) and every
circle, and exits non-zero when there is one. Run from anywhere:
    tools/check-layers.py [SOURCE_DIR]
"""

import pathlib
import re
import sys

# The floors, top first. This table is the one statement of the order.
FLOORS = [
    ("front doors", ["app", "batch", "python"]),
    ("shell", ["shell"]),
    ("commands", ["editors", "fit", "fit/trust_region", "calc", "ode", "smooth", "graph", "output"]),
    ("language, plots and dialogs", ["formula", "plot", "ui"]),
    ("working state", ["state", "limits"]),
    ("virtual PC", ["platform"]),
]
# Folders that stand on a floor rather than under the program: they include
# only that floor and what is below it, and only the front doors include them.
BESIDE = {
    "frontend/terminal": "platform",
    "frontend/window": "platform",
    "frontend/headless": "platform",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def floor_of(folder):
    """The floor number of a folder (0 the top), None when it is unknown."""
    for number, (_, folders) in enumerate(FLOORS):
        if folder in folders:
            return number
    if folder in BESIDE:
        return floor_of(BESIDE[folder])
    return None


def folder_of(path):
    return str(path.parent) if str(path.parent) != "." else ""


def scan(src):
    """(file, line, from folder, to folder) for every include between folders,
    and the folders met that the table does not know, with a place each."""
    edges = []
    unknown = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src)
        here = folder_of(relative)
        if floor_of(here) is None:
            unknown.setdefault(here, f"src/{relative}")
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = pathlib.PurePosixPath(match.group(1))
            # A bare name is a file of the same folder.
            there = folder_of(target) or here
            if there != here and floor_of(there) is None:
                unknown.setdefault(there, f"src/{relative}:{number}")
            edges.append((relative, number, here, there))
    return edges, unknown


def allowed(here, there):
    """Whether `here` may include `there` at all (circles are checked apart)."""
    if there.startswith(here + "/"):
        return False
    top, below = floor_of(here), floor_of(there)
    if there in BESIDE:
        return top == 0
    if here in BESIDE:
        return below >= floor_of(BESIDE[here])
    return below >= top


def circles(edges):
    """The circles between folders of one floor, each as a list of folders
    that ends where it starts: for every include between two folders of one
    floor, the shortest way back, if there is one."""
    graph = {}
    for _, _, here, there in edges:
        if here != there and floor_of(here) == floor_of(there):
            graph.setdefault(here, set()).add(there)
    found = []
    for here in sorted(graph):
        for there in sorted(graph[here]):
            back = shortest_path(graph, there, here)
            if back is None:
                continue
            circle = [here] + back
            # The same circle met from another of its includes is printed once.
            turn = circle.index(min(circle[:-1]))
            circle = circle[turn:-1] + circle[:turn] + [circle[turn]]
            if circle not in found:
                found.append(circle)
    return found


def shortest_path(graph, start, goal):
    """The folders from start to goal along includes, None when none leads."""
    paths = {start: [start]}
    queue = [start]
    while queue:
        node = queue.pop(0)
        if node == goal:
            return paths[node]
        for nxt in sorted(graph.get(node, ())):
            if nxt not in paths:
                paths[nxt] = paths[node] + [nxt]
                queue.append(nxt)
    return None


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "src"
    edges, unknown = scan(src)
    failures = 0
    for folder, place in sorted(unknown.items()):
        print(f"{place}: folder {folder or '.'} has no floor in tools/check-layers.py")
        failures += 1
    for relative, number, here, there in edges:
        if here == there or here in unknown or there in unknown:
            continue
        if not allowed(here, there):
            if there in BESIDE:
                why = "only a front door includes a front-end"
            elif there.startswith(here + "/"):
                why = "a subfolder builds on its folder, not the other way"
            else:
                why = "goes up"
            print(f"src/{relative}:{number}: {here} -> {there} ({why})")
            failures += 1
    for circle in circles([e for e in edges if e[2] not in unknown and e[3] not in unknown]):
        # Every include of the circle, so that one of them can be chosen to go.
        print("circle: " + " -> ".join(circle))
        for a, b in zip(circle, circle[1:]):
            for relative, number, here, there in edges:
                if (here, there) == (a, b):
                    print(f"  src/{relative}:{number}: {here} -> {there}")
        failures += 1
    if failures:
        print(f"check-layers: {failures} problem(s)")
        return 1
    print(f"check-layers: {len(edges)} includes, every one goes down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
