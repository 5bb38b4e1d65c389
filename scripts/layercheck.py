#!/usr/bin/env python3
"""Checks that includes run one way through the layers of src/.

    utils < model < report < hub < adapter < controller < docmanager
          < view:base < view:features < view:rooms < startup

The view's tiers are checked as the layers are: base (widgets, pop-ups and
dialogs every feature builds on) < features (a window or panel each, the
module folders among them) < rooms (the boards and the windows that hold a
class).

An include from a lower layer into a higher one fails unless
scripts/layers-allowed.txt lists it with its reason; a listed include that no
longer exists fails too, so the list only shrinks. Any include from kits/ or
programs/classserver/ into src/ fails outright: those build without the
client's code.

    scripts/layercheck.py [--root DIR] [--allow FILE]   check (exit 1 on a fault)
    scripts/layercheck.py --upward                      print every upward include
    scripts/layercheck.py --cycles                      the largest include cycle
    scripts/layercheck.py --prune                       drop the allow-list's lines
                                                        that no longer run up

--cycles counts units (a header and its sources, named without extension) in
the largest set of units that all reach each other through includes.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

LAYERS = ["utils", "model", "report", "hub", "adapter", "controller",
          "docmanager", "view:base", "view:features", "view:rooms", "startup"]

# Longest prefix wins. Paths are relative to src/.
LAYER_OF_PREFIX = {
    "utils/": "utils",
    "mac/": "utils",
    # The recorder link is a local-socket transport like utils/localserver.
    "qxrecordserver/": "utils",
    "model/": "model",
    "report/": "report",
    # Reporting lives in these two module folders as well.
    "modules/metricpost/": "report",
    "modules/performance/": "report",
    "clientcontext": "hub",
    # The context's narrow face (appcontext::) declares only, with Qt's
    # includes: every layer reads the context through it; its answers are
    # given in the hub (clientcontextaccess.cpp).
    "clientcontextaccess.h": "utils",
    # What the context holds and the start-up makes for it: declarations only.
    "clientparts": "hub",
    "profile": "hub",
    "setup/": "hub",
    # The settings store applies its values to the engine, the class
    # controller and the business server's configuration.
    "setup/setupmanager": "controller",
    # Pure tables sit where their own includes put them: the signal hub
    # carries model types, the parameter and text tables only Qt's.
    "notificationcenter": "model",
    "parametertable": "utils",
    "view/common/uisettings": "utils",
    # The room's narrow face declares only: every layer may ask the room
    # through it, as they ask the application context through appcontext::.
    "view/common/roomaccess": "hub",
    # The class tools' interface and the registry of their kinds, which the
    # in-class message dispatch and the tool case read; each tool lives in
    # its own folder at its own layer.
    "classtools/": "hub",
    "adapter/": "adapter",
    # The whiteboard engine's host, beside the media engine adapters.
    "scribble/": "adapter",
    "controller/": "controller",
    "record/": "controller",
    "docmanager/": "docmanager",
    # The view tiers. Base: the widgets, pop-ups and dialogs every feature
    # builds on. Features: one window or panel each; the module folders,
    # the documents' views and the plug-ins are features placed where they
    # are kept. Rooms: the boards and the windows that hold a class.
    "view/": "view:features",
    "modules/": "view:features",
    "docmanager/view/": "view:features",
    "plugins/": "view:features",
    "view/common/": "view:base",
    "view/popup/": "view:base",
    "view/dialog/": "view:base",
    "view/maskframe/": "view:base",
    "view/videocanvas/": "view:base",
    "view/moveablewindow/": "view:base",
    # Web windows kept where their folders' families are (the web frame and
    # the page window base among the common widgets, the grouping and online
    # test windows among the dialogs and pop-ups): each shows its page
    # through a page adapter of modules/cef-web-adapter, a feature, and only
    # features and rooms hold them.
    "view/common/webpane_frame": "view:features",
    "view/common/basedragosrpageview": "view:features",
    "view/dialog/student_group_dialog": "view:features",
    "view/dialog/webonlinetestdialog": "view:features",
    "view/popup/webonlinetestpopup": "view:features",
    "view/classboard/": "view:rooms",
    "view/classroompage/": "view:rooms",
    # The teacher's class-wide actions (mute all, authorise all, reward all)
    # are a tool the bars share, kept beside the class room page; no room
    # holds or includes it.
    "view/classroompage/classroomexecutivecenter": "view:features",
    "view/mainwindow": "view:rooms",
    "view/mainviewscenter": "view:rooms",
    "view/schedulepage": "view:rooms",
    "modules/large_group_class/large_group_class_student_class_board": "view:rooms",
    "modules/large_group_class/large_group_class_teacher_class_board": "view:rooms",
    "modules/same_city_class/same_city_class_student_board": "view:rooms",
    "modules/same_city_class/same_city_class_teacher_board": "view:rooms",
}

SOURCE_SUFFIXES = (".h", ".cpp", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# Trees that must build without src/.
SEALED = ("kits/", "programs/classserver/")


def layer_of(src_path):
    """The layer of a path relative to src/; files at the top are start-up."""
    best = None
    for prefix, layer in LAYER_OF_PREFIX.items():
        if src_path.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, layer)
    if best:
        return best[1]
    return "startup"


def source_files(root, top):
    for folder, _, files in os.walk(os.path.join(root, top)):
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root)


def includes(root, path):
    """(line number, included path relative to root) for each quoted include
    that names a file of the tree: next to the includer first, then src/."""
    found = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1)
            for base in (os.path.dirname(path), "src"):
                candidate = os.path.normpath(os.path.join(base, name))
                if os.path.isfile(os.path.join(root, candidate)):
                    found.append((number, candidate))
                    break
    return found


def src_edges(root):
    """(includer, included) for every include between files of src/."""
    edges = []
    for path in source_files(root, "src"):
        for _, target in includes(root, path):
            if target.startswith("src/"):
                edges.append((path, target))
    return edges


def strip_src(path):
    return path[len("src/"):]


def upward(edges):
    rank = {name: index for index, name in enumerate(LAYERS)}
    result = []
    for includer, included in edges:
        low = layer_of(strip_src(includer))
        high = layer_of(strip_src(included))
        if rank[low] < rank[high]:
            result.append((includer, included, low, high))
    return result


def read_allow_list(path):
    """{(includer, included): line number}; every entry must give a reason."""
    allowed, faults = {}, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            entry, _, reason = text.partition("#")
            parts = entry.split("->")
            if len(parts) != 2 or not reason.strip():
                faults.append(f"{path}:{number}: expected 'includer -> included  # reason'")
                continue
            key = (parts[0].strip(), parts[1].strip())
            if key in allowed:
                faults.append(f"{path}:{number}: listed twice: {key[0]} -> {key[1]}")
            allowed[key] = number
    return allowed, faults


def prune_allow_list(path, present):
    """Rewrites the allow-list without the entries that no longer run up."""
    kept = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            entry = line.strip().partition("#")[0].split("->")
            if len(entry) == 2 and (entry[0].strip(), entry[1].strip()) not in present:
                continue
            kept.append(line)
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(kept)


def sealed_faults(root):
    faults = []
    for top in SEALED:
        for path in source_files(root, top):
            for number, target in includes(root, path):
                if target.startswith("src/"):
                    faults.append(f"{path}:{number}: includes {target}; {top} builds without src/")
    return faults


def largest_cycle(edges):
    """Units of the largest strongly connected set of the unit graph."""
    def unit(path):
        return os.path.splitext(path)[0]

    graph = defaultdict(set)
    units = set()
    for includer, included in edges:
        a, b = unit(includer), unit(included)
        units.update((a, b))
        if a != b:
            graph[a].add(b)
    # Tarjan's algorithm, iterative: the graph is deep enough to overflow
    # Python's recursion limit.
    index, low, on_stack, stack, best = {}, {}, set(), [], []
    counter = 0
    for start in sorted(units):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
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
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > len(best):
                    best = component
    return sorted(best), len(units)


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=top)
    parser.add_argument("--allow", help="allow-list (default: ROOT/scripts/layers-allowed.txt)")
    parser.add_argument("--upward", action="store_true", help="print every upward include")
    parser.add_argument("--cycles", action="store_true", help="print the largest include cycle")
    parser.add_argument("--prune", action="store_true",
                        help="remove the allow-list's lines that no longer run up")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    edges = src_edges(root)

    if args.cycles:
        cycle, count = largest_cycle(edges)
        by_layer = defaultdict(int)
        for member in cycle:
            by_layer[layer_of(strip_src(member))] += 1
        spread = ", ".join(f"{layer} {by_layer[layer]}" for layer in LAYERS if by_layer[layer])
        print(f"largest include cycle: {len(cycle)} of {count} units ({spread})")
        return 0

    found = upward(edges)
    if args.upward:
        for includer, included, low, high in sorted(found):
            print(f"{includer} -> {included}  # {low} -> {high}")
        return 0

    allow_path = args.allow or os.path.join(root, "scripts", "layers-allowed.txt")
    if args.prune:
        prune_allow_list(allow_path, {(includer, included) for includer, included, _, _ in found})
    allowed, faults = read_allow_list(allow_path)
    faults += sealed_faults(root)
    present = set()
    for includer, included, low, high in sorted(found):
        present.add((includer, included))
        if (includer, included) not in allowed:
            faults.append(f"{includer}: includes {included}, up from {low} to {high}; "
                          f"include down the layers, move the shared type lower, or give a "
                          f"hub signal, else list it with its reason in {os.path.relpath(allow_path, root)}")
    for key, number in sorted(allowed.items(), key=lambda item: item[1]):
        if key not in present:
            faults.append(f"{os.path.relpath(allow_path, root)}:{number}: {key[0]} -> {key[1]} "
                          f"no longer runs up the layers: remove the line")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"layer check: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print(f"layer check: {len(edges)} includes, {len(found)} upward, all listed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
