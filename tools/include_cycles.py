#!/usr/bin/env python3
"""Prints the include cycles between the program's source files.

A file and its header count as one unit (src/core/canvas.h and .cpp are
"core/canvas"), so two units that include each other's headers, in either of
their files, form a cycle. Exit code 1 when there is a cycle, 0 otherwise.

Usage: tools/include_cycles.py [source root ...]   (default: src)
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def unit_graph(roots):
    graph = {}
    for root in roots:
        root = Path(root)
        for path in sorted(root.rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            unit = str(path.relative_to(root).with_suffix(""))
            targets = graph.setdefault(unit, set())
            for name in INCLUDE.findall(path.read_text(errors="replace")):
                included = str(Path(name).with_suffix(""))
                if included != unit and (root / name).exists():
                    targets.add(included)
    return graph


def strongly_connected(graph):
    """Tarjan's algorithm, iterative; answers the components of more than one unit."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))
    return result


def one_cycle(graph, component):
    """A shortest cycle through the component's first unit, as a list of units."""
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(graph.get(node, ())):
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child in members and child not in previous:
                previous[child] = node
                queue.append(child)
    return [start]


def main(argv):
    roots = argv[1:] or [str(Path(__file__).resolve().parent.parent / "src")]
    graph = unit_graph(roots)
    components = strongly_connected(graph)
    for component in components:
        print("include cycle among " + ", ".join(component) + ":")
        print("  " + " -> ".join(one_cycle(graph, component)))
    return 1 if components else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
