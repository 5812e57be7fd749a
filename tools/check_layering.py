#!/usr/bin/env python3
"""Checks the #include lines of the source tree against the layout's dependency rules.

  check_layering.py layers ROOT
      Dependencies point one way: platform <- framework <- game <- app. Only the backends talk to
      SDL, OpenGL, SQLite, HTTP or OpenAL, and only app/ (or another backend) picks a backend.
      Prints one line per offending include and fails if there is any.

  check_layering.py cycles ROOT ALLOWLIST
      No two folders may include each other, directly or around a circle. Prints every circle with
      the includes that form it and fails on any edge of a circle that ALLOWLIST does not name, and
      on any ALLOWLIST entry that no longer closes a circle, so the list can only shrink.

Includes are written from the repository root ("game/line/SlotManager.h"); a name that is not a
file of the tree is an outside header.
"""

import re
import sys
from collections import defaultdict
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# The layers from the bottom up: a file may include its own layer and the ones below it.
LAYERS = ["platform", "framework", "game", "app"]

# Folders that fill the platform's interfaces. Framework, game and the engine never include them.
BACKEND_FOLDERS = ["platform/desktop/", "platform/headless/", "platform/web/", "platform/services/", "platform/audio/"]

# Outside libraries that only their backend's files may include: (name, header pattern, files).
# A files entry ending in "/" is a folder; otherwise it is a file name without its suffix.
OUTSIDE_LIBRARIES = [
    ("SDL", re.compile(r"^SDL2?/|^SDL[_.]"), ["platform/desktop/", "platform/web/"]),
    ("OpenGL", re.compile(r"^(GL|GLES\d*|EGL|KHR)/"), ["platform/desktop/", "platform/web/"]),
    ("SQLite", re.compile(r"^sqlite3\.h$"),
     ["platform/engine/PreferenceFile", "platform/engine/SqlitePreferenceStore"]),
    ("HTTP", re.compile(r"^httplib\.h$"), ["platform/services/RemoteDocumentFetch"]),
    ("OpenAL", re.compile(r"^AL/"), ["platform/audio/OpenAlOutput"]),
    ("the browser", re.compile(r"^emscripten[/.]"), ["platform/web/"]),
]


class Include:
    def __init__(self, source, line_number, header, project_file):
        self.source = source            # path of the including file, from the root
        self.line_number = line_number
        self.header = header            # the name as written
        self.project_file = project_file  # path from the root when it is a file of the tree, else None

    def where(self):
        return f"{self.source}:{self.line_number}: #include {self.header}"


def source_files(root, top_folders):
    for top in top_folders:
        for path in sorted((root / top).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                yield path.relative_to(root).as_posix()


def includes_of(root, source):
    """Every #include of one file, with the tree file it names (same folder first, then root)."""
    found = []
    text = (root / source).read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), start=1):
        match = INCLUDE.match(line)
        if not match:
            continue
        header = match.group(2)
        project_file = None
        for candidate in (Path(source).parent / header, Path(header)):
            if (root / candidate).is_file():
                project_file = candidate.as_posix()
                break
        found.append(Include(source, number, header, project_file))
    return found


def layer_of(path):
    """The layer a path belongs to; tests/<layer>/ counts as <layer> and bench/ as app."""
    parts = path.split("/")
    if parts[0] == "tests":
        parts = parts[1:]
    if parts[0] == "bench":
        return "app"
    return parts[0] if parts and parts[0] in LAYERS else None


def is_test(path):
    return path.startswith("tests/") or path.startswith("bench/")


def matches(path, entries):
    stem = path.rsplit(".", 1)[0]
    return any(path.startswith(e) if e.endswith("/") else stem == e for e in entries)


def layer_problems(include):
    """Why one include breaks the layering, or None."""
    source = include.source
    if include.project_file is None:
        if is_test(source):
            return None  # tests may open a save file or a window to see what a backend did
        for name, pattern, allowed in OUTSIDE_LIBRARIES:
            if pattern.search(include.header) and not matches(source, allowed):
                return f"{name} is a backend's business: only {', '.join(allowed)} may include it"
        return None
    own, target = layer_of(source), layer_of(include.project_file)
    if own and target and LAYERS.index(target) > LAYERS.index(own):
        return f"{own} must not depend on {target}: move the code down or pass it in through an interface"
    if (not is_test(source) and own in ("platform", "framework", "game")
            and matches(include.project_file, BACKEND_FOLDERS)
            and not matches(source, BACKEND_FOLDERS)):
        return "only app/ and the backends themselves include a backend: use the platform interface"
    return None


def check_layers(root):
    problems = []
    for source in source_files(root, LAYERS + ["tests", "bench"]):
        for include in includes_of(root, source):
            why = layer_problems(include)
            if why:
                problems.append(f"{include.where()}\n    {why}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"Layering: {len(problems)} include(s) cross the layers the wrong way")
        return 1
    print("Layering: every include points down the layers")
    return 0


# The interface headers in platform/ and the engine in platform/engine/ are one unit: the
# interfaces name the engine's types (Vec3, Transform) and the engine implements platform/tween.h.
FOLDER_UNITS = {"platform": "platform/engine"}


def folder_of(path):
    folder = path.rsplit("/", 1)[0]
    return FOLDER_UNITS.get(folder, folder)


def folder_graph(root):
    """Folder -> folder -> the includes that make that edge, for the folders of the layers."""
    edges = defaultdict(lambda: defaultdict(list))
    for source in source_files(root, LAYERS):
        for include in includes_of(root, source):
            if include.project_file is None:
                continue
            a, b = folder_of(source), folder_of(include.project_file)
            if a != b:
                edges[a][b].append(include)
    return edges


def circles(edges):
    """The strongly connected groups of more than one folder (Tarjan), each sorted."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges.get(node, {})):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return sorted(groups)


def read_allowlist(path):
    """The 'from -> to' lines of the allow-list; '#' starts a comment."""
    allowed = set()
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            a, _, b = line.partition("->")
            allowed.add((a.strip(), b.strip()))
    return allowed


def check_cycles(root, allowlist):
    edges = folder_graph(root)
    allowed = read_allowlist(allowlist)
    in_circle = set()
    failures = 0
    for group in circles(edges):
        print(f"circle between {', '.join(group)}:")
        for a in group:
            for b in group:
                if b not in edges[a]:
                    continue
                in_circle.add((a, b))
                known = (a, b) in allowed
                failures += 0 if known else 1
                note = "known, listed in the allow-list" if known else "NEW: not in the allow-list"
                print(f"  {a} -> {b} ({note}):")
                for include in edges[a][b]:
                    print(f"    {include.where()}")
    for a, b in sorted(allowed - in_circle):
        failures += 1
        print(f"{a} -> {b} no longer closes a circle: remove it from {allowlist}")
    if failures:
        print(f"FolderCycles: {failures} problem(s); break a circle by moving the shared part into "
              "the lower folder or behind an interface, never by adding to the allow-list")
        return 1
    print("FolderCycles: no circle between folders beyond the allow-list")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "layers":
        return check_layers(Path(argv[2]))
    if len(argv) == 4 and argv[1] == "cycles":
        return check_cycles(Path(argv[2]), argv[3])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
