#!/usr/bin/env python3
"""Prints the include cycles between the program's source folders.

Every `#include "FOLDER/..."` line in a file under src/OTHER/ is an edge from
OTHER to FOLDER (only first-level folders count; src/platform/hosts/ belongs to
platform, and src/main.cpp to no folder). Two folders that reach each other
along such edges form a cycle. For each cycle one shortest loop is printed with
the include lines (file:line) behind each of its edges.
Exit code 1 when there is a cycle, 0 otherwise.

With --edges it prints every folder edge with the number of include lines
behind it instead, a map of the layers.

Usage: tools/folder_cycles.py [--edges] [source root ...]   (default: src)
"""
import re
import sys
from pathlib import Path

from include_cycles import one_cycle, strongly_connected

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')


def folder_edges(roots):
    """{(from folder, to folder): [file:line, ...]} and the set of folders."""
    edges, folders = {}, set()
    for root in roots:
        root = Path(root)
        for path in sorted(root.rglob("*")):
            relative = path.relative_to(root)
            if path.suffix not in (".h", ".cpp") or len(relative.parts) < 2:
                continue
            folder = relative.parts[0]
            folders.add(folder)
            lines = path.read_text(errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match or match.group(1) == folder:
                    continue
                if not (root / match.group(1)).is_dir():
                    continue
                edges.setdefault((folder, match.group(1)), []).append(
                    f"{path}:{number}")
    return edges, folders


def main(argv):
    args = argv[1:]
    show_edges = "--edges" in args
    roots = [a for a in args if a != "--edges"] or [
        str(Path(__file__).resolve().parent.parent / "src")]
    edges, folders = folder_edges(roots)
    if show_edges:
        for (source, target), places in sorted(edges.items()):
            print(f"{source} -> {target}  ({len(places)})")
        return 0
    graph = {folder: set() for folder in folders}
    for source, target in edges:
        graph[source].add(target)
    components = strongly_connected(graph)
    for component in components:
        print("folder cycle among " + ", ".join(component) + ":")
        loop = one_cycle(graph, component)
        print("  " + " -> ".join(loop))
        for source, target in zip(loop, loop[1:]):
            print(f"  {source} -> {target}:")
            for place in edges[(source, target)]:
                print("    " + place)
    return 1 if components else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
