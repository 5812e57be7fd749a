#!/usr/bin/env python3
"""The simulator's reference reports: four hours of play for each bot, seed 1.

A change that is not meant to change how the game plays must leave these reports byte for byte as
they are; one that is meant to change it refreshes them with --update, and the diff of the
reference files shows a reviewer what moved.

  sim_reports.py check  SIM REFERENCE_DIR POLICY   run SIM and compare with REFERENCE_DIR/POLICY-240.json
  sim_reports.py update SIM REFERENCE_DIR          run every policy and write the reference files
"""
import json
import subprocess
import sys
from pathlib import Path

POLICIES = ("greedy", "tapper", "idle", "ads")
MINUTES = 240
SEED = 1


def report(sim: str, policy: str) -> str:
    out = subprocess.run(
        [sim, "--minutes", str(MINUTES), "--bot", policy, "--seed", str(SEED), "--json"],
        check=True, capture_output=True, text=True).stdout
    data = json.loads(out)
    data.pop("speedup", None)  # wall-clock speed, not behaviour
    return json.dumps(data, sort_keys=True, indent=1) + "\n"


def differences(old, new, path=""):
    if isinstance(old, dict) and isinstance(new, dict):
        for key in sorted(set(old) | set(new)):
            yield from differences(old.get(key), new.get(key), f"{path}.{key}")
    elif isinstance(old, list) and isinstance(new, list) and len(old) == len(new):
        for i, (a, b) in enumerate(zip(old, new)):
            yield from differences(a, b, f"{path}[{i}]")
    elif old != new:
        yield f"  {path or '.'}: {old} -> {new}"


def check(sim: str, folder: Path, policy: str) -> int:
    reference = folder / f"{policy}-{MINUTES}.json"
    now = report(sim, policy)
    if now == reference.read_text():
        print(f"{policy}: the report matches {reference.name}")
        return 0
    print(f"{policy}: the report differs from {reference}:")
    for line in list(differences(json.loads(reference.read_text()), json.loads(now)))[:40]:
        print(line)
    print("If the game is meant to play differently now, run ./dev sim-reports --update and commit the files.")
    return 1


def update(sim: str, folder: Path) -> int:
    folder.mkdir(parents=True, exist_ok=True)
    for policy in POLICIES:
        (folder / f"{policy}-{MINUTES}.json").write_text(report(sim, policy))
        print(f"wrote {policy}-{MINUTES}.json")
    return 0


def main(argv) -> int:
    if len(argv) == 5 and argv[1] == "check" and argv[4] in POLICIES:
        return check(argv[2], Path(argv[3]), argv[4])
    if len(argv) == 4 and argv[1] == "update":
        return update(argv[2], Path(argv[3]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
