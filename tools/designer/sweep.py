#!/usr/bin/python3
"""Plays setting points with factory-sim, on this machine's cores or on a dask.distributed cluster.

  sweep.py PLAN.json [--out FILE.csv] [--scheduler tcp://HOST:PORT] [--sim PATH] [--jobs J]
      one CSV row per point of the plan (plan.py says what a plan holds): the point's values, then
      median, min, max and reached of every milestone and of income at every checkpoint
  sweep.py --sensitivity KEY... [--steps PCT...] [--minutes M] [--seed S] [--runs N] [--bot B]
           [--base DOC] [--out FILE.csv] [--scheduler ...] [--sim PATH] [--jobs J]
      moves each key by each step (default -10 and +10 percent) around the current settings and
      prints, per milestone, the change each key makes, ranked
"""
import argparse
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import report  # noqa: E402
import sensitivity  # noqa: E402
import settings  # noqa: E402
import plan as plans  # noqa: E402
from runner import Runner  # noqa: E402
from simtask import SimError  # noqa: E402

DEFAULT_SIM = settings.REPO / "build" / "app" / "factory-sim"


def default_sim():
    return os.environ.get("FACTORY_SIM", str(DEFAULT_SIM))


def tasks(sim, common, points):
    """One task per point; the values go to factory-sim as the literals the CSV shows."""
    return [{"sim": str(Path(sim).resolve()), "minutes": common["minutes"], "bot": common["bot"],
             "seed": common["seed"], "runs": common["runs"], "base": common["base"],
             "sets": [[k, plans.literal(v)] for k, v in p.items()]} for p in points]


def play(sim, common, points, runner, jobs=None):
    """Checks every point with factory-sim, then plays them: the report of each point, in order."""
    settings.check_points(sim, points, common["base"], jobs=jobs or 8)
    return runner.run(tasks(sim, common, points))


def write(out, keys, points, reports):
    literals = [{k: plans.literal(v) for k, v in p.items()} for p in points]
    if out:
        with open(out, "w", newline="") as f:
            report.write_csv(f, keys, literals, reports)
    else:
        report.write_csv(sys.stdout, keys, literals, reports)


def sweep(args):
    plan = plans.read_json(args.plan, "plan")
    common = plans.common(plan, Path(args.plan).parent)
    points = plans.points(plan, lambda key: settings.is_integer(args.sim, key))
    with Runner(args.scheduler, args.jobs) as runner:
        reports = play(args.sim, common, points, runner, args.jobs)
    write(args.out, plans.keys_of(points), points, reports)


def sensitivity_run(args):
    base = plans.read_document(args.base) if args.base else None
    common = plans.common({"minutes": args.minutes, "bot": args.bot, "seed": args.seed, "runs": args.runs}, ".")
    common["base"] = base
    points, current = sensitivity.points(args.sim, args.sensitivity, args.steps, base)
    with Runner(args.scheduler, args.jobs, label="sensitivity") as runner:
        reports = play(args.sim, common, points, runner, args.jobs)
    if args.out:
        write(args.out, args.sensitivity, points, reports)
    print(sensitivity.table(args.sensitivity, args.steps, current, points, reports,
                            args.minutes, args.bot, reports[0]["seeds"]))


def parser():
    p = argparse.ArgumentParser(prog="./dev sweep", description=__doc__.split("\n")[0])
    p.add_argument("plan", nargs="?",
                   help="the plan: minutes, seeds, bot and the points (grid, points, random, latin)")
    p.add_argument("--out", help="write the CSV here (default: stdout; with --sensitivity: none)")
    p.add_argument("--scheduler",
                   help="a dask.distributed scheduler, tcp://HOST:PORT (default: this machine's cores)")
    p.add_argument("--sim", default=default_sim(), help="the factory-sim to play (default: %(default)s)")
    p.add_argument("--jobs", type=int, help="points played at once on this machine (default: its cores)")
    s = p.add_argument_group("sensitivity")
    s.add_argument("--sensitivity", nargs="+", metavar="KEY", help="the keys to move, each on its own")
    s.add_argument("--steps", nargs="+", type=float, default=[-10.0, 10.0], metavar="PCT",
                   help="the steps in percent of the current value (default: -10 10)")
    s.add_argument("--minutes", type=float, default=60, help="minutes of play (default: %(default)s)")
    s.add_argument("--seed", type=int, default=1, help="the first seed (default: %(default)s)")
    s.add_argument("--runs", type=int, default=3, help="seeds per point (default: %(default)s)")
    s.add_argument("--bot", default="greedy", help="the bot (default: %(default)s)")
    s.add_argument("--base",
                   help="a remote-config document the current settings are read under (default: the content)")
    # ./dev checks the command line before it builds the simulator.
    p.add_argument("--check-args", action="store_true", help=argparse.SUPPRESS)
    return p


def main(argv=None):
    p = parser()
    args = p.parse_args(argv)
    if bool(args.plan) == bool(args.sensitivity):
        p.error("give a plan or --sensitivity KEY..., one of the two")
    if args.jobs is not None and args.jobs < 1:
        p.error("--jobs takes a number from 1")
    if args.check_args:
        return 0
    try:
        sensitivity_run(args) if args.sensitivity else sweep(args)
    except plans.PlanError as e:
        print(f"sweep: {e}", file=sys.stderr)
        return 2
    except SimError as e:
        print(f"sweep: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
