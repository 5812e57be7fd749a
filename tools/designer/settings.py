"""What the simulator knows of a settings key: whether it takes whole numbers, its current value,
and whether a set of values passes its checks.

The simulator is the authority on every field: a key's kind comes from how factory-sim's --set
check answers, and its current value from the content folder factory-sim plays (under a remote-
config document, when one is given), found the way factory-sim finds it.
"""
import json
from concurrent.futures import ThreadPoolExecutor
from functools import lru_cache
from pathlib import Path

import simtask
from plan import PlanError, literal

REPO = Path(__file__).resolve().parents[2]


def content_folder(sim):
    """The content factory-sim reads: ../share/factory beside it when installed, else the source
    tree its build folder was configured from, else this repository's."""
    exe = Path(sim).resolve()
    installed = exe.parent.parent / "share" / "factory"
    if installed.is_dir():
        return installed
    for folder in exe.parents:
        cache = folder / "CMakeCache.txt"
        if cache.is_file():
            for line in cache.read_text(errors="replace").splitlines():
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    return Path(line.split("=", 1)[1]) / "content"
            break
    return REPO / "content"


@lru_cache(maxsize=None)
def is_integer(sim, key):
    """Whether the field takes whole numbers only: factory-sim checks a value's type before its
    range, so a fraction is refused as "not a valid int" by such a field and by no other."""
    why = simtask.check_sets(sim, [(key, "0.5")])
    if why and "names no field" in why:
        raise PlanError(why)
    return bool(why) and why.endswith("is not a valid int")


def current_value(sim, key, base=None):
    """The value key has when nothing sets it: the base document's, else the content's."""
    if base and key in base:
        return json.loads(base[key])
    group, _, field = key.partition("_")
    path = content_folder(sim) / "settings" / f"{group}.json"
    try:
        values = json.loads(path.read_text())
    except (OSError, json.JSONDecodeError):
        raise PlanError(f"{key}: cannot read the group {group} in {path}") from None
    if field not in values:
        raise PlanError(f"{key}: {path} holds no value of {field}")
    return values[field]


def check_points(sim, points, base=None, jobs=8):
    """Raises PlanError with factory-sim's reason for the first point (or base value) it refuses,
    so that no refused value is ever played."""
    if base:
        why = simtask.check_sets(sim, list(base.items()))
        if why:
            raise PlanError(f"the base document is refused: {why}")
    sets = [[(k, literal(v)) for k, v in p.items()] for p in points]
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        answers = list(pool.map(lambda s: simtask.check_sets(sim, s), sets))
    for i, why in enumerate(answers):
        if why:
            raise PlanError(f"point {i} is refused: {why}")
