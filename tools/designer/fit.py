#!/usr/bin/python3
"""Searches settings whose milestones come at target minutes, over the real simulator.

  fit.py TARGETS.json [--out config.json] [--scheduler tcp://HOST:PORT] [--sim PATH] [--jobs J]

TARGETS.json:
{
  "minutes": 30, "bot": "greedy", "seed": 1, "runs": 1, "base": "tuned.json",   as a sweep's plan
  "vary": {"KEY": [low, high], ...},
  "targets": {"factory2": 14, "first_Laser": {"minute": 2, "weight": 0.5}, ...},
  "tolerance": 0.25,   stop once the weighted mean miss is this many minutes or less
  "budget": 48,        play at most this many trials
  "batch": 8,          trials played at once (the same on any machine, so a search repeats)
  "searchSeed": 1
}
A target names a milestone as the sweep's CSV does (factory2, factory3, factory4, first_Laser,
longest_wait, stand_f2s3, ...). A milestone a trial does not reach counts as reached at twice the
run's minutes. The best trial's values, merged over the base document, are written as a
remote-config document (each value a JSON literal in a string, real values to four significant
digits), which factory-sim then plays to show what the document reaches against the targets.
"""
import argparse
import json
import math
import re
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import report  # noqa: E402
import settings  # noqa: E402
import simtask  # noqa: E402
import plan as plans  # noqa: E402
import sweep  # noqa: E402
from runner import Runner  # noqa: E402

DEFAULTS = {"tolerance": 0.25, "budget": 48, "batch": 8, "searchSeed": 1}


def plural(n, word):
    return f"{n} {word}" + ("" if n == 1 else "s")


def knobs_of(fit):
    """The search's limits: tolerance, budget, batch and searchSeed."""
    knobs = {**DEFAULTS, **{k: fit[k] for k in DEFAULTS if k in fit}}
    plans.number(knobs, "tolerance", lowest=0)
    for name in ("budget", "batch"):
        plans.number(knobs, name, whole=True, lowest=1)
    plans.number(knobs, "searchSeed", whole=True, lowest=0)
    return knobs


def targets_of(fit, minutes):
    """{name: (minute, weight)}, each name a milestone of the simulator's report."""
    raw = fit.get("targets")
    if not isinstance(raw, dict) or not raw:
        raise plans.PlanError('targets must be {"MILESTONE": minute or {"minute": m, "weight": w}, ...}')
    out = {}
    for name, t in raw.items():
        t = t if isinstance(t, dict) else {"minute": t}
        minute, weight = t.get("minute"), t.get("weight", 1)
        if any(isinstance(v, bool) or not isinstance(v, (int, float)) for v in (minute, weight)) or weight <= 0:
            raise plans.PlanError(f"the target {name} needs a minute and a weight above 0")
        if minute > minutes:
            raise plans.PlanError(f"the target {name} at minute {minute:g} lies past the {minutes:g} minutes "
                                  "of play")
        out[name] = (float(minute), float(weight))
    return out


def check_target_names(sim, targets):
    """Each target must name a milestone factory-sim reports (a stand: any stand_fFsS)."""
    few_frames = {"sim": sim, "minutes": simtask.CHECK_MINUTES, "bot": "greedy", "seed": 1, "runs": 1,
                  "sets": [], "base": None}
    known = {n for n, _ in report.milestones(simtask.run_task(few_frames))}
    for name in targets:
        if name not in known and not re.fullmatch(r"stand_f\d+s\d+", name):
            raise plans.PlanError(f"the target {name} is no milestone; these are: {', '.join(sorted(known))}")


def ranges_of(fit, sim):
    """{KEY: (low, high, whole)}; both ends of every range must pass the simulator's checks, and so
    then does every value between them."""
    vary = fit.get("vary")
    if not isinstance(vary, dict) or not vary:
        raise plans.PlanError("vary must be {\"KEY\": [low, high], ...}")
    plans.sampled("vary", {"samples": 1, "ranges": vary}, lambda k: False)  # checks the ranges' form
    out = {}
    for key, (lo, hi) in vary.items():
        whole = settings.is_integer(sim, key)
        if whole:
            lo, hi = math.ceil(lo), math.floor(hi)
            if lo > hi:
                raise plans.PlanError(f"the range of {key} holds no whole number")
        for end in (lo, hi):
            why = simtask.check_sets(sim, [(key, plans.literal(end if whole else float(end)))])
            if why:
                raise plans.PlanError(f"the range of {key} reaches a value the simulator refuses: {why}")
        out[key] = (lo, hi, whole)
    return out


def miss(rep, targets, minutes):
    """The weighted mean of |reached - target| in minutes; an unreached milestone counts as 2 x minutes."""
    have = dict(report.milestones(rep))
    total = 0.0
    for name, (minute, weight) in targets.items():
        got = have.get(name, {}).get("median")
        total += weight * abs((got if got is not None else 2 * minutes) - minute)
    return total / sum(w for _, w in targets.values())


def suggest(trial, ranges):
    point = {}
    for key, (lo, hi, whole) in ranges.items():
        if whole:
            point[key] = trial.suggest_int(key, lo, hi)
        else:
            point[key] = float(f"{trial.suggest_float(key, lo, hi):.4g}")
    return point


def search(sim, common, ranges, targets, knobs, runner):
    """The best point and its miss, after at most budget trials or once within tolerance."""
    import optuna
    optuna.logging.set_verbosity(optuna.logging.WARNING)
    sampler = optuna.samplers.TPESampler(seed=knobs["searchSeed"])
    study = optuna.create_study(direction="minimize", sampler=sampler)
    try:
        current = {k: settings.current_value(sim, k, common["base"]) for k in ranges}
        if all(lo <= current[k] <= hi for k, (lo, hi, _) in ranges.items()):
            study.enqueue_trial(current)  # start from where the settings stand
    except plans.PlanError:
        pass  # a value the content does not hold: the search starts anywhere
    best, best_miss, played = None, float("inf"), 0
    start = time.monotonic()
    while played < knobs["budget"] and best_miss > knobs["tolerance"]:
        trials = [study.ask() for _ in range(min(knobs["batch"], knobs["budget"] - played))]
        points = [suggest(t, ranges) for t in trials]
        reports = sweep.play(sim, common, points, runner)
        for trial, point, rep in zip(trials, points, reports):
            m = miss(rep, targets, common["minutes"])
            study.tell(trial, m)
            if m < best_miss:
                best, best_miss = point, m
        played += len(trials)
        shown = ", ".join(f"{k}={plans.literal(v)}" for k, v in best.items())
        print(f"fit: {plural(played, 'trial')} in {time.monotonic() - start:.1f} s: best {best_miss:.2f} min off, "
              f"at {shown}", file=sys.stderr)
    return best, best_miss, played


def summary(rep, targets, common):
    have = dict(report.milestones(rep))
    lines = [f"  {'milestone':<26}{'target':>8}{'reached':>9}{'off':>7}{'weight':>8}"]
    for name, (minute, weight) in targets.items():
        got = have.get(name, {}).get("median")
        reached = f"{got:.1f}" if got is not None else "never"
        off = f"{got - minute:+.1f}" if got is not None else "-"
        lines.append(f"  {report.title(name):<26}{minute:>8.1f}{reached:>9}{off:>7}{weight:>8g}")
    return "\n".join(lines)


def fit(args):
    plan = plans.read_json(args.targets, "targets")
    common = plans.common(plan, Path(args.targets).parent)
    knobs = knobs_of(plan)
    targets = targets_of(plan, common["minutes"])
    check_target_names(args.sim, targets)
    ranges = ranges_of(plan, args.sim)
    with Runner(args.scheduler, args.jobs, label=None) as runner:
        best, best_miss, played = search(args.sim, common, ranges, targets, knobs, runner)
    document = {**(common["base"] or {}), **{k: plans.literal(v) for k, v in best.items()}}
    text = json.dumps(document, indent=2) + "\n"
    with tempfile.TemporaryDirectory() as folder:
        out = args.out or str(Path(folder) / "fitted.json")
        Path(out).write_text(text)
        # What the written document plays, read back from the file as the game would read it.
        confirmed = simtask.run_task({**sweep.tasks(args.sim, common, [{}])[0], "base": plans.read_document(out)})
    seeds = confirmed["seeds"]
    seed_text = f"seeds {seeds[0]}..{seeds[-1]}" if len(seeds) > 1 else f"seed {seeds[0]}"
    print(f"Best of {plural(played, 'trial')}, {best_miss:.2f} min off (weighted mean):")
    for k, v in best.items():
        print(f"  {k} = {plans.literal(v)}")
    print(f"Wrote {args.out}" if args.out else "The document:\n" + text.rstrip())
    print(f"What factory-sim --remote-config plays with it, {common['minutes']:g} min of {common['bot']} play, "
          f"{seed_text}:")
    print(summary(confirmed, targets, common))


def main(argv=None):
    p = argparse.ArgumentParser(prog="./dev fit", description=__doc__.split("\n")[0])
    p.add_argument("targets", help="the keys to vary, the target minutes and the search's limits")
    p.add_argument("--out", help="write the remote-config document here (default: print it)")
    p.add_argument("--scheduler",
                   help="a dask.distributed scheduler, tcp://HOST:PORT (default: this machine's cores)")
    p.add_argument("--sim", default=sweep.default_sim(), help="the factory-sim to play (default: %(default)s)")
    p.add_argument("--jobs", type=int, help="trials played at once on this machine (default: its cores)")
    # ./dev checks the command line before it builds the simulator.
    p.add_argument("--check-args", action="store_true", help=argparse.SUPPRESS)
    args = p.parse_args(argv)
    if args.jobs is not None and args.jobs < 1:
        p.error("--jobs takes a number from 1")
    if args.check_args:
        return 0
    try:
        fit(args)
    except plans.PlanError as e:
        print(f"fit: {e}", file=sys.stderr)
        return 2
    except simtask.SimError as e:
        print(f"fit: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
