"""A sweep's plan: how long each point plays, on which seeds and bot, and the setting points.

{
  "minutes": 60, "bot": "greedy", "seed": 1, "runs": 3,
  "base": "tuned.json",                          optional: a remote-config document under every point
  and one of:
  "grid":   {"KEY": [v, ...], ...}               every combination, the first key slowest
  "points": [{"KEY": v, ...}, ...]               these points
  "random": {"samples": N, "seed": S, "ranges": {"KEY": [low, high], ...}}
  "latin":  {"samples": N, "seed": S, "ranges": {"KEY": [low, high], ...}}   a Latin hypercube
}
KEY is a remote-config key (EconomySettings0_opVar2), v any JSON value the field takes. A sampled
value of a whole-number field is the nearest integer; of any other, six significant digits.
"""
import itertools
import json
import math
import random
from pathlib import Path

MODES = ("grid", "points", "random", "latin")
DEFAULTS = {"bot": "greedy", "seed": 1, "runs": 1}


class PlanError(ValueError):
    """The plan cannot be played; the message says what is wrong with it."""


def _refuse_constant(name):
    raise PlanError(f"{name} is not a JSON number")


def read_json(path, what):
    try:
        return json.loads(Path(path).read_text(), parse_constant=_refuse_constant)
    except OSError as e:
        raise PlanError(f"cannot read the {what} {path}: {e.strerror}") from None
    except json.JSONDecodeError as e:
        raise PlanError(f"the {what} {path} is not JSON: {e}") from None


def literal(value):
    """The JSON literal factory-sim's --set and a remote-config document take for value."""
    return json.dumps(value, separators=(",", ":"))


def read_document(path):
    """A remote-config document: one object whose every value is a string holding a JSON literal."""
    doc = read_json(path, "remote-config document")
    if not isinstance(doc, dict) or not all(isinstance(v, str) for v in doc.values()):
        raise PlanError(f"the remote-config document {path} is not one object of string values")
    return doc


def number(plan, name, whole=False, lowest=None):
    """plan[name], which must be a number (a whole one, from lowest)."""
    value = plan[name]
    ok = isinstance(value, int) if whole else isinstance(value, (int, float))
    if isinstance(value, bool) or not ok or (lowest is not None and value < lowest):
        kind = "a whole number" if whole else "a number"
        raise PlanError(f"{name} must be {kind}" + (f" from {lowest}" if lowest is not None else "")
                        + f", not {literal(value)}")
    return value


def common(plan, folder):
    """The run options every point shares, checked, with the base document read (from folder)."""
    if not isinstance(plan, dict):
        raise PlanError("a plan is one JSON object")
    if "minutes" not in plan:
        raise PlanError("the plan names no minutes of play")
    out = {**DEFAULTS, **{k: plan[k] for k in ("minutes", "bot", "seed", "runs") if k in plan}}
    number(out, "minutes")
    if out["minutes"] <= 0:
        raise PlanError(f"minutes must be above 0, not {literal(out['minutes'])}")
    number(out, "seed", whole=True, lowest=0)
    number(out, "runs", whole=True, lowest=1)
    if not isinstance(out["bot"], str):
        raise PlanError(f"bot must be a name, not {literal(out['bot'])}")
    out["base"] = read_document(Path(folder) / plan["base"]) if plan.get("base") else None
    return out


def _ranges(body, mode):
    ranges = body.get("ranges")
    if not isinstance(ranges, dict) or not ranges:
        raise PlanError(f"{mode} needs ranges: {{\"KEY\": [low, high], ...}}")
    def is_number(v):
        return isinstance(v, (int, float)) and not isinstance(v, bool)

    for key, r in ranges.items():
        if not isinstance(r, list) or len(r) != 2 or not all(map(is_number, r)) or r[0] > r[1]:
            raise PlanError(f"the range of {key} must be [low, high] with low <= high, not {literal(r)}")
    return ranges


def nearest_integer(x):
    return math.floor(x + 0.5)


def _value(key, low, high, u, is_integer):
    v = low + u * (high - low)
    return nearest_integer(v) if is_integer(key) else float(f"{v:.6g}")


def sampled(mode, body, is_integer):
    """random: each value uniform in its range; latin: each range cut in N equal strata, every
    stratum of every key taken once, the strata of different keys paired at random."""
    ranges = _ranges(body, mode)
    n = body.get("samples")
    if isinstance(n, bool) or not isinstance(n, int) or n < 1:
        raise PlanError(f"{mode} needs samples, a whole number from 1")
    rng = random.Random(body.get("seed", 1))
    columns = {}
    for key, (low, high) in ranges.items():
        if mode == "latin":
            strata = list(range(n))
            rng.shuffle(strata)
            us = [(s + rng.random()) / n for s in strata]
        else:
            us = [rng.random() for _ in range(n)]
        columns[key] = [_value(key, low, high, u, is_integer) for u in us]
    return [{key: columns[key][i] for key in ranges} for i in range(n)]


def points(plan, is_integer):
    """The plan's setting points, [{KEY: value}], in order. is_integer(KEY): a whole-number field."""
    modes = [m for m in MODES if m in plan]
    if len(modes) != 1:
        raise PlanError(f"a plan takes exactly one of {', '.join(MODES)}, not {len(modes)}")
    mode = modes[0]
    body = plan[mode]
    if mode == "grid":
        if not isinstance(body, dict) or not body or not all(isinstance(v, list) and v for v in body.values()):
            raise PlanError("grid must be {\"KEY\": [value, ...], ...} with at least one value a key")
        return [dict(zip(body, combo)) for combo in itertools.product(*body.values())]
    if mode == "points":
        if not isinstance(body, list) or not body or not all(isinstance(p, dict) for p in body):
            raise PlanError("points must be a list of {\"KEY\": value, ...}")
        return [dict(p) for p in body]
    if not isinstance(body, dict):
        raise PlanError(f"{mode} must be {{\"samples\": N, \"seed\": S, \"ranges\": {{...}}}}")
    return sampled(mode, body, is_integer)


def keys_of(points_):
    """Every key of the points, in the order they first appear."""
    return list(dict.fromkeys(k for p in points_ for k in p))
